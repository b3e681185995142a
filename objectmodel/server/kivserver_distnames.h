#pragma once

#include <cstdint>

struct CKivKeptNames;
class CKivNameList;
class CKivServer;

// Distributed mapping, pool and menu names. A part of the connection (kivserver_distnames.cpp):
// CKivServer derives from it, and it holds no data, so that the connection still begins with its
// control record.
class CKivServerDistNamesPart
{
public:
    // Sorted in the user's collation. Each whole list is kept and answers later calls that
    // do not force a read, while the connection names the server and user it was read for;
    // on failure out and the kept list stay as they were and the status is in the
    // last-status list.
    // The names of the distributed mappings: the entries of the mapping form.
    [[nodiscard]] bool GetDistMapNames(CKivNameList& out, bool force);
    // The names of the distributed pools: the entries of the pool form.
    [[nodiscard]] bool GetDistPoolNames(CKivNameList& out, bool force);
    // Whether the pool form can be read; a successful check is kept, a refused one is asked
    // again next time.
    [[nodiscard]] bool HasDistPools();
    // The server names the mapping form and its pool form can be read.
    [[nodiscard]] bool IsDistributedServerAvailable();
    // The character menus, only those of the given forms or active links when the filters
    // are given and not empty. Only the whole list (no filter, changedSince 0) is kept.
    [[nodiscard]] bool GetMenuNames(CKivNameList& out, CKivNameList* forms, CKivNameList* activeLinks,
        uint32_t changedSince, bool force);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerDistNamesPart() = default;
    CKivServerDistNamesPart(const CKivServerDistNamesPart&) = default;
    CKivServerDistNamesPart& operator=(const CKivServerDistNamesPart&) = default;
    ~CKivServerDistNamesPart() = default;

private:
    // The names of the entries of a system form, each row's text without its trailing
    // blanks; with a name column when nameWidth is above 0, else the server's default row.
    [[nodiscard]] bool GetFormEntryNames(const char* (CKivServer::*formName)(), uint32_t nameWidth, CKivKeptNames& cache,
        CKivNameList& out, bool force);
};
