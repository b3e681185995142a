/*
 * Keeps an application's properties in its container's reference list, where an item is found by
 * its numeric type code, and gives typed access to them. A single attribute is one item, while
 * forms, entries, containers and the form image are runs of neighbouring items that start with a
 * marker, so reading them depends on item order. Their setters delete the old run and append a new
 * one at the end. The permission lists are decoded from one text attribute on first access,
 * changed in memory, and go back into the text when EncodePermissionLists runs. A code table maps
 * a slot and column to an attribute, and two flag arrays record which byte columns are already
 * known.
 */
#include "objectmodel/objects/kivapplication.h"

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <string_view>

#include "objectmodel/core/kvfcursor.h"
#include "platform/ncmn/gnassert.h"
#include "platform/ncmn/gnnumber.h"

namespace {

const char* const kSource = "kvfapp";
// Report lines of the slot getters by column: text getters, then the plain byte getters.
constexpr int kTextReportLines[CKivApplication::kSlotColumns] = {0, 1406, 1340, 0, 1641, 1373};
constexpr int kByteReportLines[CKivApplication::kSlotColumns] = {1480, 0, 0, 1676, 0, 0};

// Rows are slots and columns are the values of a slot. The codes do not rise with the column (slot
// 0 has 32776 in column 0 and 32775 in column 2), so they have to be looked up here and cannot be
// computed.
constexpr uint32_t kSlotCodes[CKivApplication::kSlotCount][CKivApplication::kSlotColumns] = {
    {32776, 32782, 32775, 32781, 32780, 32823},
    {32805, 32803, 32804, 32807, 32806, 32824},
    {32810, 32808, 32809, 32812, 32811, 32825},
    {32815, 32813, 32814, 32817, 32816, 32826},
    {32820, 32818, 32819, 32822, 32821, 32827},
};

bool IsText(const CKivValueStruct& value)
{
    return value.GetDataType() == KIV_DATA_TYPE_CHAR;
}

bool IsBytes(const CKivValueStruct& value)
{
    return value.GetDataType() == KIV_DATA_TYPE_BYTES;
}

bool IsInteger(const CKivValueStruct& value)
{
    return value.GetDataType() == KIV_DATA_TYPE_INTEGER;
}

// Columns 0 and 3 hold bytes and the others hold text. An out-of-range column also answers false,
// so the text methods depend on GetSlotCode returning 0 for it.
bool IsByteColumn(int column)
{
    return column == 0 || column == 3;
}

// The reference at index when it has the type; null otherwise.
const CKivReferenceItem* ItemOfType(const CKivReferenceList& references, int index, uint32_t type)
{
    // Callers pass i + 1 to i + 3 without comparing them with the list's count, so a null item
    // counts as no match here.
    const CKivReferenceItem* item = references.GetAt(index);
    return item != nullptr && item->GetType() == type ? item : nullptr;
}

// Removes the reference at index when it has the type; true when it did.
bool RemoveIfType(CKivReferenceList& references, int index, uint32_t type)
{
    if (ItemOfType(references, index, type) == nullptr) {
        return false;
    }
    // Later items move down by one, so after a removal the same index names the item that
    // followed.
    references.DeleteAt(index);
    return true;
}

void AppendObject(CKivReferenceList& references, uint32_t type, const char* name)
{
    // Items that carry an object name are appended with 0 as the second argument, items that carry
    // a value with 1.
    if (CKivReferenceItem* item = references.AppendNew(type, 0)) {
        item->SetObjectName(name);
    }
}

void AppendText(CKivReferenceList& references, uint32_t type, const char* text)
{
    if (CKivReferenceItem* item = references.AppendNew(type, 1)) {
        item->GetValue().SetCharValue(text, true);
    }
}

const char* TextAt(const CGNStringList& list, int index)
{
    // The lists given to SetFormEntries may differ in length; a missing entry reads as an empty
    // text instead of a null pointer.
    const CGNString* text = list.GetItem(index);
    return text != nullptr ? text->CStr() : "";
}

// The text up to the next separator (passed) or to the end, as a cursor of its own.
CKivTextCursor ReadUpTo(CKivTextCursor& cursor, char separator)
{
    const std::string_view rest = cursor.GetRest();
    // Without a separator find gives npos, which min cuts down to the length of the rest. For
    // "12/5/" and '/' the length is 2: the field is "12" and, once the separator is passed, "5/"
    // remains.
    const std::size_t length = std::min(rest.find(separator), rest.size());
    const std::string_view field = cursor.ReadBytes(length);
    cursor.Skip(separator);
    return CKivTextCursor(field.data(), field.size());
}

// A "/"-ended field of the permission text that holds a decimal number and nothing else; false
// for any other field, which is passed all the same.
bool ReadNumberField(CKivTextCursor& part, uint32_t& out)
{
    // The field is cut off before it is checked, so part moves on even when the number turns out
    // to be bad and the caller can go on with the next field.
    CKivTextCursor field = ReadUpTo(part, '/');
    if (field.AtEnd()) {
        return false;
    }
    bool overflow = false;
    out = field.ReadUInt32(&overflow);
    // Something left after the digits, as in "12x", or a number too large for 32 bits makes the
    // field invalid. By then out has already been written, so callers must go by the result.
    return field.IsOk() && field.AtEnd() && !overflow;
}

} // namespace

CKivApplication::CKivApplication()
    : m_firstFetched{}
    , m_secondFetched{}
    , m_list3Flag(false)
    , m_decoded(false)
{
    SetType(kKivContainerApplication);
}

CKivApplication::CKivApplication(const CKivApplication& summary, CKivFromSummary)
    : CKivApplication()
{
    // Only the container part is taken over by this assignment. The fetched flags keep the cleared
    // state given by the default constructor.
    CKivContainer::operator=(summary);
    CGNString mainForm;
    CGNString mainFormLabel;
    CGNStringList forms;
    CGNStringList labels;
    GetForms(mainForm, mainFormLabel, forms, labels);
    // Writing back the forms just read puts the groups into one shape at the end of the list: the
    // main form first, then the others, each as marker, form and label, with an empty label where
    // there was none.
    SetForms(mainForm, mainFormLabel, forms, labels);
    // Lists changed and not yet encoded stay with the copy; others are decoded when asked for.
    m_decoded = summary.m_decoded;
    m_list3Flag = summary.m_list3Flag;
    if (m_decoded) {
        m_permissionLists = summary.m_permissionLists;
    }
}

CKivApplication::~CKivApplication() = default;

uint32_t CKivApplication::GetSlotCode(int slot, int column)
{
    // The result 0 means that there is no such slot or column; the slot methods test for it
    // instead of checking the ranges again.
    if (slot < 0 || slot >= kSlotCount || column < 0 || column >= kSlotColumns) {
        return 0;
    }
    return kSlotCodes[slot][column];
}

// Returns the value inside the list's item, or null when no item could be appended. The list owns
// it, so the pointer must not be used after the item is deleted. created tells whether the code
// was absent before the call and is set even if appending then fails, so the pointer has to be
// tested first.
CKivValueStruct* CKivApplication::FindOrAppend(uint32_t code, bool* created)
{
    CKivReferenceList& references = GetReferenceList();
    CKivReferenceItem* item = references.FindType(code);
    if (created != nullptr) {
        *created = item == nullptr;
    }
    if (item == nullptr) {
        item = references.AppendNew(code, 1);
    }
    return item != nullptr ? &item->GetValue() : nullptr;
}

// ---- permission lists ----

void CKivApplication::EnsureDecoded()
{
    // Decoding runs on first use. After that the lists in memory count, edits included, and the
    // text is not read again from here.
    if (!m_decoded) {
        DecodePermissionLists();
        m_decoded = true;
    }
}

CKivPermissionList* CKivApplication::GetAppPermissionList(int index, bool* list3Flag)
{
    if (index < 0 || index >= kPermissionListCount) {
        return nullptr;
    }
    EnsureDecoded();
    // The flag belongs to list 3 alone; for another index the caller's variable is left as it was.
    if (index == 3 && list3Flag != nullptr) {
        *list3Flag = m_list3Flag;
    }
    // The caller may change the list through this pointer. Such changes reach the attribute text
    // only when the lists are encoded.
    return &m_permissionLists[static_cast<std::size_t>(index)];
}

void CKivApplication::SetAppPermissionList(int index, const CKivPermissionList& list, bool list3Flag)
{
    if (index < 0 || index >= kPermissionListCount) {
        return;
    }
    // Decoding must come before the assignment: a first decoding later on would empty all lists,
    // the new one included, and fill them from the old text.
    EnsureDecoded();
    if (index == 3) {
        m_list3Flag = list3Flag;
    }
    m_permissionLists[static_cast<std::size_t>(index)] = list;
}

void CKivApplication::EncodePermissionLists()
{
    // Each list becomes its index, for list 3 the flag, then its pairs, every number ended by "/"
    // and the list by ";". List 0 with group 7 and permission 2 gives "0/7/2/;", and an empty list
    // 3 with the flag set gives "3/1/;". The lists are written as they stand in memory, without
    // decoding first, so a call that decodes them must come before this one.
    CGNString text;
    for (int i = 0; i < kPermissionListCount; ++i) {
        text.AppendFormat("%i/", i);
        if (i == 3) {
            text.AppendFormat("%i/", m_list3Flag ? 1 : 0);
        }
        CKivPermissionList& list = m_permissionLists[static_cast<std::size_t>(i)];
        for (int e = 0; e < list.GetCount(); ++e) {
            const CKivPermissionStruct& entry = *list.GetAt(e);
            text.AppendFormat("%i/%i/", static_cast<int32_t>(entry.GetGroupId()),
                static_cast<int32_t>(entry.GetPermission()));
        }
        text += ";";
    }
    if (CKivValueStruct* value = FindOrAppend(kKivAppPermissionText)) {
        value->SetCharValue(text.CStr(), true);
    }
}

void CKivApplication::DecodePermissionLists()
{
    // Emptying comes before the lookup, so an absent attribute or one that is not text leaves
    // every list empty, and a repeated decoding does not add the entries twice. m_list3Flag
    // changes only when a part for list 3 is read.
    for (CKivPermissionList& list : m_permissionLists) {
        list.Free(true);
    }
    const CKivReferenceItem* attribute = GetReferenceList().FindType(kKivAppPermissionText);
    if (attribute == nullptr || !IsText(attribute->GetValue())) {
        return;
    }
    const CGNString& text = attribute->GetValue().GetTextRef();
    CKivTextCursor cursor(text.CStr(), static_cast<std::size_t>(text.GetLength()));
    while (!cursor.AtEnd()) {
        // One list a part: its index, for list 3 the flag, then group and permission pairs.
        CKivTextCursor part = ReadUpTo(cursor, ';');
        uint32_t index = 0;
        // The text comes from the server: a part that names no list is passed over.
        if (!ReadNumberField(part, index) || index >= kPermissionListCount) {
            continue;
        }
        if (index == 3) {
            uint32_t flag = 0;
            // An unreadable flag counts as false, but its field is used up all the same, so the
            // pairs start at the right place: "3/1/7/2/" gives a true flag and the pair 7 and 2.
            m_list3Flag = ReadNumberField(part, flag) && flag != 0;
        }
        // A field without its pair is passed over.
        while (!part.AtEnd()) {
            uint32_t group = 0;
            uint32_t permission = 0;
            // The outcome is kept rather than acted on at once, because the permission field has
            // to be read too. Otherwise the following pairs would shift by one field: in
            // "x/2/7/1/" only the first pair is lost and 7 and 1 are still added.
            const bool groupRead = ReadNumberField(part, group);
            if (part.AtEnd()) {
                break;
            }
            if (ReadNumberField(part, permission) && groupRead
                && !m_permissionLists[index].Add(CKivPermissionStruct(KivPermissionStruct{group, permission}))) {
                // An entry that cannot be added is reported, and decoding goes on with the next
                // pair.
                CGN_REPORT(kSource);
            }
        }
    }
}

// ---- single attributes ----

bool CKivApplication::GetAttributeBytes(uint32_t code, CKivByteList& out) const
{
    const CKivReferenceItem* item = GetReferenceList().FindType(code);
    // An absent attribute and one of another type both answer false and leave out unchanged.
    if (item == nullptr || !IsBytes(item->GetValue())) {
        return false;
    }
    item->GetValue().GetByteList(out);
    return true;
}

void CKivApplication::SetAttributeBytes(uint32_t code, const CKivByteList& bytes)
{
    if (CKivValueStruct* value = FindOrAppend(code)) {
        value->SetByteListValue(bytes);
    }
    if (code == kKivAppImageBytes) {
        // The image's bytes replace the form image group.
        CKivReferenceList& references = GetReferenceList();
        const int index = references.IndexOfType(kKivAppFormImage);
        if (index >= 0) {
            // Once the marker is deleted, its form item, if there is one, stands at the same
            // index. The type check keeps an unrelated item that happens to follow.
            references.DeleteAt(index);
            RemoveIfType(references, index, kKivRefForm);
        }
    }
}

bool CKivApplication::GetAttributeFlag(uint32_t code, bool& out) const
{
    // Unlike the byte getter, this one always sets out: false when the attribute is missing or not
    // an integer.
    out = false;
    const CKivReferenceItem* item = GetReferenceList().FindType(code);
    if (item == nullptr || !IsInteger(item->GetValue())) {
        return false;
    }
    out = item->GetValue().GetIntValue() != 0;
    return true;
}

void CKivApplication::SetAttributeFlag(uint32_t code, bool flag)
{
    if (CKivValueStruct* value = FindOrAppend(code)) {
        value->SetIntegerValue(flag ? 1 : 0);
    }
}

bool CKivApplication::GetInverseFlag() const
{
    const CKivReferenceItem* item = GetReferenceList().FindType(kKivAppInverseFlag);
    // A missing attribute, or one that holds no integer value, answers true, the same as a stored
    // 0.
    if (item == nullptr || item->GetDataType() != 1 || !IsInteger(item->GetValue())) {
        return true;
    }
    return item->GetValue().GetIntValue() == 0;
}

void CKivApplication::SetInverseFlag(bool flag)
{
    if (CKivValueStruct* value = FindOrAppend(kKivAppInverseFlag)) {
        // The stored number is the opposite of the flag: true is written as 0 and false as 1.
        // GetInverseFlag turns it round again.
        value->SetIntegerValue(flag ? 0 : 1);
    }
}

bool CKivApplication::GetAttributeText(uint32_t code, CGNString& out) const
{
    const CKivReferenceItem* item = GetReferenceList().FindType(code);
    if (item == nullptr) {
        return false;
    }
    out = item->GetValue().GetTextRef();
    return true;
}

void CKivApplication::SetAttributeText(uint32_t code, const char* text)
{
    // The item is replaced by a new one at the end of the list, whereas setters that use
    // FindOrAppend keep the place of an existing item.
    RemoveAttribute(code);
    AppendText(GetReferenceList(), code, text);
}

int32_t CKivApplication::GetAttributeNumber()
{
    // Reading can change the list: a missing number is added with the value 1, which is why this
    // getter is not const. A number that is already there, 0 included, is returned as it is.
    bool created = false;
    CKivValueStruct* value = FindOrAppend(kKivAppNumber, &created);
    if (value == nullptr) {
        return 1;
    }
    if (created) {
        value->SetIntegerValue(1);
    }
    return value->GetIntValue();
}

void CKivApplication::SetAttributeNumber(int32_t number)
{
    if (CKivValueStruct* value = FindOrAppend(kKivAppNumber)) {
        value->SetIntegerValue(number);
    }
}

void CKivApplication::RemoveAttribute(uint32_t code)
{
    GetReferenceList().DeleteType(code);
}

// ---- reference groups ----

void CKivApplication::GetForms(CGNString& mainForm, CGNString& mainFormLabel, CGNStringList& formNames,
    CGNStringList& labels) const
{
    // The outputs are emptied first, so the early return below leaves no old content in them.
    mainForm.Empty();
    mainFormLabel.Empty();
    formNames.Free();
    labels.Free();
    const CKivReferenceList& references = GetReferenceList();
    const CKivReferenceItem* first = references.FindType(kKivAppFormMarker);
    // Only the first form marker is tested. When it holds a text itself, nothing is returned, not
    // even the main form.
    if (first != nullptr && IsText(first->GetValue())) {
        return;
    }
    for (int i = 0; i < references.GetCount(); ++i) {
        const uint32_t type = references.GetAt(i)->GetType();
        // A group is three items in a row: marker, form and an optional label. A marker without a
        // form right behind it is passed over, and of several main form markers the last one with
        // a form wins.
        const CKivReferenceItem* form = ItemOfType(references, i + 1, kKivRefForm);
        if ((type != kKivAppMainFormMarker && type != kKivAppFormMarker) || form == nullptr) {
            continue;
        }
        const CKivReferenceItem* label = ItemOfType(references, i + 2, kKivAppFormLabel);
        const bool hasLabel = label != nullptr && IsText(label->GetValue());
        if (type == kKivAppMainFormMarker) {
            mainForm = form->GetObjectName();
            if (hasLabel) {
                mainFormLabel = label->GetValue().GetTextRef();
            }
        } else {
            formNames.AddItem(form->GetObjectName());
            // A form without a label still adds an empty text, so that both lists keep the same
            // index for the same form.
            labels.AddItem(hasLabel ? label->GetValue().GetTextRef().CStr() : "");
        }
    }
}

void CKivApplication::SetForms(const CGNString& mainForm, const CGNString& mainFormLabel,
    const CGNStringList& formNames, const CGNStringList& labels)
{
    CKivReferenceList& references = GetReferenceList();
    // The index advances only past items that stay; after a deletion the next item has moved to i
    // and must be looked at too.
    for (int i = 0; i < references.GetCount();) {
        const uint32_t type = references.GetAt(i)->GetType();
        if (type != kKivAppMainFormMarker && type != kKivAppFormMarker) {
            ++i;
            continue;
        }
        if (ItemOfType(references, i + 1, kKivRefForm) != nullptr) {
            // The group is deleted from back to front, label at i + 2, form at i + 1, then the
            // marker at i, so that no deletion shifts an item still to be removed. A label is
            // removed only when the form stands between it and the marker.
            RemoveIfType(references, i + 2, kKivAppFormLabel);
            references.DeleteAt(i + 1);
        }
        references.DeleteAt(i);
    }
    // An empty main form name writes no group at all, so passing one removes the main form.
    if (!mainForm.IsEmpty()) {
        references.AppendNew(kKivAppMainFormMarker, 1);
        AppendObject(references, kKivRefForm, mainForm.CStr());
        AppendText(references, kKivAppFormLabel, mainFormLabel.CStr());
    }
    for (int i = 0; i < formNames.GetCount(); ++i) {
        references.AppendNew(kKivAppFormMarker, 1);
        AppendObject(references, kKivRefForm, formNames.GetItem(i)->CStr());
        // The names decide how many groups are written; the list of labels may be shorter.
        const CGNString* label = labels.GetItem(i);
        AppendText(references, kKivAppFormLabel, label != nullptr ? label->CStr() : nullptr);
    }
}

void CKivApplication::GetFormEntries(CGNStringList& formNames, CGNStringList& firstTexts,
    CGNStringList& secondTexts, CGNStringList& numbers) const
{
    formNames.Free();
    firstTexts.Free();
    secondTexts.Free();
    numbers.Free();
    const CKivReferenceList& references = GetReferenceList();
    for (int i = references.IndexOfType(kKivAppEntryText1); i >= 0;
         i = references.IndexOfType(kKivAppEntryText1, i + 1)) {
        // An entry is four items in a fixed order: first text, second text, number and form. An
        // item not found at its offset adds nothing to its list, so the four lists share their
        // indexes only when the groups are complete, as SetFormEntries writes them.
        firstTexts.AddItem(references.GetAt(i)->GetValue().GetTextRef().CStr());
        if (const CKivReferenceItem* second = ItemOfType(references, i + 1, kKivAppEntryText2)) {
            secondTexts.AddItem(second->GetValue().GetTextRef().CStr());
        }
        if (const CKivReferenceItem* number = ItemOfType(references, i + 2, kKivAppEntryNumber)) {
            CGNString text;
            text.AppendFormat("%ld", static_cast<long>(number->GetValue().GetIntValue()));
            numbers.AddItem(text.CStr());
        }
        if (const CKivReferenceItem* form = ItemOfType(references, i + 3, kKivRefForm)) {
            formNames.AddItem(form->GetObjectName());
        }
    }
}

void CKivApplication::SetFormEntries(const CGNStringList& formNames, const CGNStringList& firstTexts,
    const CGNStringList& secondTexts, const CGNStringList& numbers)
{
    CKivReferenceList& references = GetReferenceList();
    for (int i = references.IndexOfType(kKivAppEntryText1); i >= 0; i = references.IndexOfType(kKivAppEntryText1, i)) {
        // Each removal brings the next member of the group to i + 1, so the same index serves
        // three times. The first text goes last, and the search resumes at i because the following
        // item has moved there.
        RemoveIfType(references, i + 1, kKivAppEntryText2);
        RemoveIfType(references, i + 1, kKivAppEntryNumber);
        RemoveIfType(references, i + 1, kKivRefForm);
        references.DeleteAt(i);
    }
    for (int i = 0; i < formNames.GetCount(); ++i) {
        AppendText(references, kKivAppEntryText1, TextAt(firstTexts, i));
        AppendText(references, kKivAppEntryText2, TextAt(secondTexts, i));
        if (CKivReferenceItem* number = references.AppendNew(kKivAppEntryNumber, 1)) {
            number->GetValue().SetIntegerValue(OSAtoi32(TextAt(numbers, i)));
        }
        AppendObject(references, kKivRefForm, formNames.GetItem(i)->CStr());
    }
}

void CKivApplication::GetContainerNames(CGNStringList& names) const
{
    names.Free();
    const CKivReferenceList& references = GetReferenceList();
    for (int i = references.IndexOfType(kKivAppContainerMarker); i >= 0;
         i = references.IndexOfType(kKivAppContainerMarker, i + 1)) {
        // A marker with no container item right behind it gives no name.
        if (const CKivReferenceItem* container = ItemOfType(references, i + 1, kKivRefContainer)) {
            names.AddItem(container->GetObjectName());
        }
    }
}

void CKivApplication::SetContainerNames(const CGNStringList& names)
{
    CKivReferenceList& references = GetReferenceList();
    for (int i = references.IndexOfType(kKivAppContainerMarker); i >= 0;
         i = references.IndexOfType(kKivAppContainerMarker, i)) {
        // The container goes before its marker, and the search then continues at i, where the next
        // item now stands.
        RemoveIfType(references, i + 1, kKivRefContainer);
        references.DeleteAt(i);
    }
    for (int i = 0; i < names.GetCount(); ++i) {
        references.AppendNew(kKivAppContainerMarker, 1);
        AppendObject(references, kKivRefContainer, names.GetItem(i)->CStr());
    }
}

// ---- named byte lists ----

namespace {

int IndexOfNamedBytes(const CKivReferenceList& references, const char* name)
{
    for (int i = references.IndexOfType(kKivAppNamedBytes); i >= 0;
         i = references.IndexOfType(kKivAppNamedBytes, i + 1)) {
        // Names are compared without regard to case, and a null name looks for an empty
        // description. The first match in list order wins.
        if (references.GetAt(i)->GetDescription().IsEqualNoCase(name != nullptr ? name : "")) {
            return i;
        }
    }
    return -1;
}

} // namespace

void CKivApplication::AddNamedBytes(const char* name, const CKivByteList& bytes)
{
    // No search for an existing name is made. After adding the same name twice, lookups find the
    // earlier item, and removing that one brings the later one into view.
    if (CKivReferenceItem* item = GetReferenceList().AppendNew(kKivAppNamedBytes, 1)) {
        item->SetDescription(name);
        item->GetValue().SetByteListValue(bytes);
    }
}

bool CKivApplication::GetNamedBytes(const char* name, CKivByteList& out) const
{
    // The index is -1 when the name is unknown; the null test below covers that case together with
    // the type check.
    const CKivReferenceItem* item = GetReferenceList().GetAt(IndexOfNamedBytes(GetReferenceList(), name));
    if (item == nullptr || !IsBytes(item->GetValue())) {
        return false;
    }
    item->GetValue().GetByteList(out);
    return true;
}

void CKivApplication::GetByteNames(CGNStringList& names) const
{
    names.Free();
    const CKivReferenceList& references = GetReferenceList();
    for (int i = references.IndexOfType(kKivAppNamedBytes); i >= 0;
         i = references.IndexOfType(kKivAppNamedBytes, i + 1)) {
        names.AddItem(references.GetAt(i)->GetDescription().CStr());
    }
}

bool CKivApplication::RemoveNamedBytes(const char* name)
{
    const int index = IndexOfNamedBytes(GetReferenceList(), name);
    if (index < 0) {
        return false;
    }
    GetReferenceList().DeleteAt(index);
    return true;
}

bool CKivApplication::RenameNamedBytes(const char* oldName, const char* newName)
{
    CKivReferenceItem* item = GetReferenceList().GetAt(IndexOfNamedBytes(GetReferenceList(), oldName));
    if (item == nullptr) {
        return false;
    }
    // Only the description changes; the bytes and the item's place in the list stay. Whether
    // newName is already in use is not checked.
    item->SetDescription(newName);
    return true;
}

// ---- form image ----

bool CKivApplication::GetFormImage(CGNString& out) const
{
    out.Empty();
    const CKivReferenceList& references = GetReferenceList();
    for (int i = references.IndexOfType(kKivAppFormImage); i >= 0;
         i = references.IndexOfType(kKivAppFormImage, i + 1)) {
        // The image can be given in two ways, as a text in the marker itself or as a form item
        // right behind it. A marker with neither is passed over and the search goes on.
        if (IsText(references.GetAt(i)->GetValue())) {
            out = references.GetAt(i)->GetValue().GetTextRef();
            return true;
        }
        if (const CKivReferenceItem* form = ItemOfType(references, i + 1, kKivRefForm)) {
            out = form->GetObjectName();
            return true;
        }
    }
    return false;
}

void CKivApplication::SetFormImage(const char* formName)
{
    CKivReferenceList& references = GetReferenceList();
    const int index = references.IndexOfType(kKivAppFormImage);
    if (index >= 0) {
        // The form at index + 1 is removed while the marker still holds its place; the marker
        // follows.
        RemoveIfType(references, index + 1, kKivRefForm);
        references.DeleteAt(index);
    }
    references.AppendNew(kKivAppFormImage, 1);
    AppendObject(references, kKivRefForm, formName);
    // An image is either a form or bytes, so setting the form drops the bytes, just as setting the
    // bytes in SetAttributeBytes drops the form.
    references.DeleteType(kKivAppImageBytes);
}

void CKivApplication::RemoveImages()
{
    CKivReferenceList& references = GetReferenceList();
    const int index = references.IndexOfType(kKivAppFormImage);
    if (index >= 0) {
        references.DeleteAt(index);
        RemoveIfType(references, index, kKivRefForm);
    }
    references.DeleteType(kKivAppImageBytes);
}

// ---- slots ----

bool* CKivApplication::FetchFlag(int slot, int column)
{
    // Only the two byte columns have a flag, each in an array of its own, so text columns give
    // null.
    if (slot < 0 || slot >= kSlotCount || !IsByteColumn(column)) {
        return nullptr;
    }
    return column == 0 ? &m_firstFetched[static_cast<std::size_t>(slot)]
                       : &m_secondFetched[static_cast<std::size_t>(slot)];
}

bool CKivApplication::IsSlotFetched(int slot, int column) const
{
    if (slot < 0 || slot >= kSlotCount || !IsByteColumn(column)) {
        return false;
    }
    // Bytes that the application holds are known however they came: read, set or fetched.
    const bool flag = column == 0 ? m_firstFetched[static_cast<std::size_t>(slot)]
                                  : m_secondFetched[static_cast<std::size_t>(slot)];
    // If the list holds code 32776, for example, slot 0 column 0 counts as fetched even though its
    // flag was never set.
    return flag || HasAttribute(GetSlotCode(slot, column));
}

void CKivApplication::RemoveSlot(int slot)
{
    if (slot < 0 || slot >= kSlotCount) {
        return;
    }
    // All six values go, and then both flags are set: the slot is now known to be empty. Without
    // the flags IsSlotFetched would answer false, as for bytes that were never asked for.
    for (int column = 0; column < kSlotColumns; ++column) {
        RemoveAttribute(GetSlotCode(slot, column));
    }
    *FetchFlag(slot, 0) = true;
    *FetchFlag(slot, 3) = true;
}

bool CKivApplication::GetSlotText(int slot, int column, CGNString& out) const
{
    const uint32_t code = IsByteColumn(column) ? 0 : GetSlotCode(slot, column);
    const CKivReferenceItem* item = code != 0 ? GetReferenceList().FindType(code) : nullptr;
    if (item == nullptr) {
        return false;
    }
    // An empty text is stored as a null value.
    if (item->GetValue().IsNull()) {
        out.Empty();
        return true;
    }
    if (!IsText(item->GetValue())) {
        // The column is never 0 or 3 here, because those gave code 0 and returned above, so the
        // zero entries of the table are not used.
        CGN_REPORT_AT(kSource, kTextReportLines[column]);
        return false;
    }
    out = item->GetValue().GetTextRef();
    return true;
}

void CKivApplication::SetSlotText(int slot, int column, const char* text)
{
    const uint32_t code = IsByteColumn(column) ? 0 : GetSlotCode(slot, column);
    if (code == 0) {
        return;
    }
    if (CKivValueStruct* value = FindOrAppend(code)) {
        value->SetCharValue(text, true);
    }
}

bool CKivApplication::CopySlotBytes(const CKivReferenceItem* item, int reportLine, CKivByteList& out)
{
    // An absent value is an ordinary answer and is not reported; only a value of the wrong type
    // is.
    if (item == nullptr) {
        return false;
    }
    if (!IsBytes(item->GetValue())) {
        CGN_REPORT_AT(kSource, reportLine);
        return false;
    }
    item->GetValue().GetByteList(out);
    return true;
}

bool CKivApplication::GetSlotBytes(int slot, int column, CKivByteList& out) const
{
    const uint32_t code = IsByteColumn(column) ? GetSlotCode(slot, column) : 0;
    if (code == 0) {
        return false;
    }
    return CopySlotBytes(GetReferenceList().FindType(code), kByteReportLines[column], out);
}

void CKivApplication::SetSlotBytes(int slot, int column, const CKivByteList& bytes)
{
    const uint32_t code = IsByteColumn(column) ? GetSlotCode(slot, column) : 0;
    if (code == 0) {
        return;
    }
    bool created = false;
    if (CKivValueStruct* value = FindOrAppend(code, &created)) {
        value->SetByteListValue(bytes);
        // The flag is needed only for a new item, since bytes that were already in the list count
        // as fetched. It stays set if the attribute is removed later. FetchFlag cannot give null
        // here, because a code other than 0 proves that the slot is in range and the column holds
        // bytes.
        if (created) {
            *FetchFlag(slot, column) = true;
        }
    }
}
