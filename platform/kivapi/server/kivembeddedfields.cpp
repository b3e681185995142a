/*
 * Converts qualifiers, field limits and display lists between client records, which are linked by
 * raw pointers, and model types that own their parts. Readers copy what a pointer leads to and
 * clear the pointer in the copy they keep, so the model never refers to the caller's memory.
 * Writers start from a record whose pointers are null and fill it step by step, so that after a
 * failed allocation the matching free call can release a half-built record. Qualifiers are trees
 * and are handled by recursion in both directions.
 */
#include "platform/kivapi/server/kivembeddedfields.h"

#include <cstring>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// Qualifier trees deeper than this are refused.
constexpr int kMaxDepth = 64;

// The tag decides which member of the union is valid, so nothing else of it is read. An unknown
// tag returns false, and that fails the whole qualifier.
bool ReadOperand(const KivFieldValueOrArithStruct& operand, CKivEmbeddedOperand& out)
{
    out.tag = operand.tag;
    switch (operand.tag) {
    case KIV_OPERAND_FIELD:
    case KIV_OPERAND_FIELD_TAG50:
    case KIV_OPERAND_FIELD_TAG51:
    case KIV_OPERAND_CURRENT_FIELD:
        out.word = operand.u.fieldId;
        return true;
    case KIV_OPERAND_NUMBER:
        out.word = operand.u.number;
        return true;
    case KIV_OPERAND_STAT_HISTORY:
        out.word = operand.u.statHistory.enumVal;
        out.word2 = operand.u.statHistory.index;
        return true;
    case KIV_OPERAND_VALUE:
        KivEmbeddedReadValue(operand.u.value, out.value);
        return true;
    default:
        return false;
    }
}

// Counterpart of ReadOperand. The default case writes a field id, which covers the four field
// tags; it relies on the operand holding a tag that ReadOperand accepts.
bool PutOperand(const CKivEmbeddedOperand& operand, KivFieldValueOrArithStruct& out)
{
    out.tag = operand.tag;
    switch (operand.tag) {
    case KIV_OPERAND_NUMBER:
        out.u.number = operand.word;
        return true;
    case KIV_OPERAND_STAT_HISTORY:
        out.u.statHistory.enumVal = operand.word;
        out.u.statHistory.index = operand.word2;
        return true;
    case KIV_OPERAND_VALUE:
        return KivEmbeddedPutValue(operand.value, out.u.value);
    default:
        out.u.fieldId = operand.word;
        return true;
    }
}

// Copies one node and, through itself, the nodes below it. On false, out may hold part of the tree
// and should not be used.
bool ReadNode(const KivQualifierStruct& node, CKivEmbeddedQualifier& out, int depth)
{
    // The root has depth 0, so a node at depth 64 is still read and one at 65 is refused. The
    // bound keeps a very deep or circular record from using up the stack.
    if (depth > kMaxDepth) {
        return false;
    }
    out = CKivEmbeddedQualifier{};
    out.operation = node.operation;
    switch (node.operation) {
    case KIV_COND_OP_NONE:
        return true;
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        if (node.u.andOr.operandLeft == nullptr || node.u.andOr.operandRight == nullptr) {
            return false;
        }
        // The vector gets its full size before the recursion, because the calls fill its elements
        // through references that a later growth would invalidate.
        out.operands.resize(2);
        return ReadNode(*node.u.andOr.operandLeft, out.operands[0], depth + 1) &&
               ReadNode(*node.u.andOr.operandRight, out.operands[1], depth + 1);
    case KIV_COND_OP_NOT:
        if (node.u.notQual == nullptr) {
            return false;
        }
        out.operands.resize(1);
        return ReadNode(*node.u.notQual, out.operands[0], depth + 1);
    case KIV_COND_OP_REL_OP:
        if (node.u.relOp == nullptr) {
            return false;
        }
        out.relation = node.u.relOp->operation;
        return ReadOperand(node.u.relOp->operandLeft, out.left) && ReadOperand(node.u.relOp->operandRight, out.right);
    case KIV_COND_OP_FROM_FIELD:
        out.fieldId = node.u.fieldId;
        return true;
    default:
        return false;
    }
}

// Makes one child node in a block of its own. If filling it fails, KivEmbeddedPutQualifier has
// already released what hangs below the child, so just the child's own block is left to release
// here.
KivQualifierStruct* PutChild(const CKivEmbeddedQualifier& node)
{
    auto* child = static_cast<KivQualifierStruct*>(KivApiAlloc(sizeof(KivQualifierStruct)));
    if (child != nullptr && !KivEmbeddedPutQualifier(node, *child)) {
        KivApiRelease(child);
        return nullptr;
    }
    return child;
}

// Expects as many operands as the operation needs, two for AND and OR and one for NOT, as ReadNode
// leaves them; the count is not checked. It does not clean up after itself:
// KivEmbeddedPutQualifier does.
bool PutNode(const CKivEmbeddedQualifier& node, KivQualifierStruct& out)
{
    out.operation = node.operation;
    switch (node.operation) {
    case KIV_COND_OP_AND:
    case KIV_COND_OP_OR:
        // Each pointer is stored in the record before it is tested. If the right child fails, the
        // left one is already linked and is released with the record, while the right pointer is
        // null.
        return (out.u.andOr.operandLeft = PutChild(node.operands[0])) != nullptr &&
               (out.u.andOr.operandRight = PutChild(node.operands[1])) != nullptr;
    case KIV_COND_OP_NOT:
        return (out.u.notQual = PutChild(node.operands[0])) != nullptr;
    case KIV_COND_OP_REL_OP:
        out.u.relOp = static_cast<KivRelOpStruct*>(KivApiAlloc(sizeof(KivRelOpStruct)));
        if (out.u.relOp == nullptr) {
            return false;
        }
        out.u.relOp->operation = node.relation;
        return PutOperand(node.left, out.u.relOp->operandLeft) && PutOperand(node.right, out.u.relOp->operandRight);
    case KIV_COND_OP_FROM_FIELD:
        out.u.fieldId = node.fieldId;
        return true;
    default:
        return true;
    }
}

// Copies the items into one API block. For an empty vector out is not touched, so the caller must
// have set it to null. The items are copied as bytes, so Item has to be a plain record that owns
// nothing.
template <class Item>
bool PutArray(const std::vector<Item>& items, Item*& out)
{
    if (items.empty()) {
        return true;
    }
    out = static_cast<Item*>(KivApiAllocArray(items.size(), sizeof(Item)));
    if (out == nullptr) {
        return false;
    }
    std::memcpy(out, items.data(), items.size() * sizeof(Item));
    return true;
}

// An empty text still gets a block holding just the terminator; false means that no memory was
// left.
bool PutText(const std::string& text, char*& out)
{
    return (out = KivApiStrDup(text.c_str())) != nullptr;
}

// A range bound: no text for an empty one.
bool PutRange(const std::string& text, char*& out)
{
    return text.empty() || PutText(text, out);
}

// A null text and an empty one become the same in the model, and the limit writer turns both into
// null.
std::string TextOf(const char* text)
{
    return text != nullptr ? text : "";
}

// A null pointer gives an empty vector whatever the count says.
template <class Item>
std::vector<Item> ArrayOf(const Item* items, uint32_t count)
{
    return items != nullptr ? std::vector<Item>(items, items + count) : std::vector<Item>();
}

} // namespace

bool KivEmbeddedReadQualifier(const KivQualifierStruct& qualifier, CKivEmbeddedQualifier& out)
{
    return ReadNode(qualifier, out, 0);
}

// Each level of the tree passes through here by way of PutChild, so a failure unwinds level by
// level, each releasing its own part.
bool KivEmbeddedPutQualifier(const CKivEmbeddedQualifier& qualifier, KivQualifierStruct& out)
{
    // Pointers must be null before anything is built, since the release on failure follows those
    // it finds set.
    std::memset(&out, 0, sizeof out);
    if (!PutNode(qualifier, out)) {
        ClientApiFreeQualifier(&out, false);
        return false;
    }
    return true;
}

bool KivEmbeddedReadLimit(const KivFieldLimitStruct& limit, CKivEmbeddedLimit& out)
{
    out = CKivEmbeddedLimit{};
    // This copies the caller's pointers along with the numbers. Each case below must clear the
    // pointers of its data type, and a new data type with pointers needs a case of its own.
    out.fixed = limit;
    auto& u = out.fixed.u;
    switch (limit.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
        out.low = TextOf(limit.u.charLimits.pattern);
        u.charLimits.pattern = nullptr;
        return true;
    case KIV_DATA_TYPE_ENUM:
        // Numbered lists come with their item numbers; every other style is read as a plain list
        // of names.
        if (limit.u.enumLimits.listStyle == KIV_ENUM_STYLE_NUMBERED) {
            out.items = ArrayOf(limit.u.enumLimits.u.items, limit.u.enumLimits.numItems);
        } else {
            for (uint32_t i = 0; limit.u.enumLimits.u.names != nullptr && i < limit.u.enumLimits.numItems; ++i) {
                KivEnumItemStruct item{};
                KivEmbeddedPutText(KivEmbeddedText(limit.u.enumLimits.u.names[i], KIV_NAME_SIZE), item.itemName,
                    KIV_NAME_SIZE);
                // A plain name has no number, so its position stands in: the names "New", "Open",
                // "Closed" get 0, 1, 2.
                item.itemNumber = i;
                out.items.push_back(item);
            }
        }
        // The count follows the items really read, so a null list with a count of 5 is kept as 0.
        u.enumLimits.numItems = static_cast<uint32_t>(out.items.size());
        u.enumLimits.u.names = nullptr;
        return true;
    case KIV_DATA_TYPE_DECIMAL:
        out.low = TextOf(limit.u.decimalLimits.rangeLow);
        out.high = TextOf(limit.u.decimalLimits.rangeHigh);
        u.decimalLimits.rangeLow = u.decimalLimits.rangeHigh = nullptr;
        return true;
    case KIV_DATA_TYPE_CURRENCY: {
        const KivCurrencyLimitsStruct& part = limit.u.currencyLimits;
        out.low = TextOf(part.rangeLow);
        out.high = TextOf(part.rangeHigh);
        out.functional = ArrayOf(part.functionalCurrencies.currencyDetailList, part.functionalCurrencies.numItems);
        out.allowable = ArrayOf(part.allowableCurrencies.currencyDetailList, part.allowableCurrencies.numItems);
        u.currencyLimits.rangeLow = u.currencyLimits.rangeHigh = nullptr;
        u.currencyLimits.functionalCurrencies = {};
        u.currencyLimits.allowableCurrencies = {};
        return true;
    }
    case KIV_DATA_TYPE_TABLE:
        // Clears the qualifier in the kept copy only; the next line still reads the caller's
        // record.
        std::memset(&u.tableLimits.qualifier, 0, sizeof u.tableLimits.qualifier);
        return KivEmbeddedReadQualifier(limit.u.tableLimits.qualifier, out.qualifier);
    default:
        return true;
    }
}

bool KivEmbeddedPutLimit(const CKivEmbeddedLimit& limit, KivFieldLimitStruct& out)
{
    // The kept record has null pointers, so whatever is not built below stays null for the release
    // at the end.
    out = limit.fixed;
    auto& u = out.u;
    bool built = true;
    switch (out.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
        // An empty pattern is left as a null pointer, not written as an empty text.
        built = limit.low.empty() || PutText(limit.low, u.charLimits.pattern);
        break;
    case KIV_DATA_TYPE_ENUM:
        // The kept count is already that of the items, but there is no array yet. It stays 0 until
        // the array stands, so that a release after a failed allocation does not walk a null list.
        u.enumLimits.numItems = 0;
        if (u.enumLimits.listStyle == KIV_ENUM_STYLE_NUMBERED) {
            built = PutArray(limit.items, u.enumLimits.u.items);
        } else if (!limit.items.empty()) {
            u.enumLimits.u.names = static_cast<KivNameType*>(KivApiAllocArray(limit.items.size(), sizeof(KivNameType)));
            built = u.enumLimits.u.names != nullptr;
            for (std::size_t i = 0; built && i < limit.items.size(); ++i) {
                // Plain lists carry names only; the item numbers are dropped, as reading derives
                // them from the position again.
                std::memcpy(u.enumLimits.u.names[i], limit.items[i].itemName, KIV_NAME_SIZE);
            }
        }
        if (built) {
            u.enumLimits.numItems = static_cast<uint32_t>(limit.items.size());
        }
        break;
    case KIV_DATA_TYPE_DECIMAL:
        built = PutRange(limit.low, u.decimalLimits.rangeLow) && PutRange(limit.high, u.decimalLimits.rangeHigh);
        break;
    case KIV_DATA_TYPE_CURRENCY: {
        KivCurrencyLimitsStruct& part = u.currencyLimits;
        built = PutRange(limit.low, part.rangeLow) && PutRange(limit.high, part.rangeHigh) &&
                PutArray(limit.functional, part.functionalCurrencies.currencyDetailList) &&
                PutArray(limit.allowable, part.allowableCurrencies.currencyDetailList);
        // The chain above stops at the first failure, so either list may not have been made. Each
        // count is therefore taken from its own pointer: if the functional list fails, both counts
        // are 0.
        part.functionalCurrencies.numItems =
            part.functionalCurrencies.currencyDetailList != nullptr ? static_cast<uint32_t>(limit.functional.size()) : 0;
        part.allowableCurrencies.numItems =
            part.allowableCurrencies.currencyDetailList != nullptr ? static_cast<uint32_t>(limit.allowable.size()) : 0;
        break;
    }
    case KIV_DATA_TYPE_TABLE:
        built = KivEmbeddedPutQualifier(limit.qualifier, u.tableLimits.qualifier);
        break;
    default:
        break;
    }
    // One release for every case, so a case only has to report failure and leave the record
    // consistent.
    if (!built) {
        ClientApiFreeFieldLimit(&out, false);
    }
    return built;
}

// Keeps each instance as a pair of its view id and its properties, in the order of the list. A
// null list gives no instances, whatever its count.
void KivEmbeddedReadDisplay(const KivDisplayInstanceList& list, CKivEmbeddedDisplay& out)
{
    out = CKivEmbeddedDisplay{};
    out.common = KivEmbeddedReadProps(&list.commonProps);
    for (uint32_t i = 0; list.dInstanceList != nullptr && i < list.numItems; ++i) {
        out.instances.emplace_back(list.dInstanceList[i].vui, KivEmbeddedReadProps(&list.dInstanceList[i].props));
    }
}

bool KivEmbeddedPutDisplay(const CKivEmbeddedDisplay& display, KivDisplayInstanceList& out)
{
    std::memset(&out, 0, sizeof out);
    bool built = KivEmbeddedPutProps(display.common, out.commonProps);
    if (built && !display.instances.empty()) {
        out.dInstanceList = static_cast<KivDisplayInstance*>(
            KivApiAllocArray(display.instances.size(), sizeof(KivDisplayInstance)));
        built = out.dInstanceList != nullptr;
        for (std::size_t i = 0; built && i < display.instances.size(); ++i) {
            out.dInstanceList[i].vui = display.instances[i].first;
            built = KivEmbeddedPutProps(display.instances[i].second, out.dInstanceList[i].props);
            // The count grows with the array, so a release after a failure at the third of five
            // instances covers three and not the two that were never filled.
            out.numItems = static_cast<uint32_t>(i + 1);
        }
    }
    if (!built) {
        ClientApiFreeDisplayInstanceList(&out, false);
    }
    return built;
}

// Must run again whenever the field's limit changes, since the checks are copies. It goes by the
// data type in the limit, not by that of the field.
void KivEmbeddedApplyLimitChecks(CKivEmbeddedField& field)
{
    const KivFieldLimitStruct& limit = field.limit.fixed;
    // Both are reset first, so that a limit of another kind leaves no old check behind. rangeLow
    // and rangeHigh may keep old numbers, which count only while hasRange is true.
    field.maxLength = 0;
    field.hasRange = false;
    switch (limit.dataType) {
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
        field.maxLength = limit.u.charLimits.maxLength;
        break;
    case KIV_DATA_TYPE_INTEGER:
        field.hasRange = true;
        field.rangeLow = limit.u.intLimits.rangeLow;
        field.rangeHigh = limit.u.intLimits.rangeHigh;
        break;
    case KIV_DATA_TYPE_REAL:
        field.hasRange = true;
        field.rangeLow = limit.u.realLimits.rangeLow;
        field.rangeHigh = limit.u.realLimits.rangeHigh;
        break;
    // Decimal and currency ranges are kept as text in the limit and set no numeric range here.
    default:
        break;
    }
}
