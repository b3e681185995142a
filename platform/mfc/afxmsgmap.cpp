/*
 * Routes commands and notifications to handlers through message maps. OnCmdMsg works out the
 * message and code from its packed argument, FindEntry walks from the object's own class map to
 * its bases, and the entry's signature decides how the stored member pointer is cast back and
 * called.
 */
#include "platform/mfc/afxmsgmap.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    // The null base function ends the walk in FindEntry.
    static const AFX_MSGMAP map = {nullptr, entries};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP_ENTRY* CCmdTarget::FindEntry(UINT message, UINT code, UINT id) const {
    // Only these two messages compare ids; other entries, reflected ones included, hold 0 there
    // and match whatever the id. The first match wins, so a derived class's entry hides its
    // base's.
    bool ranged = message == WM_COMMAND || message == WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->nSig != AfxSig_end; ++entry)
            if (entry->nMessage == message && entry->nCode == code && (!ranged || (id >= entry->nID && id <= entry->nLastID)))
                return entry;
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void*) {
    UINT message = WM_COMMAND;
    UINT nCode = static_cast<UINT>(code);
    // Notifications arrive as MAKELONG(code, WM_NOTIFY), possibly reflected.
    if (HIWORD(static_cast<DWORD>(code)) == WM_NOTIFY || HIWORD(static_cast<DWORD>(code)) == WM_REFLECT_BASE + WM_NOTIFY) {
        message = HIWORD(static_cast<DWORD>(code));
        // Notification codes can be negative, so the low word is sign-extended: -2 arrives as
        // 0xFFFE and becomes 0xFFFFFFFE, the value the map macros store for it.
        nCode = static_cast<UINT>(static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD>(code)))));
    } else if (HIWORD(static_cast<DWORD>(code)) == WM_REFLECT_BASE + WM_COMMAND) {
        message = WM_REFLECT_BASE + WM_COMMAND;
        nCode = LOWORD(static_cast<DWORD>(code));
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(message, nCode, id);
    if (!entry) return FALSE;
    struct Notify {
        NMHDR* header;
        LRESULT* result;
    };
    // Read only by the NMHDR signatures below, so extra may be null for a command.
    auto* notify = static_cast<Notify*>(extra);
    switch (entry->nSig) {
        case AfxSig_vv:
            (this->*entry->pfn)();
            return TRUE;
        case AfxSig_bv:
            // The handler's own result is passed on, so by returning FALSE it can leave the
            // message to the caller.
            return (this->*AfxHandler<BOOL()>(entry->pfn))();
        case AfxSig_vu:
            (this->*AfxHandler<void(UINT)>(entry->pfn))(id);
            return TRUE;
        case AfxSig_vNMHDRpl:
            (this->*AfxHandler<void(NMHDR*, LRESULT*)>(entry->pfn))(notify->header, notify->result);
            return TRUE;
        case AfxSig_bNMHDRpl:
            return (this->*AfxHandler<BOOL(NMHDR*, LRESULT*)>(entry->pfn))(notify->header, notify->result);
        case AfxSig_vuNMHDRpl:
            (this->*AfxHandler<void(UINT, NMHDR*, LRESULT*)>(entry->pfn))(id, notify->header, notify->result);
            return TRUE;
        default:
            return FALSE;
    }
}
