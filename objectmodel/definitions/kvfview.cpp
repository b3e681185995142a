/*
 * Holds the views of one form in memory, finds them by id, label, name, alias, type or locale, and
 * records which ones have changed. Access by id goes through a linear search, and most setters
 * then pass the view through MarkChanged, which leaves a new view new. Label, web alias and locale
 * flag exist both in a view's property list and in a member, so their setters write both places.
 * Removed views that were not new move to a second list, which is also consulted when a new id is
 * chosen. The walk position is shared by FirstViewId, NextViewId, DeleteView and the cursor
 * methods, so a walk can go on across a deletion.
 */
#include "objectmodel/definitions/kvfview.h"

#include <cstring>
#include <random>

#include "platform/ncmn/mbstring.h"

namespace {

bool IsEmptyText(const char* text)
{
    return text == nullptr || *text == '\0';
}

}  // namespace

CGNString KivVuiPropText(const CKivPropList* props, uint32_t id)
{
    // The buffer starts zeroed, so a null property list gives an empty text.
    char buffer[KIV_NAME_SIZE] = {};
    if (props != nullptr)
        props->GetPropText(id, buffer, sizeof buffer);
    return CGNString(buffer);
}

uint32_t KivVuiPropNumber(const CKivPropList* props, uint32_t id)
{
    uint32_t value = 0;
    if (props == nullptr || props->GetPropULong(id, value) < 0)
        return 0;
    return value;
}

bool EqualNoCaseAscii(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    // Equal lengths let the loop test only the end of a; b cannot run out earlier.
    if (strlen(a) != strlen(b))
        return false;
    for (; *a != '\0'; ++a, ++b) {
        // Only bytes from a to z are folded, independent of the process locale: "List1" equals
        // "LIST1", while accented letters must match byte for byte.
        char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y)
            return false;
    }
    return true;
}

CKivVui::CKivVui() = default;

// The members first take their defaults from the class, then the assignment fills them, so the
// list of copied members is kept in one place.
CKivVui::CKivVui(const CKivVui& other)
{
    *this = other;
}

CKivVui& CKivVui::operator=(const CKivVui& other)
{
    if (this == &other)
        return *this;
    m_state = other.m_state;
    m_id = other.m_id;
    // The property list is owned by its view, so it is cloned; a change through one copy does not
    // show in the other.
    m_props = other.m_props ? std::make_unique<CKivPropList>(*other.m_props) : nullptr;
    m_timestamp = other.m_timestamp;
    m_label = other.m_label;
    m_name = other.m_name;
    m_webAlias = other.m_webAlias;
    m_locale = other.m_locale;
    m_localeFlag = other.m_localeFlag;
    m_type = other.m_type;
    m_saveFlag = other.m_saveFlag;
    m_hostFlag1 = other.m_hostFlag1;
    m_text = other.m_text;
    m_secondLabel = other.m_secondLabel;
    m_secondLocale = other.m_secondLocale;
    m_hostFlag2 = other.m_hostFlag2;
    m_onServer = other.m_onServer;
    return *this;
}

CKivVui::~CKivVui() = default;

CGNString CKivVui::GetLabelText() const
{
    return m_label.IsEmpty() ? KivVuiPropText(m_props.get(), KIV_PROPERTY_LABEL) : m_label;
}

void CKivVui::MarkChanged()
{
    // A new view must stay new, because DeleteView drops new views without a record and keeps the
    // others for the next save.
    if (m_state != kNew)
        m_state = kChanged;
}

CKivVuiList::CKivVuiList() = default;

CKivVuiList::CKivVuiList(const CKivVuiList& other)
{
    CopyFrom(other);
}

CKivVuiList& CKivVuiList::operator=(const CKivVuiList& other)
{
    if (this != &other) {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

CKivVuiList::~CKivVuiList()
{
    Clear();
}

// Appends to both lists without emptying them, so the target must be empty: the copy constructor
// starts that way and operator= calls Clear first. Each view is cloned, so pointers obtained from
// the source list do not refer to the copy's views.
void CKivVuiList::CopyFrom(const CKivVuiList& other)
{
    for (const auto& view : other.m_views)
        m_views.push_back(std::make_unique<CKivVui>(*view));
    for (const auto& view : other.m_deletedViews)
        m_deletedViews.push_back(std::make_unique<CKivVui>(*view));
    m_cursor = 0;
    memcpy(m_formName, other.m_formName, sizeof m_formName);
    m_currentViewId = other.m_currentViewId;
    m_text = other.m_text;
}

// Destroys the views, so pointers from FindView and GetViewProps become invalid. The form name,
// the current view id and the walk position are left alone.
void CKivVuiList::Clear()
{
    m_views.clear();
    m_deletedViews.clear();
}

void CKivVuiList::SetFormName(const char* form)
{
    // Zeroing the whole buffer makes a null form an empty name and leaves no remains of a longer
    // earlier one.
    memset(m_formName, 0, sizeof m_formName);
    if (form != nullptr)
        mbstrncpy(m_formName, form, sizeof m_formName - 1);
}

// Returns the first match; FindLastView searches from the other end, so the two differ only when
// an id occurs twice.
int CKivVuiList::IndexOf(uint32_t id) const
{
    for (size_t i = 0; i < m_views.size(); ++i)
        if (m_views[i]->m_id == id)
            return static_cast<int>(i);
    return -1;
}

uint32_t CKivVuiList::GetViewIdAt(int index) const
{
    // The 0 for a bad index is what ends a walk, so a view with id 0 would look like the end.
    if (index < 0 || index >= GetViewCount())
        return 0;
    return m_views[static_cast<size_t>(index)]->m_id;
}

uint32_t CKivVuiList::FirstViewId()
{
    m_cursor = 0;
    return GetViewIdAt(0);
}

uint32_t CKivVuiList::NextViewId()
{
    // The position moves even when no view is left. With two views, FirstViewId returns the one at
    // 0, the next call the one at 1, and the call after that 0.
    return GetViewIdAt(++m_cursor);
}

CKivVui* CKivVuiList::FindView(uint32_t id) const
{
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_views[static_cast<size_t>(index)].get();
}

CKivVui* CKivVuiList::FindLastView(uint32_t id) const
{
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
        if ((*it)->m_id == id)
            return it->get();
    return nullptr;
}

uint32_t CKivVuiList::NewViewId() const
{
    uint32_t highest = 1000;
    // Removed views count too, so a new view cannot take the id of one that still waits for the
    // next save.
    for (const auto* list : {&m_views, &m_deletedViews})
        for (const auto& view : *list)
            if (view->m_id > highest)
                highest = view->m_id;
    // A generator of the list's own, so that the process-wide one keeps its sequence.
    thread_local std::mt19937 generator{std::random_device{}()};
    // The step is 1 to 10000: with 1500 as the highest id the result lies between 1501 and 11500.
    // Being above the highest, it needs no check for duplicates.
    return highest + 1 + generator() % 10000;
}

int CKivVuiList::AddView(const char* label, int32_t, uint32_t* outId, bool saveFlag, bool unique)
{
    if (unique) {
        CGNString existing;
        for (const auto& view : m_views) {
            // GetLabel falls back to the name, so a view without a label is compared by its name
            // here.
            GetLabel(view->m_id, existing);
            if (existing.IsEqualNoCase(label ? label : ""))
                return 2;
        }
    }
    auto view = std::make_unique<CKivVui>();
    view->m_props = std::make_unique<CKivPropList>();
    // The label goes into the property only; m_label stays empty and GetLabelText falls back to
    // the property.
    view->m_props->SetPropText(KIV_PROPERTY_LABEL, label ? label : "");
    view->m_id = NewViewId();
    view->m_state = CKivVui::kNew;
    view->m_saveFlag = saveFlag ? 1 : 0;
    if (outId != nullptr)
        *outId = view->m_id;
    m_views.push_back(std::move(view));
    return 0;
}

bool CKivVuiList::DeleteView(uint32_t id)
{
    const int index = IndexOf(id);
    if (index < 0)
        return false;
    auto it = m_views.begin() + index;
    // Moving the view out leaves a null pointer in its slot, so the erase must follow before
    // anything else goes through the list.
    if ((*it)->m_state != CKivVui::kNew)
        m_deletedViews.push_back(std::move(*it));
    // Erasing shifts the later views down by one, hence the step back of the position. With views
    // A, B, C and the walk at B (1), deleting B gives 0, and NextViewId then returns C at 1.
    // Deleting A right after FirstViewId gives -1, and NextViewId returns the new first view.
    m_views.erase(it);
    // A running walk goes on with the view that followed the one last returned.
    if (index <= m_cursor)
        --m_cursor;
    return true;
}

bool CKivVuiList::SetCurrentView(uint32_t id, bool setDefaultProp)
{
    // For the view that is already current nothing is marked and no property is touched.
    if (static_cast<int32_t>(id) == m_currentViewId)
        return true;
    CKivVui* current = FindView(id);
    if (current == nullptr)
        return false;
    m_currentViewId = static_cast<int32_t>(id);
    for (const auto& view : m_views) {
        view->m_state = CKivVui::kChanged;
        if (setDefaultProp && view->m_props)
            view->m_props->RemoveProp(KIV_PROPERTY_DEFAULT_VIEW);
    }
    // The loop above has taken the property from every view, the chosen one included, so setting
    // it now leaves exactly one default view.
    if (setDefaultProp) {
        if (!current->m_props)
            current->m_props = std::make_unique<CKivPropList>();
        current->m_props->SetPropULong(KIV_PROPERTY_DEFAULT_VIEW, 1);
    }
    return true;
}

void CKivVuiList::MarkViewChanged(uint32_t id)
{
    if (CKivVui* view = FindLastView(id))
        view->m_state = CKivVui::kChanged;
}

void CKivVuiList::MarkCursorViewChanged()
{
    // After a walk has run off the end, or after its first view was deleted, the position names no
    // view and nothing is marked.
    if (m_cursor >= 0 && m_cursor < GetViewCount())
        m_views[static_cast<size_t>(m_cursor)]->m_state = CKivVui::kChanged;
}

int32_t CKivVuiList::FindViewIdByLabel(const char* label)
{
    return FindViewId(label, nullptr, false);
}

// Searches in two passes: second labels first, then the ordinary label text. A view whose second
// label matches therefore wins over an earlier view whose label matches. A null locale accepts any
// view with the right text.
int32_t CKivVuiList::FindViewId(const char* label, const char* locale, bool matchViewLocale)
{
    // An empty label means the current view, whose id is -1 until one has been set.
    if (IsEmptyText(label))
        return m_currentViewId;
    if (m_views.empty())
        return -1;
    for (const auto& view : m_views) {
        if (view->m_secondLabel.IsEmpty() || !(view->m_secondLabel == label))
            continue;
        // The view's own locale counts only in this pass, and only with matchViewLocale.
        if (locale == nullptr || view->m_secondLocale == locale || (matchViewLocale && view->m_locale == locale))
            return static_cast<int32_t>(view->m_id);
    }
    for (const auto& view : m_views) {
        if (!(view->GetLabelText() == label))
            continue;
        // Here a view without a second locale fits every locale. Asked for "List" in "de", the
        // pass takes the first view labelled "List" whose second locale is "de" or empty.
        if (locale == nullptr || view->m_secondLocale == locale || view->m_secondLocale.IsEmpty())
            return static_cast<int32_t>(view->m_id);
    }
    return 0;
}

int32_t CKivVuiList::FindViewIdByLabelAndType(const char* label, int32_t type)
{
    // An empty label returns the current view without checking its type.
    if (IsEmptyText(label))
        return m_currentViewId;
    if (m_views.empty())
        return -1;
    for (const auto& view : m_views)
        if (view->GetLabelText() == label && view->m_type == type)
            return static_cast<int32_t>(view->m_id);
    return 0;
}

int32_t CKivVuiList::FindViewIdByLabelLocaleType(const char* label, const char* locale, int32_t type)
{
    // Unlike the lookups above, an empty label is an error here and does not stand for the current
    // view.
    if (IsEmptyText(label) || locale == nullptr)
        return -1;
    for (const auto& view : m_views)
        if (view->GetLabelText() == label && view->m_type == type && view->m_locale == locale)
            return static_cast<int32_t>(view->m_id);
    return 0;
}

int32_t CKivVuiList::FindViewIdByName(const char* name)
{
    if (IsEmptyText(name) || m_views.empty())
        return -1;
    for (const auto& view : m_views)
        if (view->m_name == name)
            return static_cast<int32_t>(view->m_id);
    return 0;
}

int32_t CKivVuiList::FindViewIdByWebAlias(const char* alias, bool noCase)
{
    if (IsEmptyText(alias) || m_views.empty())
        return -1;
    // Compares the member copy, not the property that GetWebAlias reads, so the two must be kept
    // equal.
    for (const auto& view : m_views)
        if (noCase ? EqualNoCaseAscii(view->m_webAlias, alias) : view->m_webAlias == alias)
            return static_cast<int32_t>(view->m_id);
    return 0;
}

bool CKivVuiList::IsDeletedViewName(const char* text, bool byLabel) const
{
    if (IsEmptyText(text))
        return true;
    // By label, only m_label is compared; the fallback to the label property that GetLabelText has
    // is not applied.
    for (const auto& view : m_deletedViews)
        if ((byLabel ? view->m_label : view->m_name) == text)
            return true;
    return false;
}

// Looks for the counterpart of the current view, meaning the same label in the wanted type and
// locale. The current view is tried first, then an exact match in list order, then the last
// candidate without a locale, then the last candidate of any locale. When it returns false for a
// non-null out, the result is 0.
bool CKivVuiList::FindViewForTypeAndLocale(int32_t type, const char* locale, uint32_t* out)
{
    if (out == nullptr)
        return false;
    *out = 0;
    if (m_views.empty())
        return false;
    const CKivVui* current = m_currentViewId > 0 ? FindView(static_cast<uint32_t>(m_currentViewId)) : nullptr;
    // Without a current view the reference stays empty, so only views with neither label nor name
    // can match.
    CGNString reference;
    if (current != nullptr) {
        // A type of 0 on the current view counts as 1 in this test.
        const int32_t currentType = current->m_type == 0 ? 1 : current->m_type;
        if (currentType == type && current->m_locale == locale) {
            *out = current->m_id;
            return true;
        }
        GetLabel(current->m_id, reference);
    }
    uint32_t lastCandidate = 0;
    uint32_t lastWithoutLocale = 0;
    for (const auto& view : m_views) {
        CGNString label;
        GetLabel(view->m_id, label);
        if (!(label == reference) || view->m_type != type)
            continue;
        if (view->m_locale == locale) {
            *out = view->m_id;
            return true;
        }
        // Asked for "de" with candidates 1002 ("fr"), 1003 (no locale) and 1004 ("it"), the loop
        // ends with 1004 as last candidate and 1003 as last without locale, and 1003 is returned.
        // Without 1003 the answer would be 1004.
        lastCandidate = view->m_id;
        if (view->m_locale.IsEmpty())
            lastWithoutLocale = view->m_id;
    }
    *out = lastWithoutLocale != 0 ? lastWithoutLocale : lastCandidate;
    return *out != 0;
}

bool CKivVuiList::GetLabel(uint32_t id, CGNString& out) const
{
    // Emptied first, so an unknown id gives an empty text; GetName and the locale getters leave
    // out untouched in that case.
    out.Empty();
    const CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    out = view->GetLabelText();
    if (out.IsEmpty())
        out = view->m_name;
    return true;
}

bool CKivVuiList::SetLabel(uint32_t id, const char* text)
{
    CKivVui* view = text != nullptr ? FindView(id) : nullptr;
    if (view == nullptr)
        return false;
    if (!view->m_props)
        view->m_props = std::make_unique<CKivPropList>();
    view->m_props->SetPropText(KIV_PROPERTY_LABEL, text);
    // GetLabelText prefers this member, so writing only the property would keep the old label
    // visible.
    view->m_label = text;
    view->MarkChanged();
    return true;
}

bool CKivVuiList::GetName(uint32_t id, CGNString& out) const
{
    const CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    out = view->m_name;
    return true;
}

bool CKivVuiList::SetName(uint32_t id, const char* text)
{
    CKivVui* view = FindView(id);
    // False means either an unknown id or an unchanged name, so it must not be read as a failure
    // alone. SetLocale and SetType answer the same way.
    if (view == nullptr || view->m_name == text)
        return false;
    view->m_name = text;
    view->MarkChanged();
    return true;
}

bool CKivVuiList::GetLocale(uint32_t id, CGNString& out) const
{
    const CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    out = view->m_locale;
    return true;
}

bool CKivVuiList::SetLocale(uint32_t id, const char* text)
{
    CKivVui* view = FindView(id);
    if (view == nullptr || view->m_locale == text)
        return false;
    view->m_locale = text;
    view->MarkChanged();
    return true;
}

bool CKivVuiList::GetSecondLocale(uint32_t id, CGNString& out) const
{
    const CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    out = view->m_secondLocale;
    return true;
}

bool CKivVuiList::SetSecondLocale(uint32_t id, const char* text)
{
    CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    // Written without comparing, so the view is marked changed even when the text is the same.
    view->m_secondLocale = text;
    view->MarkChanged();
    return true;
}

bool CKivVuiList::SetSecondLabel(uint32_t id, const char* text)
{
    CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    view->m_secondLabel = text;
    return true;
}

bool CKivVuiList::GetWebAlias(uint32_t id, CGNString& out) const
{
    out.Empty();
    const CKivVui* view = FindView(id);
    if (view == nullptr)
        return false;
    out = KivVuiPropText(view->m_props.get(), KIV_PROPERTY_WEB_ALIAS);
    return true;
}

bool CKivVuiList::SetWebAlias(uint32_t id, const char* text)
{
    CKivVui* view = text != nullptr ? FindView(id) : nullptr;
    if (view == nullptr)
        return false;
    if (!view->m_props)
        view->m_props = std::make_unique<CKivPropList>();
    view->m_props->SetPropText(KIV_PROPERTY_WEB_ALIAS, text);
    // The property serves GetWebAlias and this copy serves FindViewIdByWebAlias; updating just one
    // would make them disagree.
    view->m_webAlias = text;
    view->MarkChanged();
    return true;
}

bool CKivVuiList::GetType(uint32_t id, int32_t* out) const
{
    const CKivVui* view = FindView(id);
    if (view == nullptr || out == nullptr)
        return false;
    *out = view->m_type;
    return true;
}

bool CKivVuiList::SetType(uint32_t id, int32_t type)
{
    CKivVui* view = FindView(id);
    if (view == nullptr || view->m_type == type)
        return false;
    view->m_type = type;
    view->MarkChanged();
    return true;
}

unsigned char CKivVuiList::GetLocaleFlag(uint32_t id) const
{
    const CKivVui* view = FindView(id);
    // Reads the property, not m_localeFlag; a view without a property list gives 0.
    return view == nullptr ? 0 : static_cast<unsigned char>(KivVuiPropNumber(view->m_props.get(), KIV_PROPERTY_LOCALE_FLAG));
}

void CKivVuiList::SetLocaleFlag(uint32_t id, bool value)
{
    CKivVui* view = FindView(id);
    if (view == nullptr)
        return;
    if (!view->m_props)
        view->m_props = std::make_unique<CKivPropList>();
    view->m_props->SetPropULong(KIV_PROPERTY_LOCALE_FLAG, value ? 1 : 0);
    view->m_localeFlag = value ? 1 : 0;
    view->MarkChanged();
}

// Takes the flag from every view of the locale except the given one and returns how many were
// altered. Views whose flag is not exactly 1 are left unmarked.
int CKivVuiList::ClearLocaleFlagOfLocale(uint32_t exceptId, const CGNString& locale)
{
    int changed = 0;
    for (const auto& view : m_views) {
        if (view->m_id == exceptId || !(view->m_locale == locale) ||
            KivVuiPropNumber(view->m_props.get(), KIV_PROPERTY_LOCALE_FLAG) != 1)
            continue;
        // The property list cannot be null here: KivVuiPropNumber returns 0 for a null list, and
        // such a view was skipped above.
        view->m_props->SetPropULong(KIV_PROPERTY_LOCALE_FLAG, 0);
        view->m_localeFlag = 0;
        view->MarkChanged();
        ++changed;
    }
    return changed;
}

// Applies the same test as ClearLocaleFlagOfLocale without changing anything, so true means that
// call would clear at least one view.
bool CKivVuiList::IsLocaleFlagSetElsewhere(uint32_t exceptId, const CGNString& locale) const
{
    for (const auto& view : m_views)
        if (view->m_id != exceptId && view->m_locale == locale &&
            KivVuiPropNumber(view->m_props.get(), KIV_PROPERTY_LOCALE_FLAG) == 1)
            return true;
    return false;
}

unsigned char CKivVuiList::GetHostFlag1(uint32_t id) const
{
    const CKivVui* view = FindView(id);
    return view == nullptr ? 0 : view->m_hostFlag1;
}

void CKivVuiList::SetHostFlag1(uint32_t id, unsigned char value)
{
    if (CKivVui* view = FindView(id))
        view->m_hostFlag1 = value;
}

unsigned char CKivVuiList::GetHostFlag2(uint32_t id) const
{
    const CKivVui* view = FindView(id);
    return view == nullptr ? 0 : view->m_hostFlag2;
}

void CKivVuiList::SetHostFlag2(uint32_t id, unsigned char value)
{
    if (CKivVui* view = FindView(id))
        view->m_hostFlag2 = value;
}

bool CKivVuiList::IsOnServer(uint32_t id) const
{
    const CKivVui* view = FindView(id);
    return view != nullptr && view->m_onServer != 0;
}

// The list still belongs to the view and is null when the view has none. Changes made through the
// pointer do not mark the view; MarkViewChanged does, and it picks the same view when an id occurs
// twice.
CKivPropList* CKivVuiList::GetViewProps(uint32_t id) const
{
    const CKivVui* view = FindLastView(id);
    return view == nullptr ? nullptr : view->m_props.get();
}

CKivPropList* CKivVuiList::GetCursorViewProps() const
{
    // Null can mean either that the walk stands on no view or that its view has no property list.
    if (m_cursor < 0 || m_cursor >= GetViewCount())
        return nullptr;
    return m_views[static_cast<size_t>(m_cursor)]->m_props.get();
}
