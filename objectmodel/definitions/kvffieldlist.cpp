#include "objectmodel/definitions/kvffieldlist.h"

#include <cstddef>
#include <cstdint>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvffield.h"
#include "platform/ncmn/gnassert.h"

namespace {

const char* const kSource = "kvffieldlist";

} // namespace

CKivBaseFieldList::CKivBaseFieldList()
    : CGNList(10, 10)
{
}

CKivBaseFieldList::CKivBaseFieldList(const CKivBaseFieldList& other)
    : CKivBaseFieldList()
{
    for (int i = 0; i < other.GetCount(); ++i) {
        if (!AddItem(other.GetAt(i))) {
            CGN_REPORT(kSource);
        }
    }
}

CKivBaseFieldList& CKivBaseFieldList::operator=(const CKivBaseFieldList& other)
{
    if (this != &other) {
        Free();
        for (int i = 0; i < other.GetCount(); ++i) {
            if (!AddItem(other.GetAt(i))) {
                CGN_REPORT(kSource);
            }
        }
    }
    return *this;
}

CKivBaseFieldList::~CKivBaseFieldList()
{
    Free();
}

bool CKivBaseFieldList::AddItem(const CKivBaseField* field)
{
    return InsertItem(GetCount(), field);
}

bool CKivBaseFieldList::InsertItem(int index, const CKivBaseField* field)
{
    CKivBaseField* clone = field != nullptr ? field->Clone() : nullptr;
    if (clone == nullptr) {
        return false;
    }
    if (!CGNList::InsertItem(index, clone)) {
        delete clone;
        return false;
    }
    return true;
}

bool CKivBaseFieldList::Adopt(CKivBaseField* field)
{
    return KivAdopt<CGNList>(*this, field);
}

void CKivBaseFieldList::DeleteItem(int index)
{
    CKivBaseField* field = GetAt(index);
    if (field != nullptr) {
        CGNList::DeleteItem(index);
        delete field;
    }
}

void CKivBaseFieldList::Free()
{
    // A long list's fields have left the caches, and a field's release reads most of its lines
    // and its help text's block: those of the fields a few places on are asked for while the
    // current one goes (the help text's place is read from its field, so nearer on).
    constexpr int kAhead = 8;
    constexpr int kNear = 4;
    // The C heap keeps a block's bookkeeping just before it. The places are only asked for,
    // never read, so they are worked out as numbers.
    const auto ask = [](const void* block, size_t bytes) {
        const uintptr_t first = reinterpret_cast<uintptr_t>(block) - alignof(std::max_align_t);
        for (uintptr_t at = first; at < first + alignof(std::max_align_t) + bytes; at += 64) {
            __builtin_prefetch(reinterpret_cast<const void*>(at));
        }
    };
    for (int i = 0; i < GetCount(); ++i) {
        if (const CKivBaseField* ahead = i + kAhead < GetCount() ? GetAt(i + kAhead) : nullptr) {
            ask(ahead, sizeof(CKivDataField));
        }
        if (const CKivBaseField* near = i + kNear < GetCount() ? GetAt(i + kNear) : nullptr) {
            ask(near->GetHelpText().CStr(), 1);
        }
        delete GetAt(i);
    }
    CGNList::Free();
}

void CKivBaseFieldList::DetachAll()
{
    CGNList::Free();
}

CKivBaseField* CKivBaseFieldList::GetAt(int index) const
{
    return static_cast<CKivBaseField*>(GetItem(index));
}

CKivBaseField* CKivBaseFieldList::FindById(uint32_t fieldId) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (CKivBaseField* field = GetAt(i); field != nullptr && field->GetFieldId() == fieldId) {
            return field;
        }
    }
    return nullptr;
}

bool CKivBaseFieldList::LinkAll(void* arg)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (!GetAt(i)->LinkToFieldList(this, arg)) {
            return false;
        }
    }
    return true;
}
