#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kivapi/kivrec_qual.h"
#include "platform/kivapi/kivrec_summary.h"
#include "platform/kivapi/kivrec_workflow.h"
#include "platform/kivapi/server/kivembeddedvalue.h"

// What an embedded server keeps of its workflow objects (active links, filters, escalations):
// the name, forms and change time they share, and what each kind adds. Part of a server's
// model, used under its lock.

enum class CKivEmbeddedWorkflowKind { ActiveLink, Filter, Escalation };

// The qualifier and the two action lists of a rule (an active link's, or a filter's or an
// escalation's, which run filter actions), kept as the server's own copies in the library's
// pool and answered as copies of API blocks, both made by the client API's copy routines.
template <class ActionList>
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

    // Replaces the parts given by copies of them (a null part stays as it was). False when
    // memory ran out: the parts are then all as they were.
    bool Replace(const KivQualifierStruct* qualifier, const ActionList* actions, const ActionList* elseActions);

    // Each fills an empty record with API blocks (nothing for null); false when memory ran out
    // (the record is then empty).
    bool PutQualifier(KivQualifierStruct* out) const;
    bool PutActions(ActionList* out) const;
    bool PutElseActions(ActionList* out) const;

    // False when this holder was made as a copy of another and memory ran out, so that parts
    // are missing.
    bool IsWhole() const { return m_whole; }

private:
    void Clear();

    KivQualifierStruct m_qualifier;
    ActionList m_actions;
    ActionList m_elseActions;
    bool m_whole = true;
};

using CKivEmbeddedRuleParts = CKivEmbeddedRulePartsOf<KivActiveLinkActionList>;
using CKivEmbeddedFilterRuleParts = CKivEmbeddedRulePartsOf<KivFilterActionList>;

extern template class CKivEmbeddedRulePartsOf<KivActiveLinkActionList>;
extern template class CKivEmbeddedRulePartsOf<KivFilterActionList>;

// The definition of an active link beyond its name, forms and change time.
struct CKivEmbeddedActiveLink
{
    uint32_t order = 0;
    std::vector<uint32_t> groups{};
    uint32_t executeMask = 0;
    uint32_t controlField = 0;
    uint32_t focusField = 0;
    uint32_t enable = 0;
    CKivEmbeddedRuleParts parts{}; // run-if qualifier, actions and else actions
    std::string helpText{};
    std::string ownerUser{};
    std::string lastChangedUser{};
    std::string changeDiary{};
    std::vector<CKivEmbeddedProp> props{};
    uint32_t errorHandlerOption = 0;
    std::string errorHandlerName{};
};

// What filters and escalations share beyond their name, forms and change time: they run filter
// actions.
struct CKivEmbeddedFilterRule
{
    uint32_t enable = 0;
    CKivEmbeddedFilterRuleParts parts{}; // run-if qualifier, actions and else actions
    std::string helpText{};
    std::string ownerUser{};
    std::string lastChangedUser{};
    std::string changeDiary{};
    std::vector<CKivEmbeddedProp> props{};
};

struct CKivEmbeddedFilter : CKivEmbeddedFilterRule
{
    uint32_t order = 0;
    uint32_t opSet = 0; // the operations that run the filter
    uint32_t errorHandlerOption = 0;
    std::string errorHandlerName{};
};

struct CKivEmbeddedEscalation : CKivEmbeddedFilterRule
{
    KivEscalationTimeStruct time{}; // kind 1: an interval; kind 2: four values
};

struct CKivEmbeddedWorkflowObject
{
    CKivEmbeddedWorkflowKind kind = CKivEmbeddedWorkflowKind::ActiveLink;
    std::string name;
    uint32_t changeTime = 0;        // seconds since 1970
    uint32_t connectType = 1;       // form attachment: 1, the forms listed
    std::vector<std::string> forms; // the forms it is attached to
    CKivEmbeddedActiveLink activeLink{};  // active links only
    CKivEmbeddedFilter filter{};          // filters only
    CKivEmbeddedEscalation escalation{};  // escalations only
};

// The workflow objects of one server, in the order they were first put; names compare byte for
// byte within a kind. Indexed by kind and name and by kind and form, so that a lookup and a
// form's list cost what their answer holds. A change of an object's name or forms made through
// Find's pointer is told to the collection with Reindex before the next lookup or list.
class CKivEmbeddedWorkflows
{
public:
    // Puts the object in place of one of its kind and name, or appends it; an object moved in
    // is kept without a copy.
    void Put(CKivEmbeddedWorkflowObject object);
    // Null when the server holds no object of the kind and name. The object stays where it is
    // until an object is put or removed.
    CKivEmbeddedWorkflowObject* Find(CKivEmbeddedWorkflowKind kind, const std::string& name);
    const CKivEmbeddedWorkflowObject* Find(CKivEmbeddedWorkflowKind kind, const std::string& name) const;
    bool Remove(CKivEmbeddedWorkflowKind kind, const std::string& name);
    // Takes a held object's name and forms, as changed in place, into the indexes.
    void Reindex(const CKivEmbeddedWorkflowObject& object);
    // The objects of the kind, in order, without copies; valid as Find's answer is.
    std::vector<const CKivEmbeddedWorkflowObject*> List(CKivEmbeddedWorkflowKind kind) const;
    // The objects of the kind attached to the form, in order.
    std::vector<const CKivEmbeddedWorkflowObject*> ListByForm(CKivEmbeddedWorkflowKind kind,
        const std::string& form) const;

private:
    // What the indexes hold of the object at a position.
    struct CKeys
    {
        CKivEmbeddedWorkflowKind kind = CKivEmbeddedWorkflowKind::ActiveLink;
        std::string name;
        std::vector<std::string> forms; // each form once
    };
    using CIndex = std::unordered_map<std::string, std::vector<std::size_t>>; // positions, ascending

    static std::size_t KindSlot(CKivEmbeddedWorkflowKind kind) { return static_cast<std::size_t>(kind); }
    void AddKeys(std::size_t position);
    void DropKeys(std::size_t position);
    void RebuildIndexes();

    std::vector<CKivEmbeddedWorkflowObject> m_objects;
    std::vector<CKeys> m_keys; // by position
    std::unordered_map<std::string, std::size_t> m_byName[3];
    CIndex m_byForm[3];
};

// Takes the form attachment into the object: its connect type and its forms.
void KivEmbeddedReadForms(const KivWorkflowConnect& forms, CKivEmbeddedWorkflowObject& object);

// Builds the form attachment of API blocks; false when memory runs out (what was made stays in
// out for ClientApiFreeWorkflowConnect).
bool KivEmbeddedPutForms(const CKivEmbeddedWorkflowObject& object, KivWorkflowConnect& out);
