#pragma once

#include <cstring>

#include "platform/kivapi/kivalloc.h"

// An API out record, zeroed at first, that its free routine releases when the holder goes,
// unless it was released earlier. The free routines leave the record empty, so releasing it
// early (or handing it to a routine that releases it) leaves nothing for the destructor.
template <class Record, void (*FreeRecord)(Record*, bool)>
class CKivApiResult
{
public:
    CKivApiResult() { std::memset(&m_record, 0, sizeof m_record); }
    ~CKivApiResult() { FreeRecord(&m_record, false); }
    CKivApiResult(const CKivApiResult&) = delete;
    CKivApiResult& operator=(const CKivApiResult&) = delete;

    Record* Get() { return &m_record; }
    const Record* Get() const { return &m_record; }
    Record* operator->() { return &m_record; }
    const Record* operator->() const { return &m_record; }
    Record& operator*() { return m_record; }
    const Record& operator*() const { return m_record; }
    void Release() { FreeRecord(&m_record, false); }

private:
    Record m_record;
};

// A text that the client API hands out through a char** argument, released when the holder goes.
class CKivApiText
{
public:
    CKivApiText() = default;
    CKivApiText(const CKivApiText&) = delete;
    CKivApiText& operator=(const CKivApiText&) = delete;
    ~CKivApiText() { KivApiRelease(m_text); }
    char** Out() { return &m_text; }
    const char* Get() const { return m_text; }

private:
    char* m_text = nullptr;
};
