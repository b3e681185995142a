#pragma once

#include <cstdint>

struct CKivControlStruct;
class CKivError;
struct CKivKeptNames;
class CKivNameList;
struct KivNameList;
struct KivStatusList;

// Workflow object names and every form name. A part of the connection (kivserver_names.cpp):
// CKivServer derives from it, and it holds no data, so that the connection still begins with its
// control record.
class CKivServerNamesPart
{
public:
    // Workflow object names, sorted in the user's collation. The list of all active links,
    // filters or escalations (no form name, changedSince 0) is kept and answers later calls
    // that do not force a read, while the connection names the server and user it was read
    // for. On failure out is left as it was and the status is in the last-status list.
    [[nodiscard]] bool GetActiveLinkNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force);
    [[nodiscard]] bool GetFilterNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force);
    [[nodiscard]] bool GetEscalationNames(CKivNameList& out, const char* formName, uint32_t changedSince, bool force);
    // The active links of every given form, each name once. Every form is asked, never the
    // kept list; the last-status list gathers the messages of all calls, and a failed call
    // fails the method with out left as it was.
    [[nodiscard]] bool GetActiveLinkNamesForForms(CKivNameList& out, const CKivNameList& forms,
        uint32_t changedSince, bool force);
    // The active links that hold macro actions, in the server's order, read with a SQL
    // statement; false on a flat-file server and on any return code but 0. out is the
    // caller's to free with ClientApiFreeNameList.
    [[nodiscard]] bool GetMacroActiveLinkNames(KivNameList* out);
    // Every form (hidden ones too when asked), sorted; out is emptied first. The error object,
    // when given, is pointed at the last-status list and told of a failure.
    [[nodiscard]] bool GetAllFormNames(CKivNameList& out, CKivError* error, bool includeHidden);
    // The form-type codes of a form selection and the kept form-name lists that belong to
    // them, in two arrays the caller frees with free; both null when the count is 0.
    [[nodiscard]] unsigned GetFormTypeSelection(unsigned selector, uint32_t** typeCodes, CKivNameList*** caches);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerNamesPart() = default;
    CKivServerNamesPart(const CKivServerNamesPart&) = default;
    CKivServerNamesPart& operator=(const CKivServerNamesPart&) = default;
    ~CKivServerNamesPart() = default;

private:
    using KivWorkflowListCall = int32_t (*)(CKivControlStruct*, const char*, uint32_t, int32_t,
        KivNameList*, KivStatusList*);
    [[nodiscard]] bool GetWorkflowNames(KivWorkflowListCall call, CKivKeptNames& cache, CKivNameList& out, const char* formName,
        uint32_t changedSince, bool force);
};
