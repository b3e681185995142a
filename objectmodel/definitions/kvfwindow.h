#pragma once

#include <cstdint>

#include "objectmodel/core/kvfclist.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/values/kivsortlist.h"
#include "objectmodel/values/kvfqual.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/ncmn/gnstring.h"

class CKivTextCursor;

// Payloads of the actions that open a form in a window and close windows.

// Opens a form in a new or existing window: field mappings into and out of it, an optional
// query with sort order, a message when nothing matches, and a report.
class CKivOpenDlgStruct : public CKivListItemStruct
{
public:
    CKivOpenDlgStruct();
    explicit CKivOpenDlgStruct(const KivOpenDlgStruct& record);
    CKivOpenDlgStruct(const CKivOpenDlgStruct& other) = default;
    CKivOpenDlgStruct& operator=(const CKivOpenDlgStruct& other) = default;
    CKivOpenDlgStruct& operator=(const KivOpenDlgStruct& record);

    const CKivServerNameType& GetServer() const { return m_server; }
    const CKivNameType& GetSchema() const { return m_schema; }
    const CKivNameType& GetVui() const { return m_vui; }
    unsigned char GetCloseBox() const { return m_closeBox; }
    const CKivFieldAssignList& GetInputList() const { return m_input; }
    CKivFieldAssignList& GetInputList() { return m_input; }
    const CKivFieldAssignList& GetOutputList() const { return m_output; }
    CKivFieldAssignList& GetOutputList() { return m_output; }
    uint32_t GetWindowMode() const { return m_windowMode; }
    const CKivQualifierStruct& GetQualifier() const { return m_qualifier; }
    CKivQualifierStruct& GetQualifier() { return m_qualifier; }
    unsigned char GetContinue() const { return m_continue; }
    unsigned char GetSuppress() const { return m_suppress; }
    const CKivMessageStruct& GetMessage() const { return m_message; }
    CKivMessageStruct& GetMessage() { return m_message; }
    uint32_t GetPollInterval() const { return m_pollInterval; }
    const CGNString& GetReportString() const { return m_reportString; }
    const CKivSortList& GetSortList() const { return m_sortList; }
    CKivSortList& GetSortList() { return m_sortList; }
    const CGNString& GetTarget() const { return m_target; }

    void SetServer(const char* server) { m_server.SetName(server); }
    void SetSchema(const char* schema) { m_schema.SetName(schema); }
    void SetVui(const char* vui) { m_vui.SetName(vui); }
    void SetCloseBox(unsigned char closeBox) { m_closeBox = closeBox; }
    void SetWindowMode(uint32_t mode) { m_windowMode = mode; }
    void SetContinue(unsigned char flag) { m_continue = flag; }
    void SetSuppress(unsigned char flag) { m_suppress = flag; }
    void SetPollInterval(uint32_t interval) { m_pollInterval = interval; }
    void SetReportString(const char* report) { m_reportString = report; }
    void SetTarget(const char* target) { m_target = target; }

    // Reads the open-window lines in their fixed order from value, the text after the
    // "      open-server : " key (where the cursor form's cursor stands). A missing required line:
    // status 190; a query that does not decode: status 402.
    [[nodiscard]] bool ReadDefinition(const char* value, CKivStatusList* status, unsigned definitionVersion);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status, unsigned definitionVersion);

    // The whole record, pointing into this object and valid while it is unchanged. False when
    // a mapping or the query has no API form.
    [[nodiscard]] bool ToApi(KivOpenDlgStruct* record);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Writes nothing: the action writes the record with ToApi.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    [[nodiscard]] bool ReadQueryAndMessage(CKivTextCursor& cursor, CKivStatusList& status);

    CKivServerNameType m_server;
    CKivNameType m_schema;
    CKivNameType m_vui;
    unsigned char m_closeBox;
    CKivFieldAssignList m_input;
    CKivFieldAssignList m_output;
    uint32_t m_windowMode;
    CKivQualifierStruct m_qualifier;
    unsigned char m_continue;
    unsigned char m_suppress;
    CKivMessageStruct m_message;
    uint32_t m_pollInterval;
    CGNString m_reportString;
    CKivSortList m_sortList;
    CGNString m_target;
};

// Closes the current window or, with the flag, every window.
class CKivCloseWndStruct : public CKivListItemStruct
{
public:
    CKivCloseWndStruct();
    explicit CKivCloseWndStruct(unsigned char closeAll);
    CKivCloseWndStruct(const CKivCloseWndStruct& other) = default;
    CKivCloseWndStruct& operator=(const CKivCloseWndStruct& other) = default;

    void SetCloseAll(unsigned char closeAll) { m_closeAll = closeAll; }
    unsigned char GetCloseAll() const { return m_closeAll; }

    // value is the text after the "      close-wnd   : " key (where the cursor form's cursor
    // stands, which does not move); the flag comes from a "      close-all   : " line right after
    // it.
    [[nodiscard]] bool ReadDefinition(const char* value, CKivStatusList* status);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status);

    [[nodiscard]] CKivListItemStruct* Clone(const CKivListItemStruct* source) const override;
    // Writes nothing: the action writes the flag.
    [[nodiscard]] bool CopyTo(void* target) const override;

private:
    unsigned char m_closeAll;
};
