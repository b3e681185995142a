// A secret text in memory: a password or an authentication text. Its bytes are wiped with
// OPENSSL_cleanse before they are changed or handed back to the allocator, so that no copy of
// the secret lingers in freed memory. It keeps its bytes in one heap block (no short-text buffer
// inside the object), ending with a NUL. Copy it into a plain buffer only for the call that needs
// it, and wipe that buffer after (WipePlain).
#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

// Wipes count bytes of a plain buffer that held a secret.
inline void WipePlain(void* bytes, std::size_t count)
{
    if (bytes != nullptr && count > 0) {
        OPENSSL_cleanse(bytes, count);
    }
}

template <class Allocator>
class CBasicSecretText
{
public:
    CBasicSecretText() = default;
    explicit CBasicSecretText(const char* text) { Assign(text); }
    CBasicSecretText(const CBasicSecretText& other) { Assign(other.GetText()); }
    CBasicSecretText(CBasicSecretText&& other) noexcept
        : m_bytes(std::move(other.m_bytes))
    {
    }
    CBasicSecretText& operator=(const CBasicSecretText& other)
    {
        if (this != &other) {
            Assign(other.GetText());
        }
        return *this;
    }
    CBasicSecretText& operator=(CBasicSecretText&& other) noexcept
    {
        if (this != &other) {
            Wipe();
            m_bytes = std::move(other.m_bytes);
        }
        return *this;
    }
    ~CBasicSecretText() { Wipe(); }

    // Replaces the text; the old bytes are wiped first. A null text empties it.
    void Assign(const char* text)
    {
        if (text == m_bytes.data() && text != nullptr) {
            return;
        }
        const std::size_t length = text != nullptr ? std::strlen(text) : 0;
        Wipe();
        if (length > 0) {
            // A new block when the old one is too small: the old one is wiped already.
            m_bytes.reserve(length + 1);
            m_bytes.assign(text, text + length + 1);
        }
    }
    // Wipes the text and leaves it empty.
    void Clear() { Wipe(); }

    // The text, NUL-ended; "" when empty. Valid until the next change.
    const char* GetText() const { return m_bytes.empty() ? "" : m_bytes.data(); }
    std::size_t GetLength() const { return m_bytes.empty() ? 0 : m_bytes.size() - 1; }
    bool IsEmpty() const { return GetLength() == 0; }

private:
    void Wipe()
    {
        if (!m_bytes.empty()) {
            OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
        }
        m_bytes.clear();
    }

    std::vector<char, Allocator> m_bytes;
};

using CSecretText = CBasicSecretText<std::allocator<char>>;
