#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "objectmodel/core/kvfcodes.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/core/kvfstrct.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/ncmn/gnstring.h"

// Qualifiers: query expressions kept as owning trees. A node combines nodes (AND, OR, NOT)
// or holds a relation that compares two operands; an operand is a field, a value, an
// arithmetic expression, a value set, a query or a currency part. Each class converts to and
// from the client API's qualifier records and to and from the encoded text of definitions.
//
// Two API forms are made. GetApi* builds the cached form inside the objects and returns it;
// CopyToApi fills a record that the caller supplies, with sub-records that the objects make.
// Either way the objects keep owning every record they made; the caller neither frees nor
// keeps them past the next change of the objects.

class CKivQualifierStruct;
class CKivArithOpStruct;
class CKivTextCursor;
class CKivEntryListList;
class CKivEntryListRow;
class CKivInternalIdList;

// A qualifier built from entry ids holds at most this many of them.
constexpr int KIV_QUALIFIER_MAX_ENTRY_IDS = 3000;

// Operand kinds and the API tags they travel as.
enum : uint32_t {
    KIV_OPERAND_KIND_FIELD = 1,          // tag 1
    KIV_OPERAND_KIND_VALUE = 2,          // tag 2
    KIV_OPERAND_KIND_ARITH = 3,          // tag 3
    KIV_OPERAND_KIND_STAT_HISTORY = 4,   // tag 4
    KIV_OPERAND_KIND_VALUE_SET = 5,      // tag 5
    KIV_OPERAND_KIND_FIELD_TAG50 = 6,    // tag 50, a field id
    KIV_OPERAND_KIND_FIELD_TAG51 = 7,    // tag 51, a field id
    KIV_OPERAND_KIND_NUMBER = 8,         // tag 52
    KIV_OPERAND_KIND_QUERY = 9,          // tag 53
    KIV_OPERAND_KIND_CURRENT_FIELD = 10, // tag 99
    KIV_OPERAND_KIND_CURRENCY_FIELD = 11, // tag 6, a currency part
    KIV_OPERAND_KIND_CURRENCY_TAG56 = 12, // tag 56, a currency part
    KIV_OPERAND_KIND_CURRENCY_TAG54 = 13, // tag 54, a currency part
    KIV_OPERAND_KIND_CURRENCY_TAG55 = 14, // tag 55, a currency part
};

// Arithmetic operations as the objects store them (the API codes are one more).
enum : uint32_t {
    KIV_ARITH_OP_ADD = 0,
    KIV_ARITH_OP_SUBTRACT = 1,
    KIV_ARITH_OP_MULTIPLY = 2,
    KIV_ARITH_OP_DIVIDE = 3,
    KIV_ARITH_OP_MODULO = 4,
    KIV_ARITH_OP_NEGATE = 5, // unary minus: the right operand only
};

// Operand kinds and the tags they travel as.
inline constexpr CKivCodePair kKivOperandKindTags[] = {
    {KIV_OPERAND_KIND_FIELD, KIV_OPERAND_FIELD},
    {KIV_OPERAND_KIND_VALUE, KIV_OPERAND_VALUE},
    {KIV_OPERAND_KIND_ARITH, KIV_OPERAND_ARITH},
    {KIV_OPERAND_KIND_STAT_HISTORY, KIV_OPERAND_STAT_HISTORY},
    {KIV_OPERAND_KIND_VALUE_SET, KIV_OPERAND_VALUE_SET},
    {KIV_OPERAND_KIND_FIELD_TAG50, KIV_OPERAND_FIELD_TAG50},
    {KIV_OPERAND_KIND_FIELD_TAG51, KIV_OPERAND_FIELD_TAG51},
    {KIV_OPERAND_KIND_NUMBER, KIV_OPERAND_NUMBER},
    {KIV_OPERAND_KIND_QUERY, KIV_OPERAND_QUERY},
    {KIV_OPERAND_KIND_CURRENT_FIELD, KIV_OPERAND_CURRENT_FIELD},
    {KIV_OPERAND_KIND_CURRENCY_FIELD, KIV_OPERAND_CURRENCY_FIELD},
    {KIV_OPERAND_KIND_CURRENCY_TAG56, KIV_OPERAND_CURRENCY_TAG56},
    {KIV_OPERAND_KIND_CURRENCY_TAG54, KIV_OPERAND_CURRENCY_TAG54},
    {KIV_OPERAND_KIND_CURRENCY_TAG55, KIV_OPERAND_CURRENCY_TAG55},
};

// Operand kinds that name a field by its id.
inline constexpr bool KivIsFieldOperandKind(uint32_t kind)
{
    return kind == KIV_OPERAND_KIND_FIELD || kind == KIV_OPERAND_KIND_FIELD_TAG50 ||
           kind == KIV_OPERAND_KIND_FIELD_TAG51 || kind == KIV_OPERAND_KIND_CURRENT_FIELD;
}

// Operand kinds that name a part of a currency field.
inline constexpr bool KivIsCurrencyOperandKind(uint32_t kind)
{
    return kind >= KIV_OPERAND_KIND_CURRENCY_FIELD && kind <= KIV_OPERAND_KIND_CURRENCY_TAG55;
}

// Arithmetic operations of qualifiers and assignments and their API codes; an unknown API
// code reads as an addition, an unknown operation goes out as code 1.
inline constexpr CKivCodePair kKivArithOpCodes[] = {
    {KIV_ARITH_OP_ADD, 1},
    {KIV_ARITH_OP_SUBTRACT, 2},
    {KIV_ARITH_OP_MULTIPLY, 3},
    {KIV_ARITH_OP_DIVIDE, 4},
    {KIV_ARITH_OP_MODULO, 5},
    {KIV_ARITH_OP_NEGATE, 6},
};

// Multiple-match codes of a query operand: ours 0 to 2 travel as 1 to 3.
inline constexpr CKivCodePair kKivQueryMultiMatchCodes[] = {{0, 1}, {1, 2}, {2, 3}};

// The status-history operand: an enumeration value and an index.
class CKivStatHistoryValue
{
public:
    CKivStatHistoryValue() = default;
    CKivStatHistoryValue(uint32_t enumValue, uint32_t index);

    uint32_t GetEnum() const { return m_enum; }
    void SetEnum(uint32_t value) { m_enum = value; }
    uint32_t GetIndex() const { return m_index; }
    void SetIndex(uint32_t index) { m_index = index; }

    // A null record does nothing; true.
    bool CopyToApi(KivStatHistoryValue* out) const;
    bool Equals(const CKivStatHistoryValue& other) const;
    [[nodiscard]] bool EncodeText(CGNString& out) const;
    [[nodiscard]] bool DecodeText(char** cursor);
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor);

private:
    uint32_t m_enum = 0;
    uint32_t m_index = 1;
};

// A part of a currency field: the field id, the part tag and, for part tag 4, a currency
// code of at most three bytes.
class CKivCurrencyPartStruct
{
public:
    CKivCurrencyPartStruct() = default;
    CKivCurrencyPartStruct(uint32_t fieldId, uint32_t partTag, const char* code);

    uint32_t GetFirst() const { return m_fieldId; }
    void SetFirst(uint32_t fieldId) { m_fieldId = fieldId; }
    uint32_t GetSecond() const { return m_partTag; }
    void SetSecond(uint32_t partTag) { m_partTag = partTag; }
    const char* GetCode() const { return m_code; }
    // Keeps at most the first three bytes, never splitting a character.
    void SetCode(const char* code);

    // A null record does nothing; true.
    bool CopyToApi(KivCurrencyPartStruct* out) const;
    [[nodiscard]] bool EncodeText(CGNString& out) const;
    [[nodiscard]] bool DecodeText(char** cursor);
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor);

private:
    uint32_t m_fieldId = 0;
    uint32_t m_partTag = 0;
    char m_code[KIV_CURRENCY_CODE_SIZE] = {};
};

// A query operand: a form on a server, a qualifier over it, the field whose value is taken
// and what happens on several matches (0, 1 or 2).
class CKivQueryValueStruct
{
public:
    CKivQueryValueStruct();
    CKivQueryValueStruct(const CKivQueryValueStruct& other);
    CKivQueryValueStruct& operator=(const CKivQueryValueStruct& other);
    CKivQueryValueStruct(CKivQueryValueStruct&& other) noexcept = default;
    CKivQueryValueStruct& operator=(CKivQueryValueStruct&& other) noexcept = default;
    ~CKivQueryValueStruct();

    const char* GetSchema() const { return m_schema.GetName(); }
    void SetSchema(const char* name) { m_schema.SetName(name); }
    const char* GetServer() const { return m_server.GetName(); }
    void SetServer(const char* name) { m_server.SetName(name); }
    // Null when the query has no qualifier.
    const CKivQualifierStruct* GetQualifier() const { return m_qualifier.get(); }
    // A copy of the qualifier; null removes it.
    void SetQualifier(const CKivQualifierStruct* qualifier);
    uint32_t GetValueField() const { return m_valueField.GetId(); }
    void SetValueField(uint32_t fieldId) { m_valueField.SetId(fieldId); }
    uint32_t GetMultiMatchCode() const { return m_multiMatchCode; }
    void SetMultiMatchCode(uint32_t code) { m_multiMatchCode = code; }

    // API codes 1, 2, 3 become 0, 1, 2 (anything else 0). False when the qualifier was
    // refused.
    [[nodiscard]] bool SetFromApi(const KivQueryValueStruct& record);
    // The qualifier pointer is the qualifier's cached API record. False (with a violated
    // condition) for a match code outside 0 to 2.
    [[nodiscard]] bool CopyToApi(KivQueryValueStruct* out);

private:
    friend class CKivFieldValueOrArithStruct;
    // SetFromApi within a tree whose qualifiers and arithmetic nest depth deep already.
    [[nodiscard]] bool SetFromApiAt(const KivQueryValueStruct& record, int depth);

    CKivNameType m_schema;
    CKivServerNameType m_server;
    std::unique_ptr<CKivQualifierStruct> m_qualifier;
    CKivInternalId m_valueField;
    uint32_t m_multiMatchCode;
};

// An operand of a relation or an arithmetic expression. A new operand is an empty value.
class CKivFieldValueOrArithStruct
{
public:
    CKivFieldValueOrArithStruct();
    CKivFieldValueOrArithStruct(const CKivFieldValueOrArithStruct& other);
    CKivFieldValueOrArithStruct& operator=(const CKivFieldValueOrArithStruct& other);
    ~CKivFieldValueOrArithStruct();

    void CopyFrom(const CKivFieldValueOrArithStruct& other);
    uint32_t GetKind() const { return m_kind; }
    // The API tag of the kind; 0 for an unknown kind.
    uint32_t GetApiTag() const;
    // Deletes the payload; the kind stays.
    void FreePayload();

    // ---- setters (each replaces the payload) ----
    void SetField(uint32_t fieldId);        // kind 1
    void SetCurrentField(uint32_t fieldId); // kind 10
    // A field reference of kind 1, 6, 7 or 10; false for another kind.
    [[nodiscard]] bool SetFieldOfKind(uint32_t kind, uint32_t fieldId);
    void SetValue(const CKivValueStruct& value);
    void SetEmptyValue();
    void SetArith(const CKivArithOpStruct& arith);
    void SetStatHistory(uint32_t enumValue, uint32_t index);
    void SetValueSet(const CKivValueList& values);
    void SetNumber(uint32_t number);
    void SetQuery(const CKivQueryValueStruct& query);
    void SetCurrencyField(uint32_t fieldId, uint32_t partTag, const char* code); // kind 11
    // A currency part of kind 11 to 14; false for another kind.
    [[nodiscard]] bool SetCurrencyPart(uint32_t kind, uint32_t fieldId, uint32_t partTag, const char* code);

    // ---- payload (null, or 0, when the operand holds another kind) ----
    uint32_t GetFieldId() const;  // kinds 1, 6, 7, 10
    uint32_t GetNumber() const;   // kind 8
    const CKivValueStruct* GetValue() const;
    const CKivArithOpStruct* GetArith() const;
    const CKivStatHistoryValue* GetStatHistory() const;
    const CKivValueList* GetValueSet() const;
    const CKivQueryValueStruct* GetQuery() const;
    const CKivCurrencyPartStruct* GetCurrencyPart() const; // kinds 11 to 14

    // ---- client API ----
    // Replaces the operand by the record's. False (with a violated condition for an unknown
    // tag) when a part was refused.
    [[nodiscard]] bool SetFromApi(const KivFieldValueOrArithStruct& record);
    // Fills the cached operand record and copies it into out.
    [[nodiscard]] bool GetApiOperand(KivFieldValueOrArithStruct* out);
    // Fills out with sub-records of the copied form.
    [[nodiscard]] bool CopyToApi(KivFieldValueOrArithStruct* out);

    // ---- text ----
    void GetDisplayText(CGNString& out) const;
    [[nodiscard]] bool EncodeText(CGNString& out) const;
    [[nodiscard]] bool DecodeText(char** cursor, CKivStatusList* status = nullptr);
    // The same at a cursor; *endsText (when given) tells whether the text ended with a value.
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor, CKivStatusList* status = nullptr, bool* endsText = nullptr);

    // ---- comparison (kvfqualeval.cpp) ----
    // Operands of different kinds are unequal; field references and currency parts are equal
    // by their field id (never by a field's contents), values by CKivValueStruct's comparisons,
    // arithmetic and status histories by their structure. Greater and less hold only between
    // two values. Each twin ignores letter case in the values it compares.
    bool IsEqual(const CKivFieldValueOrArithStruct& other) const;
    bool IsEqualNoCase(const CKivFieldValueOrArithStruct& other) const;
    bool IsGreater(const CKivFieldValueOrArithStruct& other) const;
    bool IsGreaterNoCase(const CKivFieldValueOrArithStruct& other) const;
    bool IsGreaterOrEqual(const CKivFieldValueOrArithStruct& other) const;
    bool IsGreaterOrEqualNoCase(const CKivFieldValueOrArithStruct& other) const;
    bool IsLess(const CKivFieldValueOrArithStruct& other) const;
    bool IsLessNoCase(const CKivFieldValueOrArithStruct& other) const;
    bool IsLessOrEqual(const CKivFieldValueOrArithStruct& other) const;
    bool IsLessOrEqualNoCase(const CKivFieldValueOrArithStruct& other) const;
    bool IsNotEqual(const CKivFieldValueOrArithStruct& other) const;
    bool IsNotEqualNoCase(const CKivFieldValueOrArithStruct& other) const;

    // Empties out, then adds each field id that the operand refers to once: a field, the
    // fields of an arithmetic's operands, 15 for a status history, a currency part's field.
    // Values, value sets and numbers refer to none; other kinds report a violated condition.
    void GetReferencedFieldIds(CKivInternalIdList& out) const;

private:
    friend class CKivArithOpStruct;
    friend class CKivRelOpStruct;
    [[nodiscard]] bool SetFromApiAt(const KivFieldValueOrArithStruct& record, int depth);

    bool Equal(const CKivFieldValueOrArithStruct& other, bool ignoreCase) const;
    void CollectFieldIds(CKivInternalIdList& out) const;

    using Payload = std::variant<std::monostate, uint32_t, CKivValueStruct, std::unique_ptr<CKivArithOpStruct>,
                                 CKivStatHistoryValue, CKivValueList, CKivQueryValueStruct, CKivCurrencyPartStruct>;

    // API records that the operand made for one of the two API forms. The operand record's
    // value (tag 2) or value set (tag 5) is a deep copy owned here; its other pointers lead
    // to the records below, reused from call to call.
    struct ApiRecords
    {
        KivFieldValueOrArithStruct operand{};
        KivArithOpStruct* arith = nullptr;
        KivCurrencyPartStruct* currencyPart = nullptr;
        KivQueryValueStruct* query = nullptr;

        void ReleaseOperand();
        void Release();
    };

    [[nodiscard]] bool FillApiOperand(ApiRecords& records, bool copied);

    uint32_t m_kind;
    Payload m_payload;
    ApiRecords m_cached;
    ApiRecords m_copied;
};

// An arithmetic expression used as an operand.
class CKivArithOpStruct
{
public:
    CKivArithOpStruct();
    CKivArithOpStruct(const CKivArithOpStruct& other);
    CKivArithOpStruct& operator=(const CKivArithOpStruct& other);
    ~CKivArithOpStruct();

    uint32_t GetOperation() const { return m_operation; }
    void SetOperation(uint32_t operation) { m_operation = operation; }
    const CKivFieldValueOrArithStruct& GetLeft() const { return m_left; }
    const CKivFieldValueOrArithStruct& GetRight() const { return m_right; }
    void SetLeft(const CKivFieldValueOrArithStruct& operand);
    void SetRight(const CKivFieldValueOrArithStruct& operand);
    void SetLeftArith(const CKivArithOpStruct& arith);
    void SetRightArith(const CKivArithOpStruct& arith);
    void SetLeftValue(const CKivValueStruct& value);
    void SetRightValue(const CKivValueStruct& value);

    // API operation 1 to 6 stored as 0 to 5, anything else as 0.
    [[nodiscard]] bool SetFromApi(const KivArithOpStruct& record);
    // Fill out with the cached form of both operands.
    [[nodiscard]] bool GetApiArith(KivArithOpStruct* out);
    [[nodiscard]] bool CopyToApi(KivArithOpStruct* out);

    [[nodiscard]] bool EncodeText(CGNString& out) const;
    [[nodiscard]] bool DecodeText(char** cursor, CKivStatusList* status = nullptr);
    // The same at a cursor; *endsText (when given) tells whether the text ended with a value.
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor, CKivStatusList* status = nullptr, bool* endsText = nullptr);

    // The same operation and equal operands (case counts).
    bool Equals(const CKivArithOpStruct& other) const;

private:
    friend class CKivFieldValueOrArithStruct;
    [[nodiscard]] bool SetFromApiAt(const KivArithOpStruct& record, int depth);

    uint32_t ApiOperation() const;

    uint32_t m_operation;
    CKivFieldValueOrArithStruct m_left;
    CKivFieldValueOrArithStruct m_right;
};

// A comparison of two operands. A new relation is "=" of two empty values.
class CKivRelOpStruct
{
public:
    CKivRelOpStruct();
    CKivRelOpStruct(const CKivRelOpStruct& other);
    CKivRelOpStruct& operator=(const CKivRelOpStruct& other);
    ~CKivRelOpStruct();

    uint32_t GetOperation() const { return m_operation; }
    const CKivFieldValueOrArithStruct& GetLeft() const { return m_left; }
    const CKivFieldValueOrArithStruct& GetRight() const { return m_right; }

    // Each stores copies of both operands and its operation.
    void SetEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetGreater(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetGreaterEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetLess(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetLessEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetNotEqual(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetLike(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    void SetIn(const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);
    // Any operation 1 to 8; false (nothing changed) for another.
    [[nodiscard]] bool Set(uint32_t operation, const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);

    // Another operation than 1 to 8 leaves the relation unchanged (false).
    [[nodiscard]] bool SetFromApi(const KivRelOpStruct& record);
    // The cached relational record, refreshed; null when it cannot be made.
    KivRelOpStruct* GetApiRelOp();
    [[nodiscard]] bool CopyToApi(KivRelOpStruct* out);

    void GetDisplayText(CGNString& out) const;
    [[nodiscard]] bool EncodeText(CGNString& out) const;
    [[nodiscard]] bool DecodeText(char** cursor, CKivStatusList* status = nullptr);
    // The same at a cursor; *endsText (when given) tells whether the text ended with a value.
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor, CKivStatusList* status = nullptr, bool* endsText = nullptr);

    // ---- evaluation (kvfqualeval.cpp) ----
    // The same operation and equal operands (case counts).
    bool Equals(const CKivRelOpStruct& other) const;
    // Whether the relation holds between its operands as they stand (fields compare as
    // references). IN reports a violated condition and is false.
    bool Evaluate(bool ignoreCase) const;
    // LIKE of two character or diary values: the left text against the right pattern.
    bool EvaluateLike(bool ignoreCase) const;

private:
    friend class CKivQualifierStruct;
    [[nodiscard]] bool SetFromApiAt(const KivRelOpStruct& record, int depth);
    // Set with an operation known to be one of 1 to 8, which cannot fail.
    void SetKnown(uint32_t operation, const CKivFieldValueOrArithStruct& left, const CKivFieldValueOrArithStruct& right);

    uint32_t m_operation;
    CKivFieldValueOrArithStruct m_left;
    CKivFieldValueOrArithStruct m_right;
    KivRelOpStruct* m_apiRecord;
};

// One node of a qualifier tree: 0 the empty qualifier, 1 AND, 2 OR, 3 NOT, 4 a relation,
// 5 a field's own qualifier. A node owns its children and relation.
class CKivQualifierStruct
{
public:
    CKivQualifierStruct();
    CKivQualifierStruct(const CKivQualifierStruct& other);
    CKivQualifierStruct& operator=(const CKivQualifierStruct& other);
    ~CKivQualifierStruct();

    void CopyFrom(const CKivQualifierStruct& other);
    // Deletes the children and the relation and releases every API record; the operation
    // stays.
    void Free();
    // Deletes the children and the relation; the empty qualifier.
    void Clear();

    uint32_t GetOperation() const { return m_operation; }
    // Sets the operation and makes what it needs and is missing (empty children, a new
    // relation).
    void SetOperation(uint32_t operation);
    // Each takes copies and drops the parts that its operation does not use.
    void SetAnd(const CKivQualifierStruct& left, const CKivQualifierStruct& right);
    void SetOr(const CKivQualifierStruct& left, const CKivQualifierStruct& right);
    void SetNot(const CKivQualifierStruct& operand);
    void SetRelOp(const CKivRelOpStruct& relation);
    void SetFieldQualifier(uint32_t fieldId);
    // Replace one child by a copy.
    void SetLeft(const CKivQualifierStruct& node);
    void SetRight(const CKivQualifierStruct& node);

    const CKivQualifierStruct* GetLeft() const { return m_left.get(); }
    const CKivQualifierStruct* GetRight() const { return m_right.get(); }
    const CKivQualifierStruct* GetNegated() const { return m_negated.get(); }
    CKivRelOpStruct* GetRelOp() const { return m_relation.get(); }
    uint32_t GetFieldId() const { return m_fieldId; }

    // Replaces the tree by the record's (null gives the empty qualifier). False when a part
    // was refused: an unknown operation or tag, or nesting deeper than
    // KIV_QUALIFIER_MAX_DEPTH; the refused part stays empty.
    [[nodiscard]] bool SetFromApi(const KivQualifierStruct* record);
    // The cached record tree, refreshed; null when it cannot be made.
    KivQualifierStruct* GetApiQualifier();
    [[nodiscard]] bool CopyToApi(KivQualifierStruct* out);

    // A readable rendering that nothing reads back.
    void GetDisplayText(CGNString& out) const;
    // The encoded text of definitions; false when a part has no encoded form.
    [[nodiscard]] bool EncodeText(CGNString& out) const;
    // Reads one encoded qualifier at *cursor and moves the cursor past it (to null when the
    // text ends with a value). Nothing past the text's end is read. False for a text that
    // does not decode; a status list, when given, then receives error 402.
    [[nodiscard]] bool DecodeText(char** cursor, CKivStatusList* status = nullptr);
    // The same at a cursor; *endsText (when given) tells whether the text ended with a value.
    [[nodiscard]] bool DecodeText(CKivTextCursor& cursor, CKivStatusList* status = nullptr, bool* endsText = nullptr);

    // ---- evaluation and building (kvfqualeval.cpp) ----
    // Structural equality of two trees.
    bool Equals(const CKivQualifierStruct& other) const;
    // The tree's truth where every relation compares its operands as they stand: the empty
    // qualifier is true, a field's own qualifier false; AND and OR stop at the first operand
    // that decides.
    bool Evaluate(bool ignoreCase) const;
    // The node becomes the relation "entry id (field 1) = the row's entry id".
    void SetEntryIdEquals(const CKivEntryListRow& row);
    // A new OR node that owns both operands.
    static CKivQualifierStruct* MakeOr(CKivQualifierStruct* left, CKivQualifierStruct* right);
    // The node becomes "the entry id is one of the rows' ids": a balanced OR tree whose leaves
    // follow the list's order (the empty qualifier for no rows). At most
    // KIV_QUALIFIER_MAX_ENTRY_IDS rows are taken: false when the list holds more (the tree then
    // covers the first of them) or when memory ran out (the qualifier is then empty).
    [[nodiscard]] bool BuildFromEntryIds(const CKivEntryListList& list);

private:
    friend class CKivQueryValueStruct;
    [[nodiscard]] bool SetFromApiAt(const KivQualifierStruct* record, int depth);
    void DropParts();
    void ReleaseCopyRecords();

    uint32_t m_operation;
    std::unique_ptr<CKivQualifierStruct> m_left;
    std::unique_ptr<CKivQualifierStruct> m_right;
    std::unique_ptr<CKivQualifierStruct> m_negated;
    std::unique_ptr<CKivRelOpStruct> m_relation;
    KivQualifierStruct* m_apiRecord;
    uint32_t m_fieldId;
    KivQualifierStruct* m_copyLeft;
    KivQualifierStruct* m_copyRight;
    KivQualifierStruct* m_copyNegated;
    KivRelOpStruct* m_copyRelation;
};
