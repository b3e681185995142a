#pragma once

#include <cstddef>
#include <vector>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_workflow.h"

// Deep copies of the client API's qualifier and action records, each block made by a given
// allocator: the server keeps its own copies in the library's pool and answers with copies made
// of API blocks. A copy never points into its source: a block that cannot be allocated is
// left null (and its count 0), and Ok() then answers false; the record's free routine
// releases whatever the copy holds.
class CKivEmbeddedRecordCopier
{
public:
    using Allocator = void* (*)(std::size_t size);
    explicit CKivEmbeddedRecordCopier(Allocator alloc) : m_alloc(alloc) {}

    bool Ok() const { return m_ok; }

    void Qualifier(KivQualifierStruct& target, const KivQualifierStruct& source);
    void Action(KivActiveLinkAction& target, const KivActiveLinkAction& source);
    void FilterAction(KivFilterAction& target, const KivFilterAction& source);

    // A copy of a counted list's items (copyItem fixes each item after its bytes are taken).
    template <class Item>
    Item* Items(const Item* source, uint32_t& count, void (CKivEmbeddedRecordCopier::*copyItem)(Item&, const Item&))
    {
        if (source == nullptr || count == 0) {
            count = 0;
            return nullptr;
        }
        auto* items = static_cast<Item*>(Block(source, sizeof(Item) * count));
        if (items == nullptr) {
            count = 0;
            return nullptr;
        }
        for (uint32_t i = 0; copyItem != nullptr && i < count; ++i) {
            (this->*copyItem)(items[i], source[i]);
        }
        return items;
    }

    void Value(KivValueStruct& target, const KivValueStruct& source);
    void Props(KivPropList& target, const KivPropList& source);

private:
    // A new block holding size bytes of source; null (and failure) when none can be made.
    void* Block(const void* source, std::size_t size);
    char* Text(const char* text);
    template <class Record>
    Record* Dup(const Record* source)
    {
        return source != nullptr ? static_cast<Record*>(Block(source, sizeof(Record))) : nullptr;
    }

    void Operand(KivFieldValueOrArithStruct& target, const KivFieldValueOrArithStruct& source);
    void Prop(KivPropStruct& target, const KivPropStruct& source);
    void Assign(KivAssignStruct& target, const KivAssignStruct& source);
    void AssignField(KivAssignFieldStruct& target, const KivAssignFieldStruct& source);
    void FieldAssign(KivFieldAssignStruct& target, const KivFieldAssignStruct& source);
    void FieldAssigns(KivFieldAssignList& target, const KivFieldAssignList& source);
    void PushField(KivPushFieldsStruct& target, const KivPushFieldsStruct& source);
    void MacroParm(KivMacroParmStruct& target, const KivMacroParmStruct& source);
    void ComValue(KivCOMValueStruct& target, const KivCOMValueStruct& source);
    void ComParm(KivCOMParmStruct& target, const KivCOMParmStruct& source);
    void ComMethod(KivCOMMethodStruct& target, const KivCOMMethodStruct& source);
    void Dde(KivDDEStruct& target, const KivDDEStruct& source);
    void Plain(KivSortStruct&, const KivSortStruct&) {}

    Allocator m_alloc;
    bool m_ok = true;
};

// The qualifier and the two action lists of a rule (an active link's, or a filter's or an
// escalation's, which run filter actions), kept as deep copies in the library's pool; copies of
// the holder copy them again.
template <class Action, class ActionList>
class CKivEmbeddedRulePartsOf
{
public:
    CKivEmbeddedRulePartsOf();
    CKivEmbeddedRulePartsOf(const CKivEmbeddedRulePartsOf& other);
    CKivEmbeddedRulePartsOf& operator=(const CKivEmbeddedRulePartsOf& other);
    // A move takes the other's copies over and allocates nothing.
    CKivEmbeddedRulePartsOf(CKivEmbeddedRulePartsOf&& other) noexcept;
    CKivEmbeddedRulePartsOf& operator=(CKivEmbeddedRulePartsOf&& other) noexcept;
    ~CKivEmbeddedRulePartsOf();

    // Each replaces its part by a copy of the record (null: empty); false when memory ran out.
    bool SetQualifier(const KivQualifierStruct* qualifier);
    bool SetActions(const ActionList* actions);
    bool SetElseActions(const ActionList* actions);

    // Each fills an empty record with API blocks; false when memory ran out (what was made
    // stays in out for its free routine).
    bool PutQualifier(KivQualifierStruct* out) const;
    bool PutActions(ActionList* out) const;
    bool PutElseActions(ActionList* out) const;

    // False when this holder was made as a copy of another and memory ran out, so that parts
    // are missing.
    bool IsWhole() const { return m_whole; }

private:
    void Clear();
    static bool CopyList(std::vector<Action>& target, const Action* items, uint32_t count);
    static bool PutList(const std::vector<Action>& actions, ActionList* out);

    KivQualifierStruct m_qualifier;
    std::vector<Action> m_actions;
    std::vector<Action> m_elseActions;
    bool m_whole = true;
};

using CKivEmbeddedRuleParts = CKivEmbeddedRulePartsOf<KivActiveLinkAction, KivActiveLinkActionList>;
using CKivEmbeddedFilterRuleParts = CKivEmbeddedRulePartsOf<KivFilterAction, KivFilterActionList>;

extern template class CKivEmbeddedRulePartsOf<KivActiveLinkAction, KivActiveLinkActionList>;
extern template class CKivEmbeddedRulePartsOf<KivFilterAction, KivFilterActionList>;
