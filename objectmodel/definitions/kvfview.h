#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objectmodel/core/kvfprop.h"
#include "objectmodel/core/kvfpropids.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/gnstring.h"

class CKivServer;
class CKivStatusList;
class CKivTextCursor;

// The text of a property, at most 254 characters (the id's default when absent).
CGNString KivVuiPropText(const CKivPropList* props, uint32_t id);
// The number of a property; 0 when absent or not a number.
uint32_t KivVuiPropNumber(const CKivPropList* props, uint32_t id);

// True when both texts have the same length (null counts as empty) and are equal once the
// letters a-z are folded to A-Z; no other character is folded.
bool EqualNoCaseAscii(const char* a, const char* b);

// One view (layout) of a form: its id, names, locale, type and display properties, with the
// bookkeeping of what must be written back to the server.
class CKivVui
{
public:
    enum State : int32_t { kBuilt = 0, kNew = 1, kInStep = 2, kChanged = 3 };

    CKivVui();
    CKivVui(const CKivVui& other);
    CKivVui& operator=(const CKivVui& other);
    ~CKivVui();

    // The label rule: m_label when set, else the text of KIV_PROPERTY_LABEL.
    CGNString GetLabelText() const;
    // Moves a view in step with the server (or built) to the changed state; a new view stays new.
    void MarkChanged();

    // The "vui  {" block of the view, kept in m_text.
    const char* GetDefinitionText();
    // Reads one block at the cursor; on true the cursor stands on the block's "}" (or is null at
    // the end of the text). Problems are recorded in status (when given) as entries of type 2.
    bool ReadDefinition(char** cursor, CKivStatusList* status = nullptr);
    bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status = nullptr);

    int32_t m_state = kBuilt;
    uint32_t m_id = 0;
    std::unique_ptr<CKivPropList> m_props;
    int32_t m_timestamp = 0;
    CGNString m_label;
    CGNString m_name;
    CGNString m_webAlias;     // a copy of KIV_PROPERTY_WEB_ALIAS
    CGNString m_locale;
    unsigned char m_localeFlag = 0;  // a copy of KIV_PROPERTY_LOCALE_FLAG
    int32_t m_type = 1;
    unsigned char m_saveFlag = 1;    // 0: the view stays local and is never written to the server
    unsigned char m_hostFlag1 = 0;
    CGNString m_text;
    CGNString m_secondLabel;
    CGNString m_secondLocale;
    unsigned char m_hostFlag2 = 0;
    unsigned char m_onServer = 0;

private:
    bool ReadDisplayProps(CKivTextCursor& cursor);
};

// The views of one form, the views removed since the last save, the current (default) view and
// an id walk. Loads from and saves to a server, and reads and writes the "vui  {" blocks of
// definition text.
class CKivVuiList
{
public:
    CKivVuiList();
    // A copy carries every view with all its data, the removed views, the form name and the
    // current view; its id walk starts anew.
    CKivVuiList(const CKivVuiList& other);
    CKivVuiList& operator=(const CKivVuiList& other);
    ~CKivVuiList();

    // Deletes every view and every removed view, without telling the server.
    void Clear();

    // Walking and ids. A walk ends when 0 comes back.
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    uint32_t GetViewIdAt(int index) const;
    uint32_t FirstViewId();
    uint32_t NextViewId();
    CKivVui* FindView(uint32_t id) const;
    // An id above every id of the views and removed views and above 1000, with a random step.
    uint32_t NewViewId() const;
    int32_t GetCurrentViewId() const { return m_currentViewId; }
    const char* GetFormName() const { return m_formName; }
    int GetDeletedViewCount() const { return static_cast<int>(m_deletedViews.size()); }

    // Changes. AddView returns 0, or 2 when unique is set and a view has the label already
    // (compared without regard to case); the second argument is not used.
    int AddView(const char* label, int32_t, uint32_t* outId, bool saveFlag, bool unique);
    // A new view is deleted at once; any other view waits in the removed list for the next save.
    bool DeleteView(uint32_t id);
    // Makes the view current and marks every view changed; with setDefaultProp, KIV_PROPERTY_DEFAULT_VIEW
    // marks it as the only default view.
    bool SetCurrentView(uint32_t id, bool setDefaultProp);
    void MarkViewChanged(uint32_t id);
    void MarkCursorViewChanged();

    // Lookups: -1 for bad arguments or no views as stated, 0 for not found.
    int32_t FindViewIdByLabel(const char* label);
    int32_t FindViewId(const char* label, const char* locale, bool matchViewLocale);
    int32_t FindViewIdByLabelAndType(const char* label, int32_t type);
    int32_t FindViewIdByLabelLocaleType(const char* label, const char* locale, int32_t type);
    int32_t FindViewIdByName(const char* name);
    int32_t FindViewIdByWebAlias(const char* alias, bool noCase);
    bool IsDeletedViewName(const char* text, bool byLabel) const;
    bool FindViewForTypeAndLocale(int32_t type, const char* locale, uint32_t* out);

    // Accessors by view id. Setters that change something move the view to the changed state
    // (a new view stays new).
    bool GetLabel(uint32_t id, CGNString& out) const;
    bool SetLabel(uint32_t id, const char* text);
    bool GetName(uint32_t id, CGNString& out) const;
    bool SetName(uint32_t id, const char* text);
    bool GetLocale(uint32_t id, CGNString& out) const;
    bool SetLocale(uint32_t id, const char* text);
    bool GetSecondLocale(uint32_t id, CGNString& out) const;
    bool SetSecondLocale(uint32_t id, const char* text);
    bool SetSecondLabel(uint32_t id, const char* text);
    bool GetWebAlias(uint32_t id, CGNString& out) const;
    bool SetWebAlias(uint32_t id, const char* text);
    bool GetType(uint32_t id, int32_t* out) const;
    bool SetType(uint32_t id, int32_t type);
    unsigned char GetLocaleFlag(uint32_t id) const;
    void SetLocaleFlag(uint32_t id, bool value);
    int ClearLocaleFlagOfLocale(uint32_t exceptId, const CGNString& locale);
    bool IsLocaleFlagSetElsewhere(uint32_t exceptId, const CGNString& locale) const;
    unsigned char GetHostFlag1(uint32_t id) const;
    void SetHostFlag1(uint32_t id, unsigned char value);
    unsigned char GetHostFlag2(uint32_t id) const;
    void SetHostFlag2(uint32_t id, unsigned char value);
    bool IsOnServer(uint32_t id) const;
    CKivPropList* GetViewProps(uint32_t id) const;
    CKivPropList* GetCursorViewProps() const;

    // Definition text: every view's block, each followed by a line feed.
    const char* GetDefinitionText();
    // Replaces all views by the "vui  {" blocks at the cursor; the first becomes current. Views
    // read before a failing block stay.
    bool ReadDefinition(char** cursor, CKivStatusList* status = nullptr);
    bool ReadDefinition(CKivTextCursor& cursor, CKivStatusList* status = nullptr);
    // Reads one block and puts the view in place of a view of the same id.
    bool ReadViewBlock(char** cursor, CKivStatusList* status = nullptr);
    bool ReadViewBlock(CKivTextCursor& cursor, CKivStatusList* status = nullptr);

    // Server operations. Each returns 0 or the failing return code of the client API (2 or
    // more). Every call goes to the server of the control record given. `status` is the
    // caller's client-API status list: empty or holding a previous call's entries, which are
    // released before each call, so that it ends with the entries of the last call made.
    int LoadFromServer(CKivServer* server, const char* form, CKivControlStruct* control,
        KivStatusList* status);
    int LoadViews(CKivServer* server, const char* form, CKivControlStruct* control,
        KivStatusList* status, KivInternalIdList* ids);
    int GetServerDefaultView(CKivServer* server, const char* form, int32_t* viewId, bool* found,
        CKivControlStruct* control, KivStatusList* status);
    int FixServerDefaultView(CKivServer* server, const char* form, CKivControlStruct* control,
        KivStatusList* status);
    int SaveView(CKivVui* view, CKivControlStruct* control, KivStatusList* status);
    int SaveToServer(CKivServer* server, const char* form, CKivControlStruct* control,
        KivStatusList* status);

private:
    int IndexOf(uint32_t id) const;
    CKivVui* FindLastView(uint32_t id) const;
    void CopyFrom(const CKivVuiList& other);
    void SetFormName(const char* form);
    void AppendReadView(std::unique_ptr<CKivVui> view);
    bool IsInList(uint32_t id) const { return IndexOf(id) >= 0; }

    std::vector<std::unique_ptr<CKivVui>> m_views;
    std::vector<std::unique_ptr<CKivVui>> m_deletedViews;
    int32_t m_cursor = 0;
    char m_formName[KIV_NAME_SIZE] = {};
    int32_t m_currentViewId = -1;
    CGNString m_text;
};
