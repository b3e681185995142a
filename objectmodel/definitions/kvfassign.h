#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <variant>
#include <vector>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/values/kvfqual.h"
#include "objectmodel/values/kvfvalue.h"
#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_action.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/ncmn/gnstring.h"

// Status numbers (type error) of the definition-text readers of assignments and payloads.

// Definition versions from which process texts of the "@server:" form carry their parts.
constexpr unsigned KIV_ASSIGN_PARTS_LEVEL = 6;

// Internal tags of a field part and the operand tags they travel as in the API and the
// definition text.
enum : uint32_t {
    KIV_ASSIGN_FIELD_TAG_FIELD = 0,
    KIV_ASSIGN_FIELD_TAG_STAT_HISTORY = 1,
    KIV_ASSIGN_FIELD_TAG_99 = 2,
    KIV_ASSIGN_FIELD_TAG_CURRENCY = 3,
    KIV_ASSIGN_FIELD_TAG_CURRENCY_56 = 4,
};
inline constexpr CKivCodePair kKivAssignFieldTags[] = {
    {KIV_ASSIGN_FIELD_TAG_FIELD, KIV_OPERAND_FIELD},
    {KIV_ASSIGN_FIELD_TAG_STAT_HISTORY, KIV_OPERAND_STAT_HISTORY},
    {KIV_ASSIGN_FIELD_TAG_99, KIV_OPERAND_CURRENT_FIELD},
    {KIV_ASSIGN_FIELD_TAG_CURRENCY, KIV_OPERAND_CURRENCY_FIELD},
    {KIV_ASSIGN_FIELD_TAG_CURRENCY_56, KIV_OPERAND_CURRENCY_TAG56},
};

// Internal no-match options of a field part, named by the code they travel as; any other
// code reads as the first, any other option goes out as code 1.
enum : uint32_t {
    KIV_NO_MATCH_OPTION_1 = 0,
    KIV_NO_MATCH_OPTION_2 = 1,
    KIV_NO_MATCH_OPTION_3 = 5,
    KIV_NO_MATCH_OPTION_4 = 4,
};
inline constexpr CKivCodePair kKivNoMatchCodes[] = {
    {KIV_NO_MATCH_OPTION_1, 1},
    {KIV_NO_MATCH_OPTION_2, 2},
    {KIV_NO_MATCH_OPTION_3, 3},
    {KIV_NO_MATCH_OPTION_4, 4},
};

// Internal multiple-match options, named by the code they travel as; any other code reads as
// option 4, the default, and any other option goes out as code 4.
enum : uint32_t {
    KIV_MULTI_MATCH_OPTION_1 = 0,
    KIV_MULTI_MATCH_OPTION_2 = 1,
    KIV_MULTI_MATCH_OPTION_3 = 2,
    KIV_MULTI_MATCH_OPTION_4 = 3,
    KIV_MULTI_MATCH_OPTION_5 = 6,
    KIV_MULTI_MATCH_OPTION_6 = 5,
    KIV_MULTI_MATCH_OPTION_7 = 7,
};
inline constexpr CKivCodePair kKivMultiMatchCodes[] = {
    {KIV_MULTI_MATCH_OPTION_1, 1},
    {KIV_MULTI_MATCH_OPTION_2, 2},
    {KIV_MULTI_MATCH_OPTION_3, 3},
    {KIV_MULTI_MATCH_OPTION_4, 4},
    {KIV_MULTI_MATCH_OPTION_5, 5},
    {KIV_MULTI_MATCH_OPTION_6, 6},
    {KIV_MULTI_MATCH_OPTION_7, 7},
};
// The codes that an SQL part reads as they stand; it reads every other code by its own rule.
inline constexpr CKivCodePair kKivSqlMultiMatchCodes[] = {
    {KIV_MULTI_MATCH_OPTION_1, 1},
    {KIV_MULTI_MATCH_OPTION_2, 2},
    {KIV_MULTI_MATCH_OPTION_3, 3},
    {KIV_MULTI_MATCH_OPTION_7, 7},
};

// Function codes of a function assignment: API 0 to 7 are ours 0 to 7, API 8 to 46 ours 9
// to 47, API 49 ours 8 and API 50 ours 48. A code outside the table converts to 0.
inline constexpr auto kKivFunctionCodes = [] {
    std::array<CKivCodePair, 49> table{};
    std::size_t n = 0;
    for (uint32_t api = 0; api <= 46; ++api) {
        table[n++] = {api <= 7 ? api : api + 1, api};
    }
    table[n++] = {8, 49};
    table[n++] = {48, 50};
    return table;
}();

class CKivTextCursor;

// The parts that a process command or an SQL command carries after a leading number: a
// counted command, a few numbers and two counted field/value lists, each piece closed by a
// backslash. They are decoded on demand, and a copy of their owner decodes its own.
class CKivCommandParts
{
public:
    static constexpr int kMaxNumbers = 5;

    CKivCommandParts();
    ~CKivCommandParts();
    CKivCommandParts(const CKivCommandParts&) = delete;
    CKivCommandParts& operator=(const CKivCommandParts&) = delete;

    // Replaces the parts by those of text, which carries numberCount numbers. False, with
    // nothing held, for a malformed text. A list that does not decode stays empty.
    [[nodiscard]] bool Decode(const char* text, int numberCount);
    void Release();

    bool IsHeld() const { return m_held; }
    const CGNString& GetCommand() const { return m_command; }
    // 0 for an index outside the numbers.
    int32_t GetNumber(int index) const;
    const KivFieldValueList& GetList1() const { return m_lists[0]; }
    const KivFieldValueList& GetList2() const { return m_lists[1]; }

private:
    CGNString m_command;
    int32_t m_numbers[kMaxNumbers];
    KivFieldValueList m_lists[2];
    bool m_held;
};

// A field of a form, possibly on another server, as the source or the target of a value:
// the form ("*" for any form), a qualifier that selects the entry, what to do on no match
// and on several matches, and which part of the field is meant (the field itself, its
// status history, or a part of a currency field).
class CKivAssignFieldStruct
{
public:
    CKivAssignFieldStruct();
    CKivAssignFieldStruct(const CKivAssignFieldStruct& other);
    CKivAssignFieldStruct& operator=(const CKivAssignFieldStruct& other);
    ~CKivAssignFieldStruct();

    // Replaces every member by the record's. False for a null record, an unknown tag or a
    // qualifier that is refused.
    [[nodiscard]] bool SetFromApi(const KivAssignFieldStruct* record);
    // Fills the record in API form. The qualifier's records and the currency-part record
    // stay this object's, valid until it changes or fills a record again.
    [[nodiscard]] bool CopyTo(KivAssignFieldStruct* record) const;
    // Reads the encoded field part at the cursor and moves it past the part; errors go into
    // status.
    [[nodiscard]] bool ReadText(char** cursor, CKivStatusList& status);
    [[nodiscard]] bool ReadText(CKivTextCursor& cursor, CKivStatusList& status);

    const char* GetServer() const { return m_server.GetName(); }
    void SetServer(const char* server) { m_server.SetName(server); }
    const char* GetSchema() const { return m_schema.GetName(); }
    void SetSchema(const char* schema) { m_schema.SetName(schema); }
    bool IsAnyForm() const;

    const CKivQualifierStruct* GetQualifier() const { return m_qualifier.get(); }
    // Holds a copy; null leaves no qualifier.
    void SetQualifier(const CKivQualifierStruct* qualifier);

    // Internal codes (see the tables in the source).
    uint32_t GetNoMatchOption() const { return m_noMatch; }
    void SetNoMatchOption(uint32_t option) { m_noMatch = option; }
    uint32_t GetMultiMatchOption() const { return m_multiMatch; }
    void SetMultiMatchOption(uint32_t option) { m_multiMatch = option; }
    uint32_t GetTag() const { return m_tag; }
    void SetTag(uint32_t tag) { m_tag = tag; }

    // The currency part's field id for the currency tags, else the field id.
    uint32_t GetFieldId() const;
    void SetFieldId(uint32_t fieldId) { m_fieldId.SetId(fieldId); }
    const CKivStatHistoryValue& GetStatHistory() const { return m_statHistory; }
    void SetStatHistory(const CKivStatHistoryValue& value) { m_statHistory = value; }
    const CKivCurrencyPartStruct& GetCurrencyPart() const { return m_currencyPart; }
    void SetCurrencyPart(const CKivCurrencyPartStruct& part) { m_currencyPart = part; }

private:
    friend class CKivAssignStruct;

    CKivServerNameType m_server;
    CKivNameType m_schema;
    std::unique_ptr<CKivQualifierStruct> m_qualifier;
    uint32_t m_noMatch;
    uint32_t m_multiMatch;
    uint32_t m_tag;
    CKivInternalId m_fieldId;
    CKivStatHistoryValue m_statHistory;
    CKivCurrencyPartStruct m_currencyPart;
    mutable CKivHeapBlock<KivCurrencyPartStruct> m_apiCurrencyPart;
};

// A DDE exchange whose result is the value.
class CKivDDEStruct
{
public:
    CKivDDEStruct();

    const CGNString& GetService() const { return m_service; }
    void SetService(const CGNString& text) { m_service = text; }
    const CGNString& GetTopic() const { return m_topic; }
    void SetTopic(const CGNString& text) { m_topic = text; }
    const CGNString& GetItem() const { return m_item; }
    void SetItem(const CGNString& text) { m_item = text; }
    const CGNString& GetFile() const { return m_file; }
    void SetFile(const CGNString& text) { m_file = text; }
    const CGNString& GetCommand() const { return m_command; }
    void SetCommand(const CGNString& text) { m_command = text; }
    uint32_t GetAction() const { return m_action; }
    void SetAction(uint32_t action) { m_action = action; }

    void SetFromApi(const KivDDEStruct& record);
    // Texts point into this object; empty texts are null.
    void CopyTo(KivDDEStruct* record) const;

private:
    CGNString m_service;
    CGNString m_topic;
    CGNString m_item;
    CGNString m_file;
    CGNString m_command;
    uint32_t m_action;
};

// An SQL query on a server whose result is the value. The parts of its command are decoded
// on demand.
class CKivSQLAssignStruct
{
public:
    CKivSQLAssignStruct();
    CKivSQLAssignStruct(const CKivSQLAssignStruct& other);
    CKivSQLAssignStruct& operator=(const CKivSQLAssignStruct& other);

    const char* GetServer() const { return m_server.GetName(); }
    void SetServer(const char* server) { m_server.SetName(server); }
    const CGNString& GetCommand() const { return m_command; }
    void SetCommand(const CGNString& command);
    uint32_t GetValueIndex() const { return m_valueIndex; }
    void SetValueIndex(uint32_t index) { m_valueIndex = index; }
    bool GetNoMatchFlag() const { return m_noMatch; }
    void SetNoMatchFlag(bool flag) { m_noMatch = flag; }
    // Internal code.
    uint32_t GetMultiMatchOption() const { return m_multiMatch; }
    void SetMultiMatchOption(uint32_t option) { m_multiMatch = option; }

    void SetFromApi(const KivAssignSQLStruct& record);
    // The command points into this object; an empty command is null.
    void CopyTo(KivAssignSQLStruct* record) const;

    // The parts of the command; empty when it does not decode.
    const CGNString& GetPartText() const;
    int32_t GetPartNumber1() const;
    int32_t GetPartNumber2() const;
    int32_t GetPartNumber3() const;
    const KivFieldValueList* GetPartList1() const;
    const KivFieldValueList* GetPartList2() const;

private:
    friend class CKivAssignStruct;

    const CKivCommandParts& Parts() const;

    CKivServerNameType m_server;
    CGNString m_command;
    uint32_t m_valueIndex;
    bool m_noMatch;
    uint32_t m_multiMatch;
    mutable CKivCommandParts m_parts;
};

class CKivArithAssignStruct;
class CKivFunctionAssignStruct;

// Where a new value comes from: a literal value, a field of a form, the output of a process,
// an arithmetic expression, a function call, a DDE exchange or an SQL query. Arithmetic and
// function kinds nest assignments. CopyTo builds the API form from buffers that the
// assignment keeps until it changes, fills a record again or is released.
class CKivAssignStruct
{
public:
    CKivAssignStruct();
    CKivAssignStruct(const CKivAssignStruct& other);
    CKivAssignStruct& operator=(const CKivAssignStruct& other);
    ~CKivAssignStruct();

    // Releases the payload, the decoded process parts and the API buffers; kind 0.
    void Free();

    // 0 none, 1 value, 2 field, 3 process, 4 arithmetic, 5 function, 6 DDE, 7 SQL.
    uint32_t GetKind() const { return static_cast<uint32_t>(m_payload.index()); }
    unsigned GetLevel() const { return m_level; }

    // Replaces the assignment by the record's. False (kind 0) for a null record, an unknown
    // kind or nesting deeper than KIV_ASSIGN_MAX_DEPTH.
    [[nodiscard]] bool SetFromApi(const KivAssignStruct* record);
    // Fills the record in API form; false for a null record, kind 0 or a part that cannot
    // be written.
    [[nodiscard]] bool CopyTo(KivAssignStruct* record) const;
    // Reads the encoded assignment at the cursor and moves it past the assignment. Errors go
    // into status (type error) and leave kind 0 and the cursor unmoved. level is the
    // definition version of the text.
    [[nodiscard]] bool ReadText(char** cursor, CKivStatusList& status, unsigned level);
    [[nodiscard]] bool ReadText(CKivTextCursor& cursor, CKivStatusList& status, unsigned level);

    // Each replaces the assignment by a copy of the part.
    void SetValue(const CKivValueStruct& value);
    void SetField(const CKivAssignFieldStruct& field);
    void SetProcess(const char* text);
    void SetArith(const CKivArithAssignStruct& arith);
    void SetFunction(const CKivFunctionAssignStruct& function);
    void SetDDE(const CKivDDEStruct& dde);
    void SetSQL(const CKivSQLAssignStruct& sql);

    // The part of the held kind; null for any other kind.
    const CKivValueStruct* GetValue() const;
    const CKivAssignFieldStruct* GetField() const;
    const char* GetProcess() const;
    const CKivArithAssignStruct* GetArith() const;
    const CKivFunctionAssignStruct* GetFunction() const;
    const CKivDDEStruct* GetDDE() const;
    const CKivSQLAssignStruct* GetSQL() const;
    // The parts of a process text of the "@server:" form read at KIV_ASSIGN_PARTS_LEVEL or
    // later.
    const CKivCommandParts& GetProcessParts() const { return m_processParts; }

private:
    using Payload = std::variant<std::monostate, std::unique_ptr<CKivValueStruct>,
                                 std::unique_ptr<CKivAssignFieldStruct>, CGNString,
                                 std::unique_ptr<CKivArithAssignStruct>,
                                 std::unique_ptr<CKivFunctionAssignStruct>, std::unique_ptr<CKivDDEStruct>,
                                 std::unique_ptr<CKivSQLAssignStruct>>;

    [[nodiscard]] bool SetFromApiAt(const KivAssignStruct* record, unsigned depth);
    [[nodiscard]] bool CopyToAt(KivAssignStruct* record) const;
    // The nested parts of arithmetic and functions each take a level of the cursor's budget.
    [[nodiscard]] bool ReadAt(CKivTextCursor& cursor, CKivStatusList& status);
    [[nodiscard]] bool ReadArith(CKivTextCursor& cursor, CKivStatusList& status);
    [[nodiscard]] bool ReadFunction(CKivTextCursor& cursor, CKivStatusList& status);
    [[nodiscard]] bool ReadDDE(CKivTextCursor& cursor, CKivStatusList& status);
    [[nodiscard]] bool ReadSQL(CKivTextCursor& cursor, CKivStatusList& status);
    void CopyFrom(const CKivAssignStruct& other);
    void ReleaseApiBuffer() const;
    // Replaces the held part by a copy of part (made first: part may be the held one).
    template <class Part>
    void HoldCopy(const Part& part);
    // The held part of the given kind, null when the assignment holds another.
    template <class Part>
    const Part* HeldPart() const
    {
        const auto* part = std::get_if<std::unique_ptr<Part>>(&m_payload);
        return part != nullptr ? part->get() : nullptr;
    }

    unsigned m_level;
    Payload m_payload;
    CKivCommandParts m_processParts;
    // The record (or, for a process, the text) that the last CopyTo made.
    mutable CKivHeapBlock<void> m_apiBuffer;
};

// An arithmetic expression over two assignments; the unary minus uses the right one only.
class CKivArithAssignStruct
{
public:
    // Internal operation codes 0 to 5 (API 1 to 6): add, subtract, multiply, divide, modulo,
    // unary minus.
    static constexpr uint32_t kUnaryMinus = 5;

    CKivArithAssignStruct();

    uint32_t GetOperation() const { return m_operation; }
    void SetOperation(uint32_t operation) { m_operation = operation; }
    const CKivAssignStruct& GetLeft() const { return m_left; }
    void SetLeft(const CKivAssignStruct& left) { m_left = left; }
    const CKivAssignStruct& GetRight() const { return m_right; }
    void SetRight(const CKivAssignStruct& right) { m_right = right; }

private:
    friend class CKivAssignStruct;

    uint32_t m_operation;
    CKivAssignStruct m_left;
    CKivAssignStruct m_right;
};

// A function call over assignments.
class CKivFunctionAssignStruct
{
public:
    CKivFunctionAssignStruct();
    CKivFunctionAssignStruct(const CKivFunctionAssignStruct& other);
    CKivFunctionAssignStruct& operator=(const CKivFunctionAssignStruct& other);

    // Internal function code.
    uint32_t GetFunctionCode() const { return m_code; }
    void SetFunctionCode(uint32_t code) { m_code = code; }
    uint32_t GetArgumentCount() const { return static_cast<uint32_t>(m_arguments.size()); }
    const CKivAssignStruct& GetArgument(uint32_t index) const { return m_arguments.at(index); }
    void AddArgument(const CKivAssignStruct& argument) { m_arguments.push_back(argument); }

    // Conversions of function codes; a code without a pair gives 0.
    static uint32_t CodeFromApi(uint32_t apiCode);
    static uint32_t CodeToApi(uint32_t code);

private:
    friend class CKivAssignStruct;

    uint32_t m_code;
    std::vector<CKivAssignStruct> m_arguments;
    // The API arguments that the last CopyTo made.
    mutable CKivHeapBlock<KivAssignStruct[]> m_apiArguments;
};
