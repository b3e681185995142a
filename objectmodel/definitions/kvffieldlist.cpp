#include "objectmodel/definitions/kvffieldlist.h"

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
    for (int i = 0; i < GetCount(); ++i) {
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
