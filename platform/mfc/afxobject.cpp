/*
 * Class information forms a chain of static records linked by base pointer, and a type test walks
 * that chain.
 */
#include "platform/mfc/afxobject.h"

const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// The walk starts at the class itself, so a class counts as derived from itself. Records are
// compared by address, not by name, and a null base gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* type = this; type; type = type->m_pBaseClass)
        if (type == base) return TRUE;
    return FALSE;
}

const CRuntimeClass* CObject::GetThisClass() { return RUNTIME_CLASS(CObject); }

const CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* type) const { return GetRuntimeClass()->IsDerivedFrom(type); }
