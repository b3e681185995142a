/*
 * Keeps summaries of server objects in memory and writes them out as fixed client API records. The
 * setters fill an item, Clone makes the copy that a list stores, and CopyTo zeroes the target
 * record before filling it. Names are cut to the record's arrays. The skip flag and the two extra
 * flags stay in the item and never reach the record. Only the escalation summary holds separate
 * memory, its time, which has to be duplicated wherever an item is copied or written.
 */
#include "objectmodel/objects/kivsummarystruct.h"

#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/ncmn/mbstring.h"

namespace {

// Needs a zeroed target, since the last byte is never written and serves as the terminator. The
// array is passed by reference, so sizeof gives its full size and not that of a pointer.
void PutName(const CKivNameType& name, KivNameType& out)
{
    mbstrncpy(out, name.GetName(), sizeof out - 1);
}

} // namespace

CKivEscalSummaryStruct::CKivEscalSummaryStruct()
    : CKivListItemStruct(sizeof(KivEscalationSummaryStruct))
    , m_number1(0)
    , m_number2(0)
    , m_number3(0)
    , m_number4(0)
    , m_skipFlag(false)
    , m_flag1(false)
    , m_flag2(false)
{
}

CKivEscalSummaryStruct::CKivEscalSummaryStruct(const CKivEscalSummaryStruct& other)
    : CKivListItemStruct(other)
    , m_name(other.m_name)
    , m_name2(other.m_name2)
    , m_number1(other.m_number1)
    , m_time(other.m_time != nullptr ? std::make_unique<KivEscalationTimeStruct>(*other.m_time) : nullptr)
    , m_number2(other.m_number2)
    , m_name3(other.m_name3)
    , m_number3(other.m_number3)
    , m_number4(other.m_number4)
    , m_skipFlag(other.m_skipFlag)
    , m_flag1(other.m_flag1)
    , m_flag2(other.m_flag2)
{
}

CKivEscalSummaryStruct& CKivEscalSummaryStruct::operator=(const CKivEscalSummaryStruct& other)
{
    if (this != &other) {
        // The time record is allocated in this copy before any member changes, and is then moved
        // over.
        CKivEscalSummaryStruct copy(other);
        m_name = copy.m_name;
        m_name2 = copy.m_name2;
        m_number1 = copy.m_number1;
        m_time = std::move(copy.m_time);
        m_number2 = copy.m_number2;
        m_name3 = copy.m_name3;
        m_number3 = copy.m_number3;
        m_number4 = copy.m_number4;
        m_skipFlag = copy.m_skipFlag;
        m_flag1 = copy.m_flag1;
        m_flag2 = copy.m_flag2;
    }
    return *this;
}

CKivEscalSummaryStruct::~CKivEscalSummaryStruct() = default;

// Clones the item passed in; this object only supplies the concrete type.
CKivListItemStruct* CKivEscalSummaryStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivEscalSummaryStruct>(source);
}

bool CKivEscalSummaryStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto& record = *static_cast<KivEscalationSummaryStruct*>(target);
    std::memset(&record, 0, sizeof record);
    // Done before the other fields, so a failed allocation leaves a record of zeros with nothing
    // to release.
    if (m_time != nullptr) {
        // The record's own copy, so that it outlives any change of this summary.
        record.time = static_cast<KivEscalationTimeStruct*>(KivApiMemDup(m_time.get(), sizeof *m_time));
        if (record.time == nullptr) {
            return false;
        }
    }
    PutName(m_name, record.name);
    PutName(m_name2, record.name2);
    record.number1 = m_number1;
    record.number2 = m_number2;
    PutName(m_name3, record.name3);
    record.number3 = m_number3;
    record.number4 = m_number4;
    return true;
}

void CKivEscalSummaryStruct::SetTime(const KivEscalationTimeStruct& time)
{
    // Built apart and swapped in last, so the argument may be the record that GetTime returns.
    // Kind 1 with values 60, 1, 2, 3 is stored as 60, 0, 0, 0; kind 7 with the same values becomes
    // kind 2 and keeps all four.
    auto held = std::make_unique<KivEscalationTimeStruct>();
    std::memset(held.get(), 0, sizeof *held);
    if (time.kind == 1) {
        held->kind = 1;
        held->values[0] = time.values[0];
    } else {
        held->kind = 2;
        std::copy(std::begin(time.values), std::end(time.values), held->values);
    }
    m_time = std::move(held);
}

void CKivEscalSummaryStruct::SetNames(const char* name2, const char* name3)
{
    m_name2.SetName(name2);
    m_name3.SetName(name3);
}

void CKivEscalSummaryStruct::SetNumbers(uint32_t number1, uint32_t number2, uint32_t number3, uint32_t number4)
{
    m_number1 = number1;
    m_number2 = number2;
    m_number3 = number3;
    m_number4 = number4;
}

void CKivEscalSummaryStruct::SetFlags(bool flag1, bool flag2)
{
    m_flag1 = flag1;
    m_flag2 = flag2;
}

CKivObjectSummaryStruct::CKivObjectSummaryStruct()
    : CKivListItemStruct(sizeof(KivObjectSummaryStruct))
    , m_number1(0)
    , m_number2(0)
    , m_number3(0)
    , m_number4(0)
    , m_skipFlag(false)
{
}

CKivObjectSummaryStruct::~CKivObjectSummaryStruct() = default;

CKivListItemStruct* CKivObjectSummaryStruct::Clone(const CKivListItemStruct* source) const
{
    return KivCloneItem<CKivObjectSummaryStruct>(source);
}

// Allocates nothing, so it fails only for a null target and the caller has nothing in the record
// to release.
bool CKivObjectSummaryStruct::CopyTo(void* target) const
{
    if (target == nullptr) {
        return false;
    }
    auto& record = *static_cast<KivObjectSummaryStruct*>(target);
    std::memset(&record, 0, sizeof record);
    PutName(m_name, record.name);
    record.number1 = m_number1;
    record.number2 = m_number2;
    record.number3 = m_number3;
    PutName(m_name2, record.name2);
    record.number4 = m_number4;
    return true;
}

void CKivObjectSummaryStruct::SetNumbers(uint32_t number1, uint32_t number2, uint32_t number3, uint32_t number4)
{
    m_number1 = number1;
    m_number2 = number2;
    m_number3 = number3;
    m_number4 = number4;
}
