// Secrets of the login in the class library's strings: a plain CString copy of a secret text is
// made only for the call that takes one, and wiped when that call is over.
#pragma once

#include "crypt/secrettext.h"
#include "platform/mfc/afxstring.h"
#include "platform/ncmn/gnstring.h"

// Wipes the bytes of a string that held a secret and leaves it empty.
inline void WipeString(CString& text)
{
    const int length = text.GetLength();
    WipePlain(text.GetBuffer(0), static_cast<std::size_t>(length));
    text.ReleaseBuffer(0);
}

// A plain copy of a secret for one call: wiped when it goes out of scope.
class CPlainSecret
{
public:
    // Empty, for a call that fills it.
    CPlainSecret() = default;
    explicit CPlainSecret(const CSecretText& secret)
        : m_text(secret.GetText())
    {
    }
    ~CPlainSecret() { WipeString(m_text); }
    CPlainSecret(const CPlainSecret&) = delete;
    CPlainSecret& operator=(const CPlainSecret&) = delete;

    CString& Get() { return m_text; }

private:
    CString m_text;
};

// The same in a text of the common library, for the calls that take one.
class CPlainGNSecret
{
public:
    explicit CPlainGNSecret(const CSecretText& secret)
        : m_text(secret.GetText())
    {
    }
    ~CPlainGNSecret() { m_text.Wipe(); }
    CPlainGNSecret(const CPlainGNSecret&) = delete;
    CPlainGNSecret& operator=(const CPlainGNSecret&) = delete;

    const CGNString& Get() const { return m_text; }

private:
    CGNString m_text;
};
