/*
 * Keeps a workflow lock directly in the API's record, with the key field zeroed before each write
 * so that a shorter key leaves nothing of the former one.
 */
#include "objectmodel/server/kivworkflowlock.h"

#include <cstring>

#include "platform/ncmn/mbstring.h"

CKivWorkFlowLock::CKivWorkFlowLock()
{
    Clear();
}

CKivWorkFlowLock::CKivWorkFlowLock(const CKivWorkFlowLock& other)
    : CKivWorkFlowLock()
{
    *this = other;
}

CKivWorkFlowLock& CKivWorkFlowLock::operator=(const CKivWorkFlowLock& other)
{
    // Self-assignment has to be skipped: SetKey erases the field before it reads the key.
    if (this != &other) {
        m_lock.lockType = other.m_lock.lockType;
        SetKey(other.m_lock.lockKey);
    }
    return *this;
}

CKivWorkFlowLock::~CKivWorkFlowLock()
{
    Clear();
}

void CKivWorkFlowLock::SetKey(const char* key)
{
    std::memset(m_lock.lockKey, 0, sizeof m_lock.lockKey);
    if (key != nullptr) {
        mbstrncpy(m_lock.lockKey, key, sizeof m_lock.lockKey - 1);
    }
}

void CKivWorkFlowLock::Clear()
{
    std::memset(&m_lock, 0, sizeof m_lock);
}
