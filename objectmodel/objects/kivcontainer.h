#pragma once

#include <cstddef>
#include <cstdint>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfobject.h"
#include "objectmodel/core/kvfprop.h"
#include "objectmodel/definitions/kvfpayload.h"
#include "objectmodel/objects/kivreference.h"
#include "platform/kivapi/kivrec_container.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivTextCursor;

// Container types.
constexpr uint32_t kKivContainerGuide = 1;
constexpr uint32_t kKivContainerApplication = 2;
constexpr uint32_t kKivContainerPackingList = 3;
constexpr uint32_t kKivContainerFilterGuide = 4;
constexpr uint32_t kKivContainerWebService = 5;
constexpr uint32_t kKivContainerReset = 65535;

// Selects the constructor that makes a container kind from a summary of it (the copies that
// the summary lists keep): the summary's identifying parts only, see each kind.
struct CKivFromSummary
{
};
inline constexpr CKivFromSummary kKivFromSummary{};

// One container of a server: an active link guide, filter guide, application, packing list or
// web service, with its owner objects, label, description, members (references),
// permissions, object properties and object information. It is read from a server in several
// depths, created, changed and deleted there, and read from and written to definition text
// ("begin container" ... "end"). The base of packing lists, applications and web services.
//
// The core object's text is the container's help text; the object information holds its owner,
// last changer, timestamp, the change diary as read and the diary text that a save sends.
// Every server method takes a status list that may be null and replaces its contents with the
// call's messages. Reference-type filters list the types to read; type 1 asks for all.
class CKivContainer : public CKivNamedObject
{
public:
    CKivContainer();
    // Copies carry every part of the definition (the status flag excepted).
    CKivContainer(const CKivContainer& other);
    CKivContainer& operator=(const CKivContainer& other);
    ~CKivContainer() override;

    // Empties permissions, owner names, help text and references, clears the status and
    // loaded flags and sets the type to 65535; the rest stays. Always true.
    bool Reset() override;

    // ---- server (kivcontainerserver.cpp) ----

    // The full read. A failed read changes nothing but clearing the status flag.
    [[nodiscard]] bool LoadFromServer(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
        CKivStatusList* status);
    // The full read of the references of one type.
    [[nodiscard]] bool LoadFromServer(const char* name, uint32_t referenceType, CKivServer* server, CKivStatusList* status);
    // Owners, label, description, type, references, timestamp and properties only.
    [[nodiscard]] bool LoadSummary(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
        CKivStatusList* status);
    // Label, description and timestamp into the caller's out parts (texts the caller frees
    // with free; the server's localized texts in place of the stored ones when it has them)
    // and into the container; properties too.
    [[nodiscard]] bool LoadLabelAndDescription(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
        char** label, char** description, uint32_t* timestamp, uint32_t* labelNumber, uint32_t* descriptionNumber,
        CKivStatusList* status);
    // The object information, timestamp and properties only.
    [[nodiscard]] bool LoadObjectInfo(const char* name, const KivUnsignedIntList* referenceTypes, CKivServer* server,
        CKivStatusList* status);
    // Fills the container from the parts of a multiple read; the parts stay the caller's and
    // the status list is only looked at. False when a reference cannot be made.
    [[nodiscard]] bool SetFromApiDefinition(const char* name, uint32_t type, const CGNString& label, const CGNString& description,
        const char* helpText, const KivPropList* props, const KivContainerOwnerList* owners,
        const KivPermissionList* permissions, const KivInternalIdList* groupIds, const KivReferenceList* references,
        const char* owner, const char* changeDiary, const uint32_t* timestamp, const char* lastChangedBy,
        const CKivStatusList* status);
    // Appends the server's references of the type when it has exactly one.
    [[nodiscard]] bool AddReferenceFromServer(CKivServer* server, uint32_t referenceType);
    // Creates the container, or changes the one stored under the stored name; on success the
    // stored name becomes the name. The server's save note (KIV_MSG_CONTAINER_SAVE_NOTE) never
    // reaches the caller.
    [[nodiscard]] bool SaveToServer(CKivServer* server, CKivStatusList* status, bool create);
    // Deletes the named container, which need not be this one.
    [[nodiscard]] bool DeleteFromServer(CKivServer* server, const CGNString& name, uint32_t deleteOption, CKivStatusList* status);
    // The server's localized text for the named container, or the container's own when the
    // server has none.
    const CGNString& GetLocalizedLabel(const char* name, CKivServer* server, uint32_t* number, CKivStatusList* status);
    const CGNString& GetLocalizedDescription(const char* name, CKivServer* server, uint32_t* number,
        CKivStatusList* status);
    // The localized help text, else the help text that the server stores for the named
    // container, which becomes this container's help text.
    const CGNString& GetLocalizedHelpText(const char* name, CKivServer* server, CKivStatusList* status);
    // The value that the server keeps for the named container under the kind (a localized
    // text or byte list); false when the server has none.
    static bool GetObjectValueOf(CKivServer* server, const char* name, uint32_t kind, uint32_t* number,
        CKivStatusList* status, CKivValueStruct& out);

    // ---- definition text (kivcontainerdef.cpp) ----

    // Reads a "begin container" block at the cursor into the container (built or reset just
    // before) and leaves the cursor after its "end" line. False, with what was read kept, for
    // a text that does not open the block or holds a malformed owner, property or reference.
    [[nodiscard]] bool ReadDefinition(char** cursor);
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor);
    // The owner readers of ReadDefinition: the packed owner value over its lines, and one
    // packed value.
    [[nodiscard]] bool ReadOwningObjLines(CKivTextCursor& cursor);
    [[nodiscard]] bool ReadOwningObjValue(CKivTextCursor& cursor);
    // Appends the container's block; false (out unchanged) when a reference value cannot be
    // written as text.
    [[nodiscard]] bool WriteDefinition(CGNString& out) const;

    // ---- parts ----

    // Replaces the references by one item per API entry; false when an item cannot be made
    // (the items made so far stay).
    [[nodiscard]] bool SetReferencesFromApi(const KivReferenceList& list);

    // Replace the owner names and make the owner type 2; nothing for an empty list.
    void SetOwnerNames(const CKivNameList& names);
    void SetOwnerNamesFromApi(const KivNameList& names);
    // Puts the name into an existing slot and makes the owner type 2; false for a null name
    // or an index outside the owner names.
    [[nodiscard]] bool SetOwnerName(const char* name, int index);
    const CKivNameList& GetOwnerList() const { return m_ownerNames; }
    int GetOwnerCount() const { return m_ownerNames.GetCount(); }
    // Null outside 0 ... count - 1.
    const char* GetOwnerName(int index) const;

    // Appends "1; " when KIV_PROPERTY_FLAGS holds a text, else "0; ", then the text of
    // KIV_PROPERTY_FLAGS_TEXT when it has one.
    void AppendPropertyFlags(CGNString& text) const;
    // The KIV_PROPERTY_NUMBER number from the list (0 without it).
    void ReadNumberProperty(const CKivPropList& props);

    const CGNString& GetHelpText() const { return m_text; }
    void SetHelpText(const char* text) { m_text = text; }
    const CGNString& GetLabel() const { return m_label; }
    void SetLabel(const char* label) { m_label = label; }
    const CGNString& GetLocalizedLabelText() const { return m_localizedLabel; }
    void SetLocalizedLabel(const char* label) { m_localizedLabel = label; }
    const CGNString& GetDescription() const { return m_description; }
    void SetDescription(const char* description) { m_description = description; }
    uint32_t GetType() const { return m_type; }
    void SetType(uint32_t type) { m_type = type; }
    uint32_t GetOwnerType() const { return m_ownerType; }
    void SetOwnerType(uint32_t type) { m_ownerType = type; }
    CKivReferenceList& GetReferenceList() { return m_references; }
    const CKivReferenceList& GetReferenceList() const { return m_references; }
    CKivPermissionList& GetPermissionList() { return m_permissions; }
    void SetPermissionList(const CKivPermissionList& permissions) { m_permissions = permissions; }
    CKivInternalIdList& GetGroupIds() { return m_groupIds; }
    void SetGroupIds(const CKivInternalIdList& ids) { m_groupIds = ids; }
    uint32_t GetTimestamp() const { return m_timestamp; }
    void SetTimestamp(uint32_t timestamp) { m_timestamp = timestamp; }
    CKivPropList& GetPropList() { return m_props; }
    const CKivPropList& GetPropList() const { return m_props; }
    // Replaces the properties. The KIV_PROPERTY_SAVED_TEXT text that a save sends stays as the
    // loads left it: a save writes it over whatever the list holds.
    void SetPropList(const CKivPropList& props);
    const CGNString& GetProp60020Text() const { return m_prop60020; }
    const CGNString& GetProp90002Text() const { return m_prop90002; }
    uint32_t GetPropNumber() const { return m_prop90003; }
    void SetPropNumber(uint32_t number) { m_prop90003 = number; }
    bool GetStatusFlag() const { return m_statusFlag; }
    bool IsLoaded() const { return m_loaded; }
    bool GetSkipFlag() const { return m_skipFlag; }
    void SetSkipFlag(bool skip) { m_skipFlag = skip; }
    bool GetUserFlag() const { return m_userFlag; }
    void SetUserFlag(bool flag) { m_userFlag = flag; }

protected:
    // Gives every reference the group ids of the permission entries, in order, as the kinds
    // do before a save.
    void GiveReferencesPermissionGroups();
    // The parts that a kind's summary copy takes: the summary's name (also as the stored
    // name, so that a save changes that container), label, description, timestamp,
    // properties, skip and user flags and property number.
    void TakeSummaryParts(const CKivContainer& summary);
    // The owner names of a read: the names when the first record's owner type is 2 (type 2
    // then), else owner type 0 with the names kept; owner type 0 for an application. False,
    // with the owners unchanged, when memory runs out.
    [[nodiscard]] bool TakeOwners(const KivContainerOwnerList* owners, uint32_t type);
    // The properties of a read, with the texts and number kept from them.
    [[nodiscard]] bool TakeProps(const KivPropList* props);
    // Sets the texts of KIV_PROPERTY_SAVED_TEXT and KIV_PROPERTY_NAME_TEXT from the properties.
    void TakePropTexts();
    // The status flag: false when the status starts with message 53 (those entries removed
    // from status when remove is set), else true.
    void TakeStatusRule(CKivStatusList& status, bool remove);

private:
    void CopyParts(const CKivContainer& other);
    [[nodiscard]] bool AddOwnerFromText(const char* name, std::size_t length);

    CKivPermissionList m_permissions;
    CKivNameList m_ownerNames;
    bool m_statusFlag;
    bool m_userFlag;
    bool m_skipFlag;
    bool m_loaded;
    CKivInternalIdList m_groupIds;
    CGNString m_label;
    CGNString m_localizedLabel;
    CGNString m_description;
    CGNString m_localizedDescription;
    CGNString m_localizedHelpText;
    CGNString m_prop60020;
    CGNString m_prop60020Loaded;
    CGNString m_prop90002;
    uint32_t m_type;
    CKivReferenceList m_references;
    uint32_t m_ownerType;
    CKivPropList m_props;
    uint32_t m_timestamp;
    uint32_t m_prop90003;
    // Owner names that definition text announced room for and may still name.
    std::size_t m_ownerRoom;
};
