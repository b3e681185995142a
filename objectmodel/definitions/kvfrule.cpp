/*
 * Implements the display record and the workflow rules that are edited in memory: a common rule
 * base and the active link built on it. Setters check or normalise what they store, and a refused
 * value leaves the previous one in place. The active link's form list is a raw API structure, so
 * copying, assignment and destruction all go through SetFormList and FreeForms to keep one owner
 * per list. Execute-on tests read the mask held in the base through a fixed condition table, then
 * compare field ids held in the active link.
 */
#include "objectmodel/definitions/kvfrule.h"

#include <cstring>
#include <new>

#include "objectmodel/core/kvfmemory.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/gnassert.h"

namespace {

constexpr char kSource[] = "kvfrule";
constexpr int kLineOrder = 100;
constexpr int kLineReset = 235;
constexpr int kLineCachedText = 696;

// Which stored field id a condition is compared with once its mask bit is found set; kNone means
// the mask alone decides.
enum class FieldTest { kNone, kFocus, kControl };

struct CCondition
{
    uint32_t bit;
    FieldTest field;
};

// Condition number -> the execute-on bit it tests and the field it is bound to.
constexpr CCondition kConditions[CKivActiveLink::kLastCondition + 1] = {
    {1, FieldTest::kFocus},   {0, FieldTest::kControl}, {7, FieldTest::kFocus},   {2, FieldTest::kNone},
    {12, FieldTest::kNone},   {14, FieldTest::kNone},   {15, FieldTest::kNone},   {9, FieldTest::kNone},
    {3, FieldTest::kNone},    {11, FieldTest::kNone},   {8, FieldTest::kFocus},   {13, FieldTest::kFocus},
    {10, FieldTest::kNone},   {4, FieldTest::kNone},    {16, FieldTest::kNone},   {17, FieldTest::kNone},
    {18, FieldTest::kNone},   {19, FieldTest::kNone},   {20, FieldTest::kNone},   {21, FieldTest::kFocus},
    {25, FieldTest::kFocus},  {26, FieldTest::kFocus},  {24, FieldTest::kFocus},  {23, FieldTest::kFocus},
    {22, FieldTest::kFocus},
};

} // namespace

CKivDisplayStruct::CKivDisplayStruct()
    : CKivListItemStruct(sizeof(KivFieldDisplayStruct))
{
    // Clears the whole record, padding included, since CopyTo hands it out byte for byte. The kind
    // starts at 0, a value SetKind itself refuses.
    std::memset(&m_record, 0, sizeof m_record);
}

CKivDisplayStruct::CKivDisplayStruct(const CKivDisplayStruct& other)
    : CKivListItemStruct(other)
    , m_record(other.m_record)
{
}

CKivDisplayStruct& CKivDisplayStruct::operator=(const CKivDisplayStruct& other)
{
    m_record = other.m_record;
    return *this;
}

CKivDisplayStruct::~CKivDisplayStruct() = default;

namespace {

// The field is taken by reference to the array so that sizeof gives its full size; a pointer
// parameter would break both the clearing and the length check.
void SetDisplayName(KivNameType& field, const char* text)
{
    // Clearing first makes a null text an empty name, and supplies the terminator that the copy
    // below leaves out.
    std::memset(field, 0, sizeof field);
    if (text == nullptr) {
        return;
    }
    if (std::strlen(text) >= sizeof field) {
        CGN_REPORT(kSource);
    }
    CKivNameType name(text);
    // Copies from the name object, not from the raw text, so an overlong text arrives already cut
    // to fit.
    std::memcpy(field, name.GetName(), std::strlen(name.GetName()));
}

} // namespace

void CKivDisplayStruct::SetFirstName(const char* text)
{
    SetDisplayName(m_record.firstName, text);
}

void CKivDisplayStruct::SetSecondName(const char* text)
{
    SetDisplayName(m_record.secondName, text);
}

bool CKivDisplayStruct::SetKind(uint32_t kind)
{
    if (kind != 1 && kind != 2) {
        CGN_REPORT(kSource);
        return false;
    }
    m_record.kind = kind;
    return true;
}

bool CKivDisplayStruct::SetPlacement(uint32_t placement)
{
    // The value is unsigned, so a negative argument wraps to a large number and is refused too.
    if (placement > 6) {
        CGN_REPORT(kSource);
        return false;
    }
    m_record.placement = placement;
    return true;
}

// Copies the source argument, not this object; null gives a fresh cleared item. The cast is
// unchecked, so the source must really be a CKivDisplayStruct.
CKivListItemStruct* CKivDisplayStruct::Clone(const CKivListItemStruct* source) const
{
    if (source == nullptr) {
        return KivNew<CKivDisplayStruct>();
    }
    return KivNew<CKivDisplayStruct>(static_cast<const CKivDisplayStruct&>(*source));
}

// The target must have room for a whole KivFieldDisplayStruct.
bool CKivDisplayStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    std::memcpy(target, &m_record, sizeof m_record);
    return true;
}

CKivRuleBasedObject::CKivRuleBasedObject(const char* name)
    : CKivNamedObject(name)
    , m_order(0)
    , m_executeMask(0)
    , m_enabled(0)
{
}

CKivRuleBasedObject::CKivRuleBasedObject(const CKivRuleBasedObject& other)
    : CKivNamedObject(other)
    , m_order(other.m_order)
    , m_executeMask(other.m_executeMask)
    , m_enabled(other.m_enabled)
    , m_qualifier(other.m_qualifier)
    , m_actions(other.m_actions)
    , m_elseActions(other.m_elseActions)
    , m_formName(other.m_formName)
{
}

CKivRuleBasedObject& CKivRuleBasedObject::operator=(const CKivRuleBasedObject& other)
{
    if (this != &other) {
        CKivNamedObject::operator=(other);
        m_order = other.m_order;
        m_executeMask = other.m_executeMask;
        m_enabled = other.m_enabled;
        m_qualifier = other.m_qualifier;
        m_actions = other.m_actions;
        m_elseActions = other.m_elseActions;
        m_formName = other.m_formName;
    }
    return *this;
}

CKivRuleBasedObject::~CKivRuleBasedObject()
{
    m_actions.Free(true);
    m_elseActions.Free(true);
}

bool CKivRuleBasedObject::SetOrder(uint32_t order)
{
    // The limit itself is accepted: 1000 is stored, 1001 is refused.
    if (order > kMaxOrder) {
        CGN_REPORT_AT(kSource, kLineOrder);
        return false;
    }
    m_order = order;
    return true;
}

bool CKivRuleBasedObject::SetExecuteMaskBits(uint32_t bits, bool on)
{
    // The argument is a mask, not a bit number. With a mask of 0x5, switching 0x2 on gives 0x7,
    // and switching 0x4 off gives 0x1.
    m_executeMask = on ? (m_executeMask | bits) : (m_executeMask & ~bits);
    return true;
}

CKivActiveLink::CKivActiveLink(const char* name)
    : CKivRuleBasedObject(name)
    , m_definitionTimestamp(0)
    , m_forms{0, nullptr}
    , m_formsChanged(false)
    , m_propsSet(false)
    , m_definitionVersion(0)
    , m_focusField(0)
    , m_controlField(0)
    , m_interval(0)
    , m_errorHandlerOption(0)
{
}

CKivActiveLink::CKivActiveLink(const CKivActiveLink& other)
    : CKivRuleBasedObject(other)
    , m_forms{0, nullptr}
{
    CopyMembers(other);
}

CKivActiveLink& CKivActiveLink::operator=(const CKivActiveLink& other)
{
    if (this != &other) {
        CKivRuleBasedObject::operator=(other);
        CopyMembers(other);
    }
    return *this;
}

CKivActiveLink::~CKivActiveLink()
{
    FreeForms();
}

void CKivActiveLink::CopyMembers(const CKivActiveLink& other)
{
    m_definitionTimestamp = other.m_definitionTimestamp;
    m_props = other.m_props;
    m_propsSet = other.m_propsSet;
    m_definitionVersion = other.m_definitionVersion;
    m_groups = other.m_groups;
    m_focusField = other.m_focusField;
    m_controlField = other.m_controlField;
    m_interval = other.m_interval;
    m_errorHandlerOption = other.m_errorHandlerOption;
    m_errorHandlerName = other.m_errorHandlerName;
    // The cached text is not copied; GetCachedText creates it again on demand.
    m_textCache.reset();
    // A failed copy leaves the old list in place, so it is released here rather than kept beside
    // the other link's members.
    if (!SetFormList(other.m_forms)) {
        FreeForms();
    }
    // Must come after SetFormList, which sets the flag to true; the copy has to carry the other
    // link's state instead.
    m_formsChanged = other.m_formsChanged;
}

void CKivActiveLink::FreeForms()
{
    ClientApiFreeWorkflowConnect(&m_forms, false);
}

bool CKivActiveLink::Reset()
{
    CGN_REPORT_AT(kSource, kLineReset);
    return true;
}

// Builds the complete new list before touching the old one, so running out of memory leaves the
// link as it was. A null source list is stored as null, while a list object without names becomes
// an empty list object.
bool CKivActiveLink::SetFormList(const KivWorkflowConnect& forms)
{
    KivNameList* list = nullptr;
    if (forms.formList != nullptr) {
        list = KivHeapNew<KivNameList>();
        if (list == nullptr) {
            return false;
        }
        const uint32_t count = forms.formList->nameList != nullptr ? forms.formList->numItems : 0;
        if (count > 0) {
            list->nameList = KivHeapNewArray<KivNameType>(count);
            if (list->nameList == nullptr) {
                // The new list is not yet reachable from m_forms, so nothing else would release
                // it.
                KivApiRelease(list);
                return false;
            }
            list->numItems = count;
            for (uint32_t i = 0; i < count; ++i) {
                std::strncpy(list->nameList[i], forms.formList->nameList[i], KIV_NAME_SIZE - 1);
            }
        }
    }
    FreeForms();
    m_forms.type = forms.type;
    m_forms.formList = list;
    m_formsChanged = true;
    return true;
}

int CKivActiveLink::GetFormCount() const
{
    // A list object without a name array counts as 0, whatever its item count says.
    return m_forms.formList != nullptr && m_forms.formList->nameList != nullptr
        ? static_cast<int>(m_forms.formList->numItems)
        : 0;
}

const KivNameType* CKivActiveLink::GetFormNames() const
{
    return m_forms.formList != nullptr ? m_forms.formList->nameList : nullptr;
}

void CKivActiveLink::SetProperties(const CKivPropList& props)
{
    m_props = props;
    m_propsSet = true;
}

void CKivActiveLink::SetErrorHandler(uint32_t option, const char* name)
{
    // Any nonzero option is stored as 1, so 7 becomes 1. The name is stored even when the option
    // is 0.
    m_errorHandlerOption = option != 0 ? 1 : 0;
    m_errorHandlerName.SetName(name);
}

// The returned reference points into this link: it ends when the link is destroyed or assigned to,
// and each call empties the same string.
const CGNString& CKivActiveLink::GetCachedText()
{
    if (m_textCache == nullptr) {
        m_textCache = std::make_unique<CGNString>();
    }
    m_textCache->Empty();
    CGN_REPORT_AT(kSource, kLineCachedText);
    return *m_textCache;
}

bool CKivActiveLink::TestExecuteCondition(unsigned condition) const
{
    if (condition > static_cast<unsigned>(kLastCondition)) {
        return false;
    }
    // The highest bit in the table is 26, so the shift stays within 32 bits.
    return (m_executeMask & (1u << kConditions[condition].bit)) != 0;
}

bool CKivActiveLink::TestExecuteConditionForField(int condition, unsigned fieldId) const
{
    // The signed argument is checked before it indexes the table, which rejects negative numbers
    // as well.
    if (condition < 0 || condition > kLastCondition) {
        return false;
    }
    const CCondition& test = kConditions[condition];
    if (!TestExecuteCondition(static_cast<unsigned>(condition))) {
        return false;
    }
    // With control field 8 and mask bit 0 set, condition 1 holds for field 8 but not for 9.
    // Condition 3 needs only bit 2 and ignores the field id. An unset field id is 0 and therefore
    // matches a fieldId of 0.
    switch (test.field) {
    case FieldTest::kFocus: return fieldId == m_focusField;
    case FieldTest::kControl: return fieldId == m_controlField;
    default: return true;
    }
}
