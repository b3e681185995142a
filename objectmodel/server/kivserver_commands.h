#pragma once

#include <cstdint>

class CGNString;
class CKivStatusList;
class CKivValueListList;

// Direct SQL, text commands and the server queries. A part of the connection
// (kivserver_commands.cpp): CKivServer derives from it, and it holds no data, so that the
// connection still begins with its control record.
class CKivServerCommandsPart
{
public:
    // Each replaces the caller's status list with the call's; none checks server name or user.
    // A text that the server returns is copied out also with an error.

    // "+", the connection's password scrambled under AccumulateAsciiForStr(text) into 30
    // characters (30 blanks for an empty password), then text.
    void BuildCommandText(CGNString& out, const CGNString& text);
    // The rows of the statement, sent with the command prefix; rows is emptied whatever the
    // outcome and filled on success.
    [[nodiscard]] bool RunSqlCommand(const CGNString& sql, CKivValueListList& rows, uint32_t* rowCount, CKivStatusList* status,
        uint32_t maxRows);
    // Runs the text (its leading white space removed) as a text command, with the command
    // prefix; with wantResult the server's text goes to result and its number to *extra.
    [[nodiscard]] bool RunTextCommand(const CGNString& text, int32_t* extra, CGNString& result, CKivStatusList* status);
    [[nodiscard]] bool RunTextCommand(const CGNString& text, CKivStatusList* status);
    [[nodiscard]] bool RunTextCommandEx(const CGNString& text, int32_t* extra, CGNString& result, CKivStatusList* status,
        bool wantResult);
    // The server queries: the numbers pass through unchanged, the name (may be null) in a
    // 255-byte buffer. The first kind empties rows whatever the outcome and fills it on success.
    [[nodiscard]] bool CallServerQueryA(const CGNString* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
        CKivValueListList& rows, int32_t a6, CGNString& text, CKivStatusList* status, int32_t a7);
    [[nodiscard]] bool CallServerQueryB(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
        int32_t b6, int32_t b7, CGNString& text1, CGNString& text2, CKivStatusList* status);
    // Asks for the second text only (b7 goes as 0).
    [[nodiscard]] bool CallServerQueryB(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
        int32_t b6, CGNString& text2, CKivStatusList* status);
    [[nodiscard]] bool CallServerQueryBEx(const CGNString* name, int32_t b1, int32_t b2, int32_t b3, int32_t b4, int32_t b5,
        int32_t b6, int32_t b7, CGNString& text1, CGNString& text2, CKivStatusList* status, bool wantText1);

protected:
    // Made, copied and destroyed only as a base of CKivServer (KivServerOf needs one).
    CKivServerCommandsPart() = default;
    CKivServerCommandsPart(const CKivServerCommandsPart&) = default;
    CKivServerCommandsPart& operator=(const CKivServerCommandsPart&) = default;
    ~CKivServerCommandsPart() = default;
};
