/*
 * Holds ten pairs of summary lists in one tuple, so that the destructor can release them all with
 * a single fold over the pairs. A getter picks its pair by enum index and then the owning or the
 * referring list by its flag. The referring list is released before the owning one, because its
 * items belong to the latter.
 */
#pragma once

#include <tuple>

#include "objectmodel/objects/kivcontainersummary.h"
#include "objectmodel/server/kivsummarylist.h"

// The summary lists that a connection's host fills, two of each kind: the first owns its
// items, the second (refs) holds items of the first, which it does not own. Every pair is
// released by one loop when the connection goes.
class CKivServerSummaries
{
public:
    CKivServerSummaries() = default;
    // The refs lists point at items in the owned lists of the same object, a tie that copying list
    // by list would not keep.
    CKivServerSummaries(const CKivServerSummaries&) = delete;
    CKivServerSummaries& operator=(const CKivServerSummaries&) = delete;
    ~CKivServerSummaries();

    CKivSchemaSummaryList& GetFormSummaries(bool refs) { return std::get<kFormSummaries>(m_pairs).Get(refs); }
    CKivActLinkSummaryList& GetActiveLinkSummaries(bool refs) { return std::get<kActiveLinkSummaries>(m_pairs).Get(refs); }
    CKivEscalationSummaryList& GetEscalationSummaries(bool refs) { return std::get<kEscalationSummaries>(m_pairs).Get(refs); }
    CKivFilterSummaryList& GetFilterSummaries(bool refs) { return std::get<kFilterSummaries>(m_pairs).Get(refs); }
    CKivMenuSummaryList& GetMenuSummaries(bool refs) { return std::get<kMenuSummaries>(m_pairs).Get(refs); }
    CKivGuideSummaryList& GetGuideSummaries(bool refs) { return std::get<kGuideSummaries>(m_pairs).Get(refs); }
    CKivAppSummaryList& GetAppSummaries(bool refs) { return std::get<kAppSummaries>(m_pairs).Get(refs); }
    CKivPackSummaryList& GetPackSummaries(bool refs) { return std::get<kPackSummaries>(m_pairs).Get(refs); }
    CKivGuideSummaryList& GetGuideSummaries2(bool refs) { return std::get<kGuideSummaries2>(m_pairs).Get(refs); }
    CKivWebServiceSummaryList& GetWebServiceSummaries(bool refs) { return std::get<kWebServiceSummaries>(m_pairs).Get(refs); }

private:
    template <class List>
    struct CPair
    {
        // Returns the list itself, so what the caller adds or removes changes this object.
        List& Get(bool wantRefs) { return wantRefs ? refs : owned; }
        List owned;
        List refs;
    };
    // The values are tuple indices and must follow the order of the types in m_pairs. Access by
    // type is not possible, as CKivGuideSummaryList occurs twice, at 5 and 8; swapping those two
    // would still compile.
    enum {
        kFormSummaries,
        kActiveLinkSummaries,
        kEscalationSummaries,
        kFilterSummaries,
        kMenuSummaries,
        kGuideSummaries,
        kAppSummaries,
        kPackSummaries,
        kGuideSummaries2,
        kWebServiceSummaries,
    };
    std::tuple<CPair<CKivSchemaSummaryList>, CPair<CKivActLinkSummaryList>, CPair<CKivEscalationSummaryList>,
        CPair<CKivFilterSummaryList>, CPair<CKivMenuSummaryList>, CPair<CKivGuideSummaryList>, CPair<CKivAppSummaryList>,
        CPair<CKivPackSummaryList>, CPair<CKivGuideSummaryList>, CPair<CKivWebServiceSummaryList>>
        m_pairs;
};
