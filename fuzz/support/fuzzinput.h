#pragma once

// What the fuzz targets share: the input as the texts readers take, garbage for the records
// they fill, and a check that stops the run with a message.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace fuzz {

// The input as a C text: a heap block of exactly its bytes and a terminator (an embedded NUL
// ends the text where a C reader stops), so that a read past the terminator shows under ASan.
class CText
{
public:
    CText(const uint8_t* data, size_t size)
        : m_length(strnlen(reinterpret_cast<const char*>(data), size))
        , m_text(new char[m_length + 1])
    {
        std::memcpy(m_text.get(), data, m_length);
        m_text[m_length] = '\0';
    }

    char* Get() { return m_text.get(); }
    size_t GetLength() const { return m_length; }
    std::string Str() const { return std::string(m_text.get(), m_length); }

private:
    size_t m_length;
    std::unique_ptr<char[]> m_text;
};

// The input's bytes without a terminator, for readers of a bounded text.
class CBytes
{
public:
    CBytes(const uint8_t* data, size_t size)
        : m_size(size)
        , m_bytes(new char[size > 0 ? size : 1])
    {
        std::memcpy(m_bytes.get(), data, size);
    }

    const char* Get() const { return m_bytes.get(); }
    size_t GetSize() const { return m_size; }

private:
    size_t m_size;
    std::unique_ptr<char[]> m_bytes;
};

// A garbage byte pattern taken from the input, so that a reader that relies on a zeroed
// output record sees different garbage on different runs.
inline unsigned char GarbageByte(const uint8_t* data, size_t size)
{
    unsigned char byte = 0xA5;
    for (size_t i = 0; i < size && i < 8; ++i)
        byte = static_cast<unsigned char>(byte * 31 + data[i]);
    return byte;
}

// Fills a C record with garbage before a reader fills it.
template <class Record>
void FillGarbage(Record& record, unsigned char byte)
{
    std::memset(static_cast<void*>(&record), byte, sizeof record);
}

[[noreturn]] inline void Mismatch(const char* what, const std::string& first, const std::string& second)
{
    std::fprintf(stderr, "round-trip mismatch: %s\n  first:  [%s]\n  second: [%s]\n", what, first.c_str(),
                 second.c_str());
    std::abort();
}

// Stops the run when a written text does not read back the same.
inline void CheckSame(const char* what, const std::string& first, const std::string& second)
{
    if (first != second)
        Mismatch(what, first, second);
}

[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

inline void Check(bool condition, const char* what)
{
    if (!condition)
        Fail(what);
}

}  // namespace fuzz
