#pragma once

#include <cstdint>

#include "objectmodel/core/kvfobject.h"
#include "objectmodel/core/kvfstrct.h"
#include "platform/kivapi/kivrec_menu.h"
#include "platform/ncmn/gnlist.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivStatusList;
class CKivTextCursor;
class CKivQualifierStruct;

// The list that an expansion produces: a record that it owns, or one that another object holds
// and it only points at.
class CKivExpandedMenu
{
public:
    CKivExpandedMenu() = default;
    CKivExpandedMenu(const CKivExpandedMenu&) = delete;
    CKivExpandedMenu& operator=(const CKivExpandedMenu&) = delete;
    ~CKivExpandedMenu() { Free(); }

    // Frees what it holds, then owns a new zero-filled record; false when memory ran out.
    [[nodiscard]] bool Allocate();
    // Frees what it holds, then points at the record without owning it.
    void Attach(KivCharMenuStruct* record);
    // Frees an owned record; holds nothing afterwards.
    void Free();

    KivCharMenuStruct* GetRecord() const { return m_record; }
    bool IsOwned() const { return m_owned; }
    // The items of a list record; null for a record of another kind or none.
    KivCharMenuList* GetListPart() const;

private:
    bool m_owned = false;
    KivCharMenuStruct* m_record = nullptr;
};

// One character menu of a server: a fixed list of labelled values with nested submenus, or a
// definition from which the server builds such a list (a query on a form, a file, an SQL
// statement, a second definition, the server's data dictionary). It is loaded, saved, created
// and deleted on a server, read from and written to definition text ("begin char menu" ...
// "end"), copied, and expanded into a list by the server.
//
// The core object's text is the menu's help text. The definition lives in the client API's
// own record, which the menu frees; it is "held" after a load, a read or a set. Every server
// method takes a status list that may be null and replaces its contents with the call's
// messages.
class CKivMenu : public CKivNamedObject
{
public:
    explicit CKivMenu(const char* name = nullptr);
    // Copies carry every part but the server name (empty in a new copy, kept by an
    // assignment). A copy that runs out of memory holds no definition (kind 0) and reports
    // the failure as an assertion.
    CKivMenu(const CKivMenu& other);
    CKivMenu& operator=(const CKivMenu& other);
    ~CKivMenu() override;

    // Does nothing; true.
    bool Reset() override { return true; }

    // ---- definition ----

    // Replaces the definition by a copy of the record; false (nothing held) when memory ran out.
    [[nodiscard]] bool SetDefinition(const KivCharMenuStruct& record);
    // Frees the definition; nothing is held afterwards.
    void FreeDefinition();
    bool IsHeld() const { return m_held; }
    const KivCharMenuStruct& GetRecord() const { return m_record; }
    KivCharMenuStruct& GetRecord() { return m_record; }
    uint32_t GetMenuType() const { return m_kind; }
    uint32_t GetTimestamp() const { return m_timestamp; }
    void SetTimestamp(uint32_t timestamp) { m_timestamp = timestamp; }
    uint32_t GetRefreshCode() const { return m_refreshCode; }
    void SetRefreshCode(uint32_t code) { m_refreshCode = code; }
    // The server that "@" in a query definition stands for when it is expanded; empty, the
    // expanding connection's server.
    const char* GetServerName() const { return m_serverName.GetName(); }
    void SetServerName(const char* name) { m_serverName.SetName(name); }
    // The version of the definition text being read; kind-4 lines are refused from version 5.
    uint32_t GetFormatVersion() const { return m_formatVersion; }
    void SetFormatVersion(uint32_t version) { m_formatVersion = version; }

    // A definition is held and it is not a plain list.
    bool NeedsExpansion() const;
    // The record is a list and every submenu it points to is one too, at any depth.
    static bool IsStaticList(const KivCharMenuStruct* record);

    // Kind-2 parts; each false (outputs unchanged) unless a kind-2 definition is held. The
    // label field is the first one.
    bool GetQueryMenuInfo(CKivNameType& form, uint32_t& labelField, uint32_t& valueField, uint8_t& flag) const;
    bool GetQueryQualifier(CKivQualifierStruct& out) const;
    bool GetQueryFormName(CKivNameType& out) const;
    [[nodiscard]] bool SetQueryFormName(const char* name);
    bool GetQueryServerName(CKivServerNameType& out) const;
    [[nodiscard]] bool SetQueryServerName(const char* name);
    // The statement of a kind-4 definition.
    bool GetCommandText(CGNString& out) const;
    // The lists of a kind-5 definition (in the record, whatever kind it holds).
    KivFieldValueList* GetFirstFieldValueList() { return &m_record.u.defined.firstList; }
    KivFieldValueList* GetSecondFieldValueList() { return &m_record.u.defined.secondList; }
    KivQualifierList* GetFieldReferenceList() { return &m_record.u.defined.references; }
    bool GetReferencedName(CKivNameType& out) const;

    // ---- server (kvfmenuserver.cpp) ----

    // Reads the menu of the name from the server. False without a call for an empty name; a
    // failed read holds nothing.
    [[nodiscard]] bool LoadFromServer(CKivServer* server, CKivStatusList* status);
    // Creates the menu, or changes the one stored under the stored name; on success the stored
    // name becomes the name. False without a call when no definition is held.
    [[nodiscard]] bool SaveToServer(CKivServer* server, CKivStatusList* status, bool create);
    // Deletes the menu stored under the stored name (the name when none is stored).
    [[nodiscard]] bool DeleteFromServer(CKivServer* server, CKivStatusList* status, uint32_t deleteOption = 0);

    // The expansions. Expand attaches a static list without a call and asks the server for
    // other lists and for a kind-3 definition; any other kind is left alone (true, nothing
    // expanded). The others send a copy of the definition of their kind (else false without a
    // call): a query with the given qualifier and "@" made the menu's server name (or the
    // connection's), a statement with the given text, a data-dictionary definition with the
    // given server name and, for sub-kind 2, form; and, for a kind-5 menu, the source menu's
    // definition.
    bool Expand(CKivServer* server, CKivExpandedMenu& expanded, CKivStatusList* status);
    bool ExpandQuery(CKivServer* server, CKivExpandedMenu& expanded, CKivQualifierStruct& qualifier,
        CKivStatusList* status);
    bool ExpandWithText(CKivServer* server, CKivExpandedMenu& expanded, const char* command, CKivStatusList* status);
    bool ExpandWithTexts(CKivServer* server, CKivExpandedMenu& expanded, const char* first, const char* second,
        CKivStatusList* status);
    bool ExpandWithDefinition(CKivServer* server, CKivExpandedMenu& expanded, const CKivMenu& source,
        CKivStatusList* status);

    // ---- definition text (kvfmenudef.cpp) ----

    // Reads a "begin char menu" block at the cursor: name, refresh code, timestamp and a plain
    // or enciphered body. False for a text that does not open the block (no status) and for a
    // null text (status 112); a body that does not decode adds its code as an error entry, and
    // the menu then holds nothing. The cursor ends after the block.
    [[nodiscard]] bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status);
    [[nodiscard]] bool ReadDefinition(char** cursor, CKivStatusList* status);
    // Appends the menu's block with a plain body; false (out unchanged) when no definition is
    // held or the definition has no text that reads back at the menu's format version (a kind-4
    // definition, which an enciphered body may carry, from version 5 on).
    [[nodiscard]] bool WriteDefinition(CGNString& out) const;
    // The number that the enciphered body of the menu's block is scrambled with: the
    // timestamp plus the sum of the name's bytes (as signed bytes). It hides nothing from
    // anyone who holds the text; it only keeps stored texts readable.
    uint32_t GetBodyKey() const;

private:
    // Sends a copy of a definition to the server's expansion.
    bool ExpandRecord(CKivServer* server, CKivExpandedMenu& expanded, const KivCharMenuStruct& record,
        CKivStatusList* status);
    void CopyDefinition(const CKivMenu& other);

    bool m_held;
    KivCharMenuStruct m_record;
    uint32_t m_timestamp;
    uint32_t m_refreshCode;
    uint32_t m_kind;
    CKivServerNameType m_serverName;
    uint32_t m_formatVersion;
};

// An owning list of menus.
class CKivMenuList : public CGNList
{
public:
    CKivMenuList();
    // Copies hold copies of the menus.
    CKivMenuList(const CKivMenuList& other);
    CKivMenuList& operator=(const CKivMenuList& other);
    ~CKivMenuList() override;

    // Deletes every menu, then empties the list.
    void Free() override;
    // The list owns the menu from then on (also when adding fails: it is then deleted).
    [[nodiscard]] bool AddItemPtr(CKivMenu* menu);
    [[nodiscard]] bool InsertItemPtr(int index, CKivMenu* menu);
    // Deletes and removes the menu at the index; nothing outside the list.
    void DeleteAt(int index);
    CKivMenu* GetAt(int index) const { return static_cast<CKivMenu*>(GetItem(index)); }
};
