#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/kivapi/server/kivembeddedvalue.h"

// What an embedded server answers to text commands and to the two server queries. It runs
// nothing: it answers the texts and names it was given answers for, byte for byte, and refuses
// every other. Part of a server's model, used under its lock.

struct CKivEmbeddedTextAnswer
{
    std::string text;
    int32_t extra = 0;
};

struct CKivEmbeddedQueryAnswer
{
    CKivEmbeddedSqlRows rows; // the first kind of query
    std::string text;         // the first kind's text, the second kind's second text
    std::string firstText;    // the second kind's first text
};

// The name and the numbers of the last server query, in the order they came in.
struct CKivEmbeddedQueryCall
{
    std::string name;
    std::vector<int32_t> values;
};

class CKivEmbeddedCommands
{
public:
    void SetTextAnswer(const std::string& command, const CKivEmbeddedTextAnswer& answer);
    bool GetTextAnswer(const std::string& command, CKivEmbeddedTextAnswer& out) const;

    void SetQueryAnswer(const std::string& name, const CKivEmbeddedQueryAnswer& answer);
    bool GetQueryAnswer(const std::string& name, CKivEmbeddedQueryAnswer& out) const;

    void SetLastQuery(const CKivEmbeddedQueryCall& call) { m_lastQuery = call; }
    const CKivEmbeddedQueryCall& GetLastQuery() const { return m_lastQuery; }

private:
    std::map<std::string, CKivEmbeddedTextAnswer> m_textAnswers;
    std::map<std::string, CKivEmbeddedQueryAnswer> m_queryAnswers;
    CKivEmbeddedQueryCall m_lastQuery;
};

// The scrambler's reverse (text of exactly 30 characters, unscrambled in place) with which the
// embedded servers check command prefixes. The scrambler's tables belong to the encryption
// layer above the client API, so its user hands it over; without it no prefix passes.
using KivEmbeddedUnscrambler = void (*)(uint32_t key, char* text);
void KivEmbeddedSetUnscrambler(KivEmbeddedUnscrambler unscrambler);

enum class KivEmbeddedPrefix { kNone, kValid, kInvalid };
// Reads the prefix of a command text (see kivcalls_command.h): kNone when the text carries
// none (command is then the whole text), kValid when it carries the password (command is then
// the text after it), kInvalid otherwise.
KivEmbeddedPrefix KivEmbeddedReadPrefix(const char* text, const char* password, std::string& command);
