/*
 * Looks up prepared answers to text commands and queries by exact key, and separates a password
 * prefix from a command text. The lookups belong to one server's model, while
 * KivEmbeddedReadPrefix relies on an unscrambler shared by the whole process, which must be set
 * before a prefix for a non-empty password can pass.
 */
#include "platform/kivapi/server/kivembeddedcommands.h"

#include <atomic>
#include <cstring>

#include "platform/kivapi/kivrec_server.h"
#include "platform/ncmn/osutil.h"

namespace {

constexpr std::size_t kPrefixWidth = 30;

// Atomic because it lies outside any server's model, so no model lock covers it.
std::atomic<KivEmbeddedUnscrambler> g_unscrambler{nullptr};

} // namespace

void CKivEmbeddedCommands::SetTextAnswer(const std::string& command, const CKivEmbeddedTextAnswer& answer)
{
    m_textAnswers[command] = answer;
}

bool CKivEmbeddedCommands::GetTextAnswer(const std::string& command, CKivEmbeddedTextAnswer& out) const
{
    const auto found = m_textAnswers.find(command);
    if (found == m_textAnswers.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void CKivEmbeddedCommands::SetQueryAnswer(const std::string& name, const CKivEmbeddedQueryAnswer& answer)
{
    m_queryAnswers[name] = answer;
}

bool CKivEmbeddedCommands::GetQueryAnswer(const std::string& name, CKivEmbeddedQueryAnswer& out) const
{
    const auto found = m_queryAnswers.find(name);
    if (found == m_queryAnswers.end()) {
        return false;
    }
    out = found->second;
    return true;
}

void KivEmbeddedSetUnscrambler(KivEmbeddedUnscrambler unscrambler)
{
    g_unscrambler = unscrambler;
}

KivEmbeddedPrefix KivEmbeddedReadPrefix(const char* text, const char* password, std::string& command)
{
    command = text == nullptr ? "" : text;
    if (text == nullptr || text[0] != '+') {
        return KivEmbeddedPrefix::kNone;
    }
    // The plus sign and 30 characters make 31; a text of exactly 31 goes on with an empty rest.
    if (std::strlen(text) < 1 + kPrefixWidth) {
        return KivEmbeddedPrefix::kInvalid;
    }
    const char* rest = text + 1 + kPrefixWidth;
    char carried[kPrefixWidth + 1] = {};
    std::memcpy(carried, text + 1, kPrefixWidth);
    const std::string expected(password, strnlen(password, KIV_PASSWORD_SIZE));
    bool valid = false;
    // An empty password is matched by 30 spaces, without the unscrambler.
    if (expected.empty()) {
        valid = std::string(carried) == std::string(kPrefixWidth, ' ');
    } else if (KivEmbeddedUnscrambler unscramble = g_unscrambler.load()) {
        // The key comes from the text after the prefix, so the same prefix before another command
        // is unscrambled with that command's key.
        unscramble(AccumulateAsciiForStr(rest), carried);
        valid = expected == carried;
    }
    std::memset(carried, 0, sizeof carried);
    command = valid ? rest : "";
    return valid ? KivEmbeddedPrefix::kValid : KivEmbeddedPrefix::kInvalid;
}
