#include "objectmodel/server/kivserversummaries.h"

namespace {

// Releases a pair of summary lists: the second holds items of the first, which deletes them.
void ReleaseSummaries(CKivCoreList& owner, CKivCoreList& refs)
{
    refs.ReleaseItems();
    refs.Free(true);
    owner.Free(true);
}

void ReleaseSummaries(CKivContainerSummaryList& owner, CKivContainerSummaryList& refs)
{
    refs.Free();
    owner.FreeAll();
}

} // namespace

CKivServerSummaries::~CKivServerSummaries()
{
    std::apply([](auto&... pairs) { (ReleaseSummaries(pairs.owned, pairs.refs), ...); }, m_pairs);
}
