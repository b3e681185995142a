// Direct SQL statements, text commands and the two server queries of the same shape. The SQL
// and text commands go with a prefix that carries the connection's password, scrambled; the
// server checks it. The prefix only obfuscates the password: whoever sees a command and knows
// the scrambler recovers it. Command texts and the password are never traced.

#include "objectmodel/server/kivserver_commands.h"

#include <cstring>
#include <strings.h>

#include "crypt/passwordscrambler.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivcalls_command.h"
#include "platform/kivapi/kivcalls_lists.h"
#include "platform/ncmn/mbstring.h"
#include "platform/ncmn/osutil.h"

namespace {

// Sends SQL statements, text commands and two kinds of server query over the connection and copies
// the answers into the caller's objects. SQL and text commands share one builder for the text that
// goes out, while the queries pass a name and plain numbers. The overloads of the text command and
// of the second query lead to an Ex form whose flag says whether the optional outputs are wanted.
// Codes 0 and 1 count as success throughout, and rows are filled only then.
constexpr std::size_t kPrefixWidth = 30;

// A name in a zeroed buffer of the API's size; empty for no name.
struct CQueryName
{
    explicit CQueryName(const CGNString* name)
    {
        if (name != nullptr) {
            // At most KIV_NAME_SIZE - 1 bytes are copied into the zeroed buffer, which leaves its
            // last byte for the terminator.
            mbstrncpy(text, name->CStr(), KIV_NAME_SIZE - 1);
        }
    }
    char text[KIV_NAME_SIZE] = {};
};

// Takes a text that the server handed out into out (when there is one) and releases it.
void TakeText(char*& text, CGNString* out)
{
    // A null text leaves out as it was, so a caller that needs an empty result must clear it
    // beforehand, as RunTextCommandEx does. The pointer is nulled after the release so that it
    // cannot be released twice.
    if (text != nullptr && out != nullptr) {
        *out = CGNString(text);
    }
    KivApiRelease(text);
    text = nullptr;
}

} // namespace

// out is overwritten before text is read, so the two must be different objects. The scramble key
// is taken from exactly the text that is appended.
void CKivServerCommandsPart::BuildCommandText(CGNString& out, const CGNString& text)
{
    CKivServer& server = KivServerOf(*this);
    out = CGNString("+");
    const uint32_t key = AccumulateAsciiForStr(text.CStr());
    char work[kPrefixWidth + 1] = {};
    // work has one zeroed byte beyond the prefix width, so a password of 30 or more bytes, cut to
    // 30, is still terminated.
    std::memcpy(work, server.m_control.password, strnlen(server.m_control.password, kPrefixWidth));
    if (work[0] == '\0') {
        std::memset(work, ' ', kPrefixWidth);
    } else {
        ScramblePassword(key, work);
    }
    out += CGNString(work);
    // The buffer held the plain password. explicit_bzero is used because a plain memset before the
    // end of scope could be optimised away.
    explicit_bzero(work, sizeof work);
    out += text;
}

bool CKivServerCommandsPart::RunSqlCommand(const CGNString& sql, CKivValueListList& rows, uint32_t* rowCount,
    CKivStatusList* status, uint32_t maxRows)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    CGNString command;
    BuildCommandText(command, sql);
    CKivApiResult<KivValueListList, ClientApiFreeValueListList> answer;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiSqlQuery(&server.m_control, command.CStr(), maxRows, answer.Get(), rowCount, apiStatus);
    });
    // The old rows go before the code is checked, so a failed statement cannot leave the rows of
    // an earlier one behind.
    rows.Free();
    if (code >= 2) {
        return false;
    }
    if (!rows.AssignFromApi(answer.Get())) {
        rows.Free();
        return KivAnswerNotKept(status);
    }
    return true;
}

bool CKivServerCommandsPart::RunTextCommand(const CGNString& text, int32_t* extra, CGNString& result, CKivStatusList* status)
{
    return RunTextCommandEx(text, extra, result, status, true);
}

bool CKivServerCommandsPart::RunTextCommand(const CGNString& text, CKivStatusList* status)
{
    int32_t extra = 0;
    CGNString result;
    return RunTextCommandEx(text, &extra, result, status, false);
}

bool CKivServerCommandsPart::RunTextCommandEx(const CGNString& text, int32_t* extra, CGNString& result, CKivStatusList* status,
    bool wantResult)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    result = CGNString();
    CGNString trimmed(text);
    // Trimming comes before BuildCommandText so that the key is computed from the same text that
    // is sent.
    trimmed.LeftTrim();
    CGNString command;
    BuildCommandText(command, trimmed);
    char* answer = nullptr;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // Without wantResult both outputs go as null, so *extra keeps its value and result stays
        // empty.
        return ClientApiGetTextResult(&server.m_control, command.CStr(), wantResult ? extra : nullptr,
            wantResult ? &answer : nullptr, apiStatus);
    });
    TakeText(answer, &result);
    return code < 2;
}

bool CKivServerCommandsPart::CallServerQueryA(const CGNString* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
    CKivValueListList& rows, int32_t a6, CGNString& text, CKivStatusList* status, int32_t a7)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CQueryName queryName(name);
    CKivApiResult<KivValueListList, ClientApiFreeValueListList> answer;
    char* answerText = nullptr;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        // The argument order differs from this method's: a7 goes before the row list and a6 after
        // it.
        return ClientApiServerQueryA(&server.m_control, queryName.text, a1, a2, a3, a4, a5, a7, answer.Get(), a6,
            &answerText, apiStatus);
    });
    // Taken before the code is checked, so that the text is passed on and released also when the
    // query fails.
    TakeText(answerText, &text);
    rows.Free();
    if (code >= 2) {
        return false;
    }
    if (!rows.AssignFromApi(answer.Get())) {
        rows.Free();
        return KivAnswerNotKept(status);
    }
    return true;
}

bool CKivServerCommandsPart::CallServerQueryB(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
    int32_t b6, int32_t b7, CGNString& text1, CGNString& text2, CKivStatusList* status)
{
    return CallServerQueryBEx(name, b1, b2, b3, b4, b5, b6, b7, text1, text2, status, true);
}

bool CKivServerCommandsPart::CallServerQueryB(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
    int32_t b6, CGNString& text2, CKivStatusList* status)
{
    CGNString text1;
    return CallServerQueryBEx(name, b1, b2, b3, b4, b5, b6, 0, text1, text2, status, false);
}

bool CKivServerCommandsPart::CallServerQueryBEx(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4,
    int32_t b5, int32_t b6, int32_t b7, CGNString& text1, CGNString& text2, CKivStatusList* status, bool wantText1)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    const CQueryName queryName(name);
    char* first = nullptr;
    char* second = nullptr;
    const int32_t code = KivCallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiServerQueryB(&server.m_control, queryName.text, b1, b2, b3, b4, b5, b6, wantText1 ? b7 : 0,
            wantText1 ? &first : nullptr, &second, apiStatus);
    });
    // With wantText1 false, first is still null here and text1 keeps what it held.
    TakeText(first, &text1);
    TakeText(second, &text2);
    return code < 2;
}
