/*
 * Maps two flags of a pool to fields 7 and 277 of its entry, as enum values 1 and 0.
 */
#include "objectmodel/objects/kivvtrpool.h"

namespace {

enum : uint32_t {
    kField7 = 7,
    kField277 = 277,
};

} // namespace

CKivVtrPool::CKivVtrPool(CKivServer* server)
    : CKivDistObject(server, KivDistPoolFormName(server))
{
}

CKivVtrPool::~CKivVtrPool() = default;

void CKivVtrPool::SetDefaults()
{
    m_field7 = true;
    m_field277 = false;
}

// Defaults come first, so a field missing from the list does not keep its earlier value. Any
// number other than 0 sets the flag.
void CKivVtrPool::ApplyValues(const KivFieldValueList& values)
{
    SetDefaults();
    for (uint32_t i = 0; values.fieldValueList != nullptr && i < values.numItems; ++i) {
        const KivFieldValueStruct& item = values.fieldValueList[i];
        if (item.fieldId == kField7) {
            m_field7 = KivDistNumber(item.value, 1) != 0;
        } else if (item.fieldId == kField277) {
            m_field277 = KivDistNumber(item.value, 0) != 0;
        }
    }
}

void CKivVtrPool::AddValues(CKivDistValues& values)
{
    values.AddNumber(kField7, KIV_DATA_TYPE_ENUM, m_field7 ? 1 : 0);
    values.AddNumber(kField277, KIV_DATA_TYPE_ENUM, m_field277 ? 1 : 0);
}
