#pragma once

#include <cstdint>

#include "platform/kivapi/kivrec_entry.h"

// The workflow lock that a definition export passes: a lock type and a key of at most 30
// bytes.
class CKivWorkFlowLock
{
public:
    CKivWorkFlowLock();
    CKivWorkFlowLock(const CKivWorkFlowLock& other);
    CKivWorkFlowLock& operator=(const CKivWorkFlowLock& other);
    virtual ~CKivWorkFlowLock();

    void SetType(int32_t type) { m_lock.lockType = type; }
    int32_t GetType() const { return m_lock.lockType; }
    // At most 30 bytes, never splitting a character; null empties it.
    void SetKey(const char* key);
    const char* GetKey() const { return m_lock.lockKey; }
    // Type 0 and an empty key.
    void Clear();

    KivWorkflowLockStruct* GetApi() { return &m_lock; }

private:
    KivWorkflowLockStruct m_lock;
};
