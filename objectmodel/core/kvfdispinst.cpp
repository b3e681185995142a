/*
 * Keeps display properties per view: an instance pairs a view id with an optional property list,
 * and the instance list adds a common property list behind them. A typed read asks the view's own
 * list first and falls back to the common one when the answer is the default; a write to the
 * common list strips the same property from the instances so that nothing hides it. The list also
 * caches a current instance and a position, and the overrides that take items out must drop that
 * pointer with them. In text form an instance is a key, its id and its properties, split over
 * lines that end in "&" when long; reading joins those lines again before it parses them.
 */
#include "objectmodel/core/kvfdispinst.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/core/kvfpropids.h"
#include "platform/kivapi/kivtext.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnnumber.h"
#include "platform/ncmn/mbstring.h"

namespace {

const char* const kSource = "kvfstrct";

// Used both as a byte count and as a character count, so it has to change together with the key
// text, which must hold at least this many one-byte characters.
constexpr size_t kKeyLength = 20;
constexpr std::string_view kKey(KIV_DISPLAY_INSTANCE_KEY, kKeyLength);
// Longest line of an instance, in characters; continuation lines carry the key.
constexpr size_t kMaxLine = 325;
// A full continuation line is the key, this much text and the closing "&": 20 + 304 + 1 = 325.
constexpr size_t kMaxContinuation = kMaxLine - kKeyLength - 1;

// Byte offsets of the character boundaries of text, ending with its length.
std::vector<size_t> CharBoundaries(const char* text)
{
    // There is one entry more than there are characters, so size() - 1 is the character count and
    // bounds[n] is the byte length of the first n characters. Three characters of 1, 2 and 1 bytes
    // give 0, 1, 3, 4; an empty text gives the single entry 0.
    std::vector<size_t> bounds;
    const char* p = text;
    while (*p != '\0') {
        bounds.push_back(static_cast<size_t>(p - text));
        p = mbnextchar(p);
    }
    bounds.push_back(static_cast<size_t>(p - text));
    return bounds;
}

// A write counts as done whether it stored into an existing entry or added one; the list refreshes
// its position and strips instance values only on these two results.
bool Succeeded(int result)
{
    return result == KIV_PROP_STORED || result == KIV_PROP_ADDED;
}

} // namespace

// ---- CKivDispInstStruct ----

CKivDispInstStruct::CKivDispInstStruct()
    : CKivDispInstStruct(0u)
{
}

// The record size goes to the base class and comes back as m_size, the number of bytes that CopyTo
// clears. No property list is made until one is needed.
CKivDispInstStruct::CKivDispInstStruct(uint32_t viewId)
    : CKivListItemStruct(sizeof(KivDisplayInstance))
    , m_viewId(viewId)
{
}

// A source without a property list gives a copy without one, so the difference between "no list"
// and "empty list" survives copying.
CKivDispInstStruct::CKivDispInstStruct(const CKivDispInstStruct& other)
    : CKivDispInstStruct(other.m_viewId)
{
    if (other.m_props) {
        m_props.reset(KivNew<CKivPropList>(*other.m_props));
    }
}

CKivDispInstStruct::CKivDispInstStruct(const KivDisplayInstance& entry)
    : CKivDispInstStruct(entry.vui)
{
    // An entry from the API gets a property list even when it carries no properties. A failure is
    // only reported: the instance still exists and keeps its view id.
    m_props.reset(KivNew<CKivPropList>());
    if (!m_props || m_props->SetFromApi(entry.props) == nullptr) {
        CGN_REPORT(kSource);
    }
}

CKivDispInstStruct::~CKivDispInstStruct() = default;

CKivDispInstStruct& CKivDispInstStruct::operator=(const CKivDispInstStruct& other)
{
    if (this == &other) {
        return *this;
    }
    m_viewId = other.m_viewId;
    // Four cases: no source list drops ours, no list of our own makes a copy, and with both
    // present the contents are assigned in place; a failure of that last step is reported, not
    // returned.
    if (!other.m_props) {
        m_props.reset();
    } else if (!m_props) {
        m_props.reset(KivNew<CKivPropList>(*other.m_props));
    } else if (m_props->operator=(*other.m_props) == nullptr) {
        CGN_REPORT(kSource);
    }
    return *this;
}

// The object it is called on plays no part: a null source gives a blank instance with view id 0,
// and any other source must really be a CKivDispInstStruct, because the cast is unchecked.
CKivListItemStruct* CKivDispInstStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivDispInstStruct>();
    }
    return KivNew<CKivDispInstStruct>(*static_cast<const CKivDispInstStruct*>(source));
}

bool CKivDispInstStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    // The target must have room for m_size bytes. Clearing it first means that an instance without
    // a property list leaves an all-zero property record rather than stale memory.
    std::memset(target, 0, m_size);
    auto* entry = static_cast<KivDisplayInstance*>(target);
    entry->vui = m_viewId;
    return !m_props || m_props->ToApi(&entry->props);
}

// Makes the list on first use, so null comes back only when it could not be made. The setters go
// through here and may therefore leave an empty list behind even when the write itself fails.
CKivPropList* CKivDispInstStruct::Props()
{
    if (!m_props) {
        m_props.reset(KivNew<CKivPropList>());
    }
    return m_props.get();
}

int CKivDispInstStruct::SetPropText(uint32_t propId, const char* text)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropText(propId, text) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropLong(uint32_t propId, int32_t value)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropLong(propId, value) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropULong(uint32_t propId, uint32_t value)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropULong(propId, value) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropTime(uint32_t propId, int32_t value)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropTime(propId, value) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropReal(uint32_t propId, double value)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropReal(propId, value) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropCoords(uint32_t propId, const KivCoordList* coords)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropCoords(propId, coords) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropBytes(uint32_t propId, const KivByteList* bytes)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropBytes(propId, bytes) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::SetPropDefault(uint32_t propId)
{
    CKivPropList* props = Props();
    return props != nullptr ? props->SetPropDefault(propId) : KIV_PROP_FAILED;
}

// Reads do not create a list: an instance without one answers KIV_PROP_FAILED, not
// KIV_PROP_DEFAULT. That is why CKivDispInstList tests GetProps() before it asks an instance, as a
// failure would end the search ahead of the common list.
int CKivDispInstStruct::GetPropText(uint32_t propId, char* buffer, int size) const
{
    return m_props ? m_props->GetPropText(propId, buffer, size) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropTextCopy(uint32_t propId, char** out) const
{
    return m_props ? m_props->GetPropTextCopy(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropLong(uint32_t propId, int32_t& out) const
{
    return m_props ? m_props->GetPropLong(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropULong(uint32_t propId, uint32_t& out) const
{
    return m_props ? m_props->GetPropULong(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropTime(uint32_t propId, int32_t& out) const
{
    return m_props ? m_props->GetPropTime(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropReal(uint32_t propId, double& out) const
{
    return m_props ? m_props->GetPropReal(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropCoords(uint32_t propId, CKivCoordList& out) const
{
    return m_props ? m_props->GetPropCoords(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetPropBytes(uint32_t propId, CKivByteList& out) const
{
    return m_props ? m_props->GetPropBytes(propId, out) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::RemoveProp(uint32_t propId)
{
    return m_props ? m_props->RemoveProp(propId) : KIV_PROP_FAILED;
}

int CKivDispInstStruct::GetRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const
{
    // The four values stay -1 unless the coordinates are read and have one or two points. The
    // result tells only about the read, so KIV_PROP_READ with three points still leaves -1 in all
    // four.
    x = y = width = height = -1;
    CKivCoordList coords;
    const int result = GetPropCoords(KIV_PROPERTY_COORDS, coords);
    if (result == KIV_PROP_READ && (coords.GetCount() == 1 || coords.GetCount() == 2)) {
        coords.GetRect(x, y, width, height);
    }
    return result;
}

// Builds the whole value first and splits it afterwards, counting in characters so that a line
// never ends inside a multibyte one. The result points into m_text, so the next call on the same
// instance replaces it.
const char* CKivDispInstStruct::GetEncodedText()
{
    CGNString whole(KIV_DISPLAY_INSTANCE_KEY);
    whole.AppendFormat("%u\\", m_viewId);
    if (m_props) {
        whole += m_props->GetDefinitionText();
    }
    const std::vector<size_t> bounds = CharBoundaries(whole.CStr());
    const size_t chars = bounds.size() - 1;
    if (chars <= kMaxLine) {
        m_text = whole;
        return m_text.CStr();
    }
    const char* text = whole.CStr();
    // The first line takes 324 characters, the key among them, which leaves one place for "&". A
    // value of 700 characters splits into 324, then 304 after a repeated key, then the last 72
    // after another key.
    std::string out(text, bounds[kMaxLine - 1]);
    out += '&';
    size_t at = kMaxLine - 1;
    for (;;) {
        out += '\n';
        out += KIV_DISPLAY_INSTANCE_KEY;
        const size_t rest = chars - at;
        const size_t take = rest <= kMaxContinuation ? rest : kMaxContinuation;
        out.append(text + bounds[at], bounds[at + take] - bounds[at]);
        at += take;
        // Tested before the "&" is added, because the last line must end without one; JoinValue
        // takes a closing "&" as a sign that another line follows.
        if (at == chars) {
            break;
        }
        out += '&';
    }
    m_text = out.c_str();
    return m_text.CStr();
}

bool CKivDispInstStruct::ReadEncodedText(char** cursor)
{
    return KivReadAt<KivCursorEnd::kPastOnSuccess>(cursor, [this](CKivTextCursor& text) { return ReadEncodedText(text); });
}

// Parses into locals and replaces the id and the property list only after everything has been
// read, so a failed read leaves the instance as it was. The key must stand right at the cursor.
bool CKivDispInstStruct::ReadEncodedText(CKivTextCursor& cursor)
{
    if (!cursor.StartsWith(kKey)) {
        return cursor.Fail();
    }
    cursor.SkipBytes(kKeyLength);
    const uint32_t viewId = cursor.ReadUInt32Field();
    auto props = std::unique_ptr<CKivPropList>(KivNew<CKivPropList>());
    // The order matters: the cursor is checked first, so that the properties are not parsed after
    // a bad view id.
    if (!cursor.IsOk() || !props || !props->ReadDefinition(cursor)) {
        return cursor.Fail();
    }
    m_viewId = viewId;
    m_props = std::move(props);
    return true;
}

// ---- CKivDispInstList ----

CKivDispInstList::CKivDispInstList()
    : m_posX(0)
    , m_posY(0)
    , m_currentId(0)
    , m_currentItem(nullptr)
{
}

CKivDispInstList::CKivDispInstList(const CKivDispInstList& other)
    : CKivCoreList(other)
    , m_posX(0)
    , m_posY(0)
    , m_currentId(0)
    , m_currentItem(nullptr)
{
    // The current item must be found again among this list's own nodes; taking over the other
    // list's pointer would leave it pointing at an object that this list does not control.
    CopyStateFrom(other);
}

CKivDispInstList::CKivDispInstList(const KivDisplayInstanceList& list)
    : CKivDispInstList()
{
    // The result of this call is not looked at, and an instance that cannot be added is reported
    // and passed over, so the list may end up with fewer instances than numItems.
    m_commonProps.SetFromApi(list.commonProps);
    for (uint32_t i = 0; list.dInstanceList != nullptr && i < list.numItems; ++i) {
        const CKivDispInstStruct instance(list.dInstanceList[i]);
        if (!Add(&instance)) {
            CGN_REPORT(kSource);
        }
    }
}

CKivDispInstList::~CKivDispInstList() = default;

CKivDispInstList* CKivDispInstList::operator=(const CKivDispInstList& other)
{
    if (this == &other) {
        return this;
    }
    // Dropped before the base class replaces the items, so that no pointer to an old item is left
    // if that step fails.
    m_currentItem = nullptr;
    m_currentId = 0;
    if (CKivCoreList::operator=(other) == nullptr) {
        return nullptr;
    }
    CopyStateFrom(other);
    // Null also when the other list had a current instance and none with its id was found here, so
    // a caller can tell an incomplete copy from a full one.
    return other.m_currentItem != nullptr && m_currentItem == nullptr ? nullptr : this;
}

void CKivDispInstList::CopyStateFrom(const CKivDispInstList& other)
{
    m_posX = other.m_posX;
    m_posY = other.m_posY;
    m_currentId = other.m_currentId;
    m_commonProps = other.m_commonProps;
    m_currentItem = nullptr;
    if (other.m_currentItem != nullptr) {
        m_currentItem = FindInstance(m_currentId);
        CGN_ASSERT(m_currentItem != nullptr, kSource);
    }
}

void CKivDispInstList::Reset()
{
    Free(true);
}

// Clears the position along with the cached instance. It touches no item, so it may run after the
// item has already been destroyed.
void CKivDispInstList::ForgetCurrent()
{
    m_posX = 0;
    m_posY = 0;
    m_currentId = 0;
    m_currentItem = nullptr;
}

// The single point where one node leaves the list. The current item is compared while the node is
// still alive, and the node then belongs to the caller, as Delete shows.
bool CKivDispInstList::Unlink(int index, CKivListItem*& node)
{
    if (!CKivCoreList::Unlink(index, node)) {
        return false;
    }
    if (node->GetItem() == m_currentItem) {
        ForgetCurrent();
    }
    return true;
}

bool CKivDispInstList::Delete(int index)
{
    CKivListItem* node = nullptr;
    if (!Unlink(index, node)) {
        return false;
    }
    delete node;
    return true;
}

void CKivDispInstList::Free(bool freeApiArray)
{
    // The items go away in the base class, so the cached pointer has to be forgotten here as well;
    // ReleaseItems follows the same pattern.
    CKivCoreList::Free(freeApiArray);
    ForgetCurrent();
}

void CKivDispInstList::ReleaseItems()
{
    CKivCoreList::ReleaseItems();
    ForgetCurrent();
}

// View id 0 is never found, even if an instance carries it. Where two instances share an id the
// first one in list order wins.
CKivDispInstStruct* CKivDispInstList::FindInstance(uint32_t viewId, int* index) const
{
    if (viewId == 0) {
        return nullptr;
    }
    int i = 0;
    // The index also counts nodes without an item, because the increment belongs to the loop
    // header; it stays the position of the node that DeleteInstance passes to Delete.
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext(), ++i) {
        auto* instance = static_cast<CKivDispInstStruct*>(node->GetItem());
        if (instance == nullptr) {
            CGN_REPORT(kSource);
            continue;
        }
        if (instance->GetViewId() == viewId) {
            if (index != nullptr) {
                *index = i;
            }
            return instance;
        }
    }
    return nullptr;
}

CKivDispInstStruct* CKivDispInstList::Instance(uint32_t viewId) const
{
    // Spares the walk through the list for the current view. This is right only as long as
    // m_currentItem is cleared whenever its item leaves the list.
    if (viewId != 0 && viewId == m_currentId && m_currentItem != nullptr) {
        return m_currentItem;
    }
    return FindInstance(viewId);
}

bool CKivDispInstList::SetCurrentInstance(uint32_t viewId)
{
    // Cleared before the search, so an unknown id leaves the list with no current instance, not
    // with the previous one. The position is not cleared on that path.
    m_currentId = 0;
    m_currentItem = nullptr;
    CKivDispInstStruct* instance = FindInstance(viewId);
    if (instance == nullptr) {
        return false;
    }
    m_currentId = viewId;
    m_currentItem = instance;
    RefreshPosition(instance->GetProps());
    return true;
}

// Without a list, or without readable coordinates of one or two points, the position keeps its
// last value. The width and height are read only because GetRect asks for them.
void CKivDispInstList::RefreshPosition(const CKivPropList* props)
{
    if (props == nullptr) {
        return;
    }
    CKivCoordList coords;
    if (props->GetPropCoords(KIV_PROPERTY_COORDS, coords) == KIV_PROP_READ && (coords.GetCount() == 1 || coords.GetCount() == 2)) {
        int32_t width = 0;
        int32_t height = 0;
        coords.GetRect(m_posX, m_posY, width, height);
    }
}

// ---- typed reads ----

template <class Read>
int CKivDispInstList::ReadForView(uint32_t viewId, Read read)
{
    // A view without an instance fails at once, even when the common list holds the property; view
    // id 0 therefore never reaches the common values.
    const CKivDispInstStruct* instance = Instance(viewId);
    if (instance == nullptr) {
        return KIV_PROP_FAILED;
    }
    // An instance without properties of its own shows the common ones.
    if (instance->GetProps() != nullptr) {
        const int result = read(*instance->GetProps());
        if (result != KIV_PROP_DEFAULT) {
            return result;
        }
    }
    return read(m_commonProps);
}

int CKivDispInstList::GetPropText(uint32_t viewId, uint32_t propId, char* buffer, int size)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropText(propId, buffer, size); });
}

// Does not use ReadForView, because the first read may already have allocated a copy of the
// default; a second read into the same pointer would lose it. The copy comes from the C heap, so
// free() releases it.
int CKivDispInstList::GetPropTextCopy(uint32_t viewId, uint32_t propId, char** out)
{
    const CKivDispInstStruct* instance = Instance(viewId);
    if (instance == nullptr || out == nullptr) {
        return KIV_PROP_FAILED;
    }
    if (instance->GetProps() != nullptr) {
        const int result = instance->GetProps()->GetPropTextCopy(propId, out);
        if (result != KIV_PROP_DEFAULT) {
            return result;
        }
        // The copy of the default, before the common list answers.
        std::free(*out);
        *out = nullptr;
    }
    return m_commonProps.GetPropTextCopy(propId, out);
}

int CKivDispInstList::GetPropLong(uint32_t viewId, uint32_t propId, int32_t& out)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropLong(propId, out); });
}

int CKivDispInstList::GetPropULong(uint32_t viewId, uint32_t propId, uint32_t& out)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropULong(propId, out); });
}

int CKivDispInstList::GetPropTime(uint32_t viewId, uint32_t propId, int32_t& out)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropTime(propId, out); });
}

int CKivDispInstList::GetPropReal(uint32_t viewId, uint32_t propId, double& out)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropReal(propId, out); });
}

int CKivDispInstList::GetPropCoords(uint32_t viewId, uint32_t propId, CKivCoordList& out)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropCoords(propId, out); });
}

int CKivDispInstList::GetPropBytes(uint32_t viewId, uint32_t propId, CKivByteList& out)
{
    return ReadForView(viewId, [&](const CKivPropList& p) { return p.GetPropBytes(propId, out); });
}

// Looks for a label in three steps: the view's own, the common one, then the first instance in
// list order that really holds one. A missing view fails before the last step, and
// KIV_PROP_DEFAULT means that no label was found anywhere.
int CKivDispInstList::GetPropTextFromAny(uint32_t viewId, char* buffer, int size)
{
    const int result = GetPropText(viewId, KIV_PROPERTY_LABEL, buffer, size);
    if (result != KIV_PROP_DEFAULT) {
        return result;
    }
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        const auto* instance = static_cast<const CKivDispInstStruct*>(node->GetItem());
        if (instance != nullptr && instance->GetPropText(KIV_PROPERTY_LABEL, buffer, size) == KIV_PROP_READ) {
            return KIV_PROP_READ;
        }
    }
    return KIV_PROP_DEFAULT;
}

// ---- typed writes ----

template <class Write>
int CKivDispInstList::WriteForView(uint32_t viewId, uint32_t propId, Write write)
{
    // The setters for one view share this path. The position follows the coordinates just written,
    // whichever view they were written to, and a failed write leaves it alone.
    CKivDispInstStruct* instance = Instance(viewId);
    if (instance == nullptr) {
        return KIV_PROP_FAILED;
    }
    const int result = write(*instance);
    if (Succeeded(result) && propId == KIV_PROPERTY_COORDS) {
        RefreshPosition(instance->GetProps());
    }
    return result;
}

int CKivDispInstList::SetPropText(uint32_t viewId, uint32_t propId, const char* text)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropText(propId, text); });
}

int CKivDispInstList::SetPropLong(uint32_t viewId, uint32_t propId, int32_t value)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropLong(propId, value); });
}

int CKivDispInstList::SetPropULong(uint32_t viewId, uint32_t propId, uint32_t value)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropULong(propId, value); });
}

int CKivDispInstList::SetPropTime(uint32_t viewId, uint32_t propId, int32_t value)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropTime(propId, value); });
}

int CKivDispInstList::SetPropReal(uint32_t viewId, uint32_t propId, double value)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropReal(propId, value); });
}

int CKivDispInstList::SetPropCoords(uint32_t viewId, uint32_t propId, const KivCoordList* coords)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropCoords(propId, coords); });
}

int CKivDispInstList::SetPropBytes(uint32_t viewId, uint32_t propId, const KivByteList* bytes)
{
    return WriteForView(viewId, propId, [&](CKivDispInstStruct& i) { return i.SetPropBytes(propId, bytes); });
}

// The setters for the common list share this path. When the common write fails, the instances keep
// their own values.
template <class Write>
int CKivDispInstList::WriteCommon(uint32_t propId, Write write)
{
    const int result = write(m_commonProps);
    if (!Succeeded(result)) {
        return result;
    }
    if (propId == KIV_PROPERTY_COORDS) {
        RefreshPosition(&m_commonProps);
    }
    // The common value applies to every view.
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        auto* instance = static_cast<CKivDispInstStruct*>(node->GetItem());
        if (instance != nullptr) {
            // Reads ask the instance first, so a value left here would go on hiding the new one:
            // with 10 in the instance and 20 in the common list, the view would still show 10. An
            // instance without the property has nothing to remove, so the result does not matter.
            instance->RemoveProp(propId);
        }
    }
    return result;
}

int CKivDispInstList::SetCommonPropText(uint32_t propId, const char* text)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropText(propId, text); });
}

int CKivDispInstList::SetCommonPropLong(uint32_t propId, int32_t value)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropLong(propId, value); });
}

int CKivDispInstList::SetCommonPropULong(uint32_t propId, uint32_t value)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropULong(propId, value); });
}

int CKivDispInstList::SetCommonPropTime(uint32_t propId, int32_t value)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropTime(propId, value); });
}

int CKivDispInstList::SetCommonPropReal(uint32_t propId, double value)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropReal(propId, value); });
}

int CKivDispInstList::SetCommonPropCoords(uint32_t propId, const KivCoordList* coords)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropCoords(propId, coords); });
}

int CKivDispInstList::SetCommonPropBytes(uint32_t propId, const KivByteList* bytes)
{
    return WriteCommon(propId, [&](CKivPropList& p) { return p.SetPropBytes(propId, bytes); });
}

int CKivDispInstList::RemoveInstanceProp(uint32_t viewId, uint32_t propId)
{
    CKivDispInstStruct* instance = Instance(viewId);
    if (instance == nullptr) {
        return KIV_PROP_FAILED;
    }
    const int result = instance->RemoveProp(propId);
    if (result == 0 && propId == KIV_PROPERTY_COORDS) {
        RefreshPosition(instance->GetProps());
    }
    return result;
}

// Starts from the coordinates the view shows, its own or the common ones, and writes the moved
// ones to the view itself. A view that relied on the common coordinates thus gets its own, and the
// common list stays unchanged.
int CKivDispInstList::SetPosition(uint32_t viewId, int32_t x, int32_t y)
{
    CKivCoordList coords;
    // Without coordinates to move, a rectangle with -1 for width and height is used, the same mark
    // for "not set" that GetRect of an instance gives. A missing view also comes this way and
    // fails in the write below.
    const bool placed = GetPropCoords(viewId, KIV_PROPERTY_COORDS, coords) == KIV_PROP_READ ? coords.MoveTo(x, y)
                                                                          : coords.SetRect(x, y, -1, -1);
    if (!placed) {
        return KIV_PROP_FAILED;
    }
    return SetPropCoords(viewId, KIV_PROPERTY_COORDS, coords.GetApiList());
}

// ---- instances ----

bool CKivDispInstList::AddInstance(const CKivDispInstStruct& instance)
{
    return !HasInstance(instance.GetViewId()) && Add(&instance);
}

// Needs an existing source and a free target id, so copying a view onto itself is refused. The id
// is changed on a local copy before it is added, and two instances never share an id through this
// call.
bool CKivDispInstList::CopyInstance(uint32_t fromViewId, uint32_t toViewId)
{
    const CKivDispInstStruct* source = FindInstance(fromViewId);
    if (source == nullptr || HasInstance(toViewId)) {
        return false;
    }
    CKivDispInstStruct copy(*source);
    copy.SetViewId(toViewId);
    return Add(&copy);
}

bool CKivDispInstList::CopyInstanceToOthers(uint32_t viewId)
{
    const CKivDispInstStruct* source = Instance(viewId);
    if (source == nullptr) {
        return false;
    }
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        auto* instance = static_cast<CKivDispInstStruct*>(node->GetItem());
        if (instance == nullptr || instance == source) {
            continue;
        }
        // The assignment below replaces the id and the whole property list, so the two things each
        // instance must keep are taken out first. Zero stands for no value of its own and is not
        // written back.
        uint32_t ownSeven = 0;
        const CKivPropStruct* seven = instance->GetProps() ? instance->GetProps()->FindProp(KIV_PROPERTY_INSTANCE_OWN) : nullptr;
        if (seven != nullptr) {
            seven->GetULong(KIV_PROPERTY_INSTANCE_OWN, ownSeven);
        }
        const uint32_t ownViewId = instance->GetViewId();
        *instance = *source;
        instance->SetViewId(ownViewId);
        // A failure here ends the loop with the earlier instances already overwritten; nothing is
        // rolled back.
        if (ownSeven != 0 && instance->SetPropULong(KIV_PROPERTY_INSTANCE_OWN, ownSeven) == KIV_PROP_FAILED) {
            return false;
        }
    }
    return true;
}

bool CKivDispInstList::DeleteInstance(uint32_t viewId)
{
    int index = -1;
    const CKivDispInstStruct* instance = FindInstance(viewId, &index);
    if (instance == nullptr) {
        return false;
    }
    // Worked out before Delete, since afterwards Unlink may have cleared the current id and the
    // instance pointer can no longer be relied on.
    const bool wasCurrent = viewId == m_currentId || instance == m_currentItem;
    if (!Delete(index)) {
        return false;
    }
    if (wasCurrent) {
        ForgetCurrent();
    }
    return true;
}

// Unlike RemoveInstanceProp, this gives a plain yes or no and does not refresh the position when
// coordinates are removed.
bool CKivDispInstList::RemoveProp(uint32_t viewId, uint32_t propId)
{
    CKivDispInstStruct* instance = Instance(viewId);
    return instance != nullptr && instance->RemoveProp(propId) != KIV_PROP_FAILED;
}

// Compares what the views show, not what they store. With a common value of 1, a view that stores
// 1 itself and a view whose list lacks the property come out alike. A view without an instance or
// without a property list gives false, even when compared with itself.
bool CKivDispInstList::IsSameDisplay(uint32_t viewA, uint32_t viewB)
{
    const CKivDispInstStruct* a = Instance(viewA);
    const CKivDispInstStruct* b = Instance(viewB);
    if (a == nullptr || b == nullptr || a->GetProps() == nullptr || b->GetProps() == nullptr) {
        return false;
    }
    // False when memory runs out on the way: the views are then not known to be alike.
    auto effective = [this](CKivPropList& own, CKivPropList& list) {
        if ((list = m_commonProps) == nullptr) {
            return false;
        }
        // The own properties are laid over a copy of the common ones, in that order, so that they
        // win just as they do in ReadForView.
        for (int i = 0; i < own.GetCount(); ++i) {
            const CKivPropStruct* prop = own.GetAt(i);
            if (prop != nullptr && list.SetProp(*prop) == KIV_PROP_FAILED) {
                return false;
            }
        }
        return true;
    };
    CKivPropList effectiveA;
    CKivPropList effectiveB;
    return effective(*a->GetProps(), effectiveA) && effective(*b->GetProps(), effectiveB) && effectiveA == effectiveB;
}

bool CKivDispInstList::ToApi(KivDisplayInstanceList* list)
{
    if (list == nullptr) {
        return false;
    }
    *list = KivDisplayInstanceList{};
    if (!m_commonProps.ToApi(&list->commonProps)) {
        return false;
    }
    void* array = BuildApiArray();
    // A null array is an error only when there are items; an empty list rightly gives no array and
    // a count of 0.
    if (array == nullptr && m_count > 0) {
        return false;
    }
    list->numItems = static_cast<uint32_t>(m_count);
    list->dInstanceList = static_cast<KivDisplayInstance*>(array);
    return true;
}

// ---- text form ----

const char* CKivDispInstList::GetDefinitionText()
{
    // Each value ends with a line break, which is what separates it from the next key when the
    // text is read back. The common properties are not part of the text, and the result is
    // replaced by the next call.
    m_text.Empty();
    for (const CKivListItem* node = m_head; node != nullptr; node = node->GetNext()) {
        if (auto* instance = static_cast<CKivDispInstStruct*>(node->GetItem())) {
            m_text += instance->GetEncodedText();
            m_text += '\n';
        }
    }
    return m_text.CStr();
}

namespace {

// The next line without its line break; broken tells whether a line break ended it.
std::string_view TakeLine(CKivTextCursor& cursor, bool& broken)
{
    const size_t start = cursor.GetOffset();
    std::string_view line = cursor.ReadLine();
    // Worked out before the carriage return is cut off; otherwise a last line ending in "\r"
    // without a line feed would seem to have had a line break.
    broken = cursor.GetOffset() - start > line.size();
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

bool EndsWithContinuation(std::string_view line)
{
    return !line.empty() && line.back() == '&';
}

// Joins a value continued over lines that end with "&": the key, then each line's text after
// its key. False when a continuation line does not carry the key.
bool JoinValue(CKivTextCursor& cursor, std::string& value)
{
    bool broken = false;
    std::string_view line = TakeLine(cursor, broken);
    // A value on one line is passed on whole, key included; ReadEncodedText checks the key in that
    // case.
    if (!EndsWithContinuation(line)) {
        value = line;
        return true;
    }
    // The key is put in once, and each line, the first included, then adds only what follows its
    // own key. The 700-character value comes back as 20 + 304 + 304 + 72.
    value = KIV_DISPLAY_INSTANCE_KEY;
    for (;;) {
        if (line.substr(0, kKeyLength) != kKey) {
            return cursor.Fail();
        }
        const bool continues = EndsWithContinuation(line);
        // The line is known to start with the key, so the length cannot go below zero; the "&" is
        // left out because it belongs to the line splitting and not to the value.
        value.append(line, kKeyLength, line.size() - kKeyLength - (continues ? 1 : 0));
        // A closing "&" with no line break after it also ends the value, because there is no
        // further line to take.
        if (!continues || !broken) {
            return true;
        }
        line = TakeLine(cursor, broken);
    }
}

} // namespace

// Without append the list is emptied first, even if the cursor then turns out to be null. A null
// text counts as nothing to read and succeeds; only a null cursor fails. The overload below always
// adds to what is there.
bool CKivDispInstList::ReadDefinition(char** cursor, CKivStatusList& status, bool append)
{
    if (!append) {
        Reset();
    }
    if (cursor == nullptr) {
        return false;
    }
    if (*cursor == nullptr) {
        return true;
    }
    return KivReadAt<KivCursorEnd::kWhereStopped>(
        cursor, [&](CKivTextCursor& text) { return ReadDefinition(text, status); });
}

bool CKivDispInstList::ReadDefinition(CKivTextCursor& cursor, CKivStatusList& status)
{
    // Stops with success at the first line that does not start with the key, so having no
    // instances at all is fine and the text after them is left to the caller.
    while (cursor.StartsWith(kKey)) {
        // Each value is read from its own joined text; the cursor moves past its lines only
        // when it reads.
        CKivTextCursor lines = cursor;
        std::string value;
        bool read = JoinValue(lines, value);
        if (read) {
            // Reads straight from the bytes of value, so value must stay unchanged and alive until
            // the instance has been parsed.
            CKivTextCursor joined(value.c_str(), value.size());
            auto instance = KivMakeUnique<CKivDispInstStruct>();
            // Repeated view ids are not refused here, unlike in AddInstance; lookups then find the
            // first one read. Adopt is reached only for an instance that parsed completely.
            read = instance != nullptr && instance->ReadEncodedText(joined) && Adopt(instance.release());
        }
        if (!read) {
            status.AddStatus(KIV_DEF_BAD_DISPLAY_INSTANCE, 2);
            // The cursor still stands at the start of the value that failed, while the instances
            // read before it stay in the list.
            return cursor.Fail(KIV_DEF_BAD_DISPLAY_INSTANCE);
        }
        cursor = lines;
    }
    return true;
}
