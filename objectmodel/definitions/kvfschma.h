#pragma once

#include <cstdint>
#include <memory>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/definitions/kvfview.h"
#include "objectmodel/values/kiventrylist.h"
#include "platform/kivapi/kivrec_field.h"
#include "platform/kivapi/kivrec_form.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnstring.h"

class CKivBaseFieldList;
class CKivPropStore;
class CKivServer;
class CKivStatusList;
class CKivTextCursor;

// Display modes of a form's fields.
enum : int32_t {
    KIV_DISPLAY_IN_FIELDS = 0, // each field keeps its own display instances
    KIV_DISPLAY_IN_STORE = 1,  // the form's property store keeps them
};

// One form of a server: its views, list fields, object properties, join members and the
// store of its fields' display properties. Filled from a server or from the "begin schema"
// block of a definition text; its fields consult it for their display properties.
class CKivSchema
{
public:
    CKivSchema();
    // A copy carries everything, with its own compound record and its own property store.
    CKivSchema(const CKivSchema& other);
    CKivSchema& operator=(const CKivSchema& other);
    ~CKivSchema();

    const char* GetName() const { return m_name.GetName(); }
    int32_t GetTimestamp() const { return m_timestamp; }
    // The type from "schema-type" once read, else the compound record's.
    uint32_t GetSchemaType() const;
    bool IsJoin() const;
    // Both names "" unless the form is a join; returns IsJoin().
    bool GetJoinMemberNames(CKivNameType& first, CKivNameType& second) const;
    const KivCompoundSchema& GetCompound() const { return m_compound; }
    // Below server version 5 a join has no admin-sub-permission.
    bool HasAdminSubPerm(CKivServer* server);
    bool GetAdminSubPermFlag() const { return m_adminSubPerm; }
    // The current view's id, or the id of the view with that label.
    int32_t GetViewId(const CGNString& label);
    const CGNString& GetVuiText() const { return m_vuiText; }
    const CGNString& RefreshVuiText();
    CKivVuiList* GetVuiList() { return &m_vuiList; }
    CKivEntryListFieldList& GetListFields() { return m_listFields; }
    CKivPropList& GetObjProps() { return m_objProps; }
    const CGNString& GetObjectText() const { return m_objectText; }
    CKivPropStore* GetPropStore() const { return m_propStore.get(); }
    int32_t GetDisplayMode() const { return m_displayMode; }
    void SetDisplayMode(int32_t mode) { m_displayMode = mode; }
    bool GetHostFlag() const { return m_hostFlag; }
    void SetHostFlag(bool flag) { m_hostFlag = flag; }

    // ---- definition text ----
    // Reads a "begin schema" block: the form's keys and its views; field blocks are passed
    // over. True at the end of the text or of the block.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);
    // Reads a whole form: its keys, each field block into a new field of fields (display
    // lines into this form's store in store mode, else into the field's own list), and the
    // views. The fields are linked to the form and to each other, and the store sorted.
    // Problems are recorded in status: 194 for a field block of no known kind, which is passed
    // over; a malformed block ends the reading with false.
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivBaseFieldList& fields, CKivServer* server, CKivStatusList& status);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivBaseFieldList& fields, CKivServer* server, CKivStatusList& status);
    // The whole form as definition text, which reads back as the same form and fields.
    void WriteDefinition(CKivBaseFieldList& fields, CGNString& out);

    // ---- server ----
    [[nodiscard]] bool LoadFromServer(const CKivNameType& name, CKivServer* server, CKivStatusList* status);
    void LoadAdminSubPerm(CKivServer* server);
    bool GetHelpText(const CKivNameType& name, CKivServer* server, CGNString& out, CKivStatusList* status);
    // The fields of the ids (null or none: every field) in one read, each with its display
    // instances, limit and timestamp, and with permissions, help text, user names and change
    // diary as the flags say: a new list owned by the caller, or null when the server refuses.
    // The status replaces the caller's list; a field of a data type that no field kind has is
    // left out with a warning (KIV_DECODE_BAD_TYPE). mappings (may be null) receives the
    // fields' mappings, for the caller to free with ClientApiFreeFieldMappingList. answered
    // (may be null) gets the id of every entry of the answer appended in order, made into a field or
    // not (absent, or of such a data type), so that a caller can read those one by one.
    static CKivBaseFieldList* LoadFields(CKivServer* server, const char* form, CKivStatusList* status,
        KivFieldMappingList* mappings, const KivInternalIdList* ids, bool withPermissions, bool withHelp,
        bool withInfo, CKivInternalIdList* answered = nullptr);

private:
    struct CFieldRead;

    void CopyFrom(const CKivSchema& other);
    [[nodiscard]] bool ReadBlock(CKivTextCursor& cursor, CFieldRead* fields, CKivStatusList& status);
    [[nodiscard]] bool ReadField(CKivTextCursor& cursor, CFieldRead& fields, CKivStatusList& status);
    [[nodiscard]] bool ReadProperties(CKivTextCursor& cursor);

    CKivNameType m_name;
    CGNString m_helpText;
    bool m_helpTextRead;
    CKivVuiList m_vuiList;
    CKivEntryListFieldList m_listFields;
    CKivPropList m_objProps;
    KivCompoundSchema m_compound;
    bool m_adminSubPerm;
    CGNString m_vuiText;
    int32_t m_timestamp;
    CGNString m_objectText;
    bool m_hostFlag;
    int32_t m_displayMode;
    std::unique_ptr<CKivPropStore> m_propStore;
    uint32_t m_pendingType;
    bool m_pendingTypeSet;
    bool m_adminSubPermSet;
};
