/*
 * Holds the server's workflow objects and the qualifier and action records that rules own. The
 * rule parts are deep copies in the server pool: assignment and Replace copy records in, and the
 * Put methods copy them out into API blocks. The objects lie in one array, with indexes by name
 * and by form that store array positions, kept apart for each kind. The keys under which an object
 * was indexed are remembered beside it, so a change to an object must be followed by reindexing.
 * Two converters at the end carry the form list to and from the client API's record.
 */
#include "platform/kivapi/server/kivembeddedworkflow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// The copy and the free routine of each kind of action list.
bool CopyList(KivActiveLinkActionList* target, const KivActiveLinkActionList* source, KivPool pool)
{
    return KivCopyActiveLinkActionList(target, source, pool);
}

bool CopyList(KivFilterActionList* target, const KivFilterActionList* source, KivPool pool)
{
    return KivCopyFilterActionList(target, source, pool);
}

void FreeList(KivActiveLinkActionList* list)
{
    ClientApiFreeActiveLinkActionList(list, false);
}

void FreeList(KivFilterActionList* list)
{
    ClientApiFreeFilterActionList(list, false);
}

} // namespace

template <class ActionList>
CKivEmbeddedRulePartsOf<ActionList>::CKivEmbeddedRulePartsOf()
{
    // The records must be in a state that the free routines accept from the start, since Clear
    // runs on them in the destructor and at the head of both assignments.
    KivEmptyRecords(&m_qualifier, &m_actions, &m_elseActions);
}

template <class ActionList>
CKivEmbeddedRulePartsOf<ActionList>::CKivEmbeddedRulePartsOf(const CKivEmbeddedRulePartsOf& other)
    : CKivEmbeddedRulePartsOf()
{
    *this = other;
}

template <class ActionList>
CKivEmbeddedRulePartsOf<ActionList>& CKivEmbeddedRulePartsOf<ActionList>::operator=(
    const CKivEmbeddedRulePartsOf& other)
{
    // Clear would free the source's records if an object were assigned to itself.
    if (this != &other) {
        Clear();
        // Three separate statements instead of one && chain, so that each part is tried even after
        // another fails. m_whole then tells whether the copy is complete; a copy of an incomplete
        // source is itself marked incomplete.
        const bool qualifier = KivCopyQualifier(&m_qualifier, &other.m_qualifier, KivPool::Server);
        const bool actions = CopyList(&m_actions, &other.m_actions, KivPool::Server);
        const bool elseActions = CopyList(&m_elseActions, &other.m_elseActions, KivPool::Server);
        m_whole = qualifier && actions && elseActions && other.m_whole;
    }
    return *this;
}

template <class ActionList>
CKivEmbeddedRulePartsOf<ActionList>::CKivEmbeddedRulePartsOf(CKivEmbeddedRulePartsOf&& other) noexcept
    : CKivEmbeddedRulePartsOf()
{
    *this = std::move(other);
}

template <class ActionList>
CKivEmbeddedRulePartsOf<ActionList>& CKivEmbeddedRulePartsOf<ActionList>::operator=(
    CKivEmbeddedRulePartsOf&& other) noexcept
{
    if (this != &other) {
        // After Clear, the swap hands the source an empty set of parts marked whole, which leaves
        // it ready for use or destruction.
        Clear();
        std::swap(m_qualifier, other.m_qualifier);
        std::swap(m_actions, other.m_actions);
        std::swap(m_elseActions, other.m_elseActions);
        std::swap(m_whole, other.m_whole);
    }
    return *this;
}

template <class ActionList>
CKivEmbeddedRulePartsOf<ActionList>::~CKivEmbeddedRulePartsOf()
{
    Clear();
}

// Frees the three parts but leaves the object usable; having no parts counts as whole.
template <class ActionList>
void CKivEmbeddedRulePartsOf<ActionList>::Clear()
{
    ClientApiFreeQualifier(&m_qualifier, false);
    FreeList(&m_actions);
    FreeList(&m_elseActions);
    m_whole = true;
}

// A null argument keeps the held part, while a given one replaces it, even with an empty list. It
// is all or nothing: if the actions fail to copy after the qualifier succeeded, the new qualifier
// is freed and no held part changes.
template <class ActionList>
bool CKivEmbeddedRulePartsOf<ActionList>::Replace(const KivQualifierStruct* qualifier, const ActionList* actions,
    const ActionList* elseActions)
{
    // The parts given are copied before anything changes; the held ones are kept as they are.
    KivQualifierStruct newQualifier;
    ActionList newActions;
    ActionList newElseActions;
    KivEmptyRecords(&newQualifier, &newActions, &newElseActions);
    const bool copied = (qualifier == nullptr || KivCopyQualifier(&newQualifier, qualifier, KivPool::Server))
        && (actions == nullptr || CopyList(&newActions, actions, KivPool::Server))
        && (elseActions == nullptr || CopyList(&newElseActions, elseActions, KivPool::Server));
    if (copied) {
        if (qualifier != nullptr) {
            std::swap(m_qualifier, newQualifier);
        }
        if (actions != nullptr) {
            std::swap(m_actions, newActions);
        }
        if (elseActions != nullptr) {
            std::swap(m_elseActions, newElseActions);
        }
    }
    // After the swaps these locals hold the old parts; after a failure they hold whatever was
    // copied. Either way they are freed here.
    ClientApiFreeQualifier(&newQualifier, false);
    FreeList(&newActions);
    FreeList(&newElseActions);
    return copied;
}

// Copies out into API blocks, so the caller's record is independent of the held one. A null target
// means that the part is not wanted and counts as success; the two methods below work alike.
template <class ActionList>
bool CKivEmbeddedRulePartsOf<ActionList>::PutQualifier(KivQualifierStruct* out) const
{
    return out == nullptr || KivCopyQualifier(out, &m_qualifier, KivPool::Api);
}

template <class ActionList>
bool CKivEmbeddedRulePartsOf<ActionList>::PutActions(ActionList* out) const
{
    return out == nullptr || CopyList(out, &m_actions, KivPool::Api);
}

template <class ActionList>
bool CKivEmbeddedRulePartsOf<ActionList>::PutElseActions(ActionList* out) const
{
    return out == nullptr || CopyList(out, &m_elseActions, KivPool::Api);
}

// The member definitions stand in this source file, so other sources link against these two
// instances. Another kind of action list needs its own CopyList and FreeList and a line here.
template class CKivEmbeddedRulePartsOf<KivActiveLinkActionList>;
template class CKivEmbeddedRulePartsOf<KivFilterActionList>;

namespace {

// Keeps the positions ascending: 5 put into 1, 4, 7 goes before the 7. It does not look for
// duplicates, so the caller must not add a position twice.
void InsertPosition(std::vector<std::size_t>& positions, std::size_t position)
{
    positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
}

void ErasePosition(std::unordered_map<std::string, std::vector<std::size_t>>& index, const std::string& key,
    std::size_t position)
{
    const auto found = index.find(key);
    if (found == index.end()) {
        return;
    }
    std::vector<std::size_t>& positions = found->second;
    const auto at = std::lower_bound(positions.begin(), positions.end(), position);
    if (at != positions.end() && *at == position) {
        positions.erase(at);
    }
    // A form with no objects left loses its entry. The reference to its positions is dead after
    // this erase.
    if (positions.empty()) {
        index.erase(found);
    }
}

} // namespace

// Indexes the object at a position and records the keys used. It does not remove earlier keys, so
// an object already indexed must go through DropKeys first.
void CKivEmbeddedWorkflows::AddKeys(std::size_t position)
{
    const CKivEmbeddedWorkflowObject& object = m_objects[position];
    CKeys& keys = m_keys[position];
    keys.kind = object.kind;
    keys.name = object.name;
    keys.forms.clear();
    for (const std::string& form : object.forms) {
        // A form named twice is indexed once: A, B, A gives A, B. Otherwise ListByForm would
        // answer the same object twice.
        if (std::find(keys.forms.begin(), keys.forms.end(), form) == keys.forms.end()) {
            keys.forms.push_back(form);
        }
    }
    const std::size_t kind = KindSlot(object.kind);
    m_byName[kind].emplace(keys.name, position);
    for (const std::string& form : keys.forms) {
        InsertPosition(m_byForm[kind][form], position);
    }
}

// Works from the remembered keys and not from the object, whose name or forms may have changed
// since it was indexed.
void CKivEmbeddedWorkflows::DropKeys(std::size_t position)
{
    const CKeys& keys = m_keys[position];
    const std::size_t kind = KindSlot(keys.kind);
    const auto named = m_byName[kind].find(keys.name);
    // The name entry is removed only if it points at this position, so an entry that belongs to
    // another object stays.
    if (named != m_byName[kind].end() && named->second == position) {
        m_byName[kind].erase(named);
    }
    for (const std::string& form : keys.forms) {
        ErasePosition(m_byForm[kind], form, position);
    }
}

void CKivEmbeddedWorkflows::RebuildIndexes()
{
    for (std::size_t kind = 0; kind < 3; ++kind) {
        m_byName[kind].clear();
        m_byForm[kind].clear();
    }
    // One blank key record for each object, because AddKeys writes into the slot at its position.
    m_keys.assign(m_objects.size(), CKeys{});
    for (std::size_t position = 0; position < m_objects.size(); ++position) {
        AddKeys(position);
    }
}

// An object of the same kind and name is replaced in place and keeps its position in the lists. A
// new one goes to the end, which may move the array and so invalidate pointers that Find and the
// lists gave out.
void CKivEmbeddedWorkflows::Put(CKivEmbeddedWorkflowObject object)
{
    if (CKivEmbeddedWorkflowObject* held = Find(object.kind, object.name)) {
        const auto position = static_cast<std::size_t>(held - m_objects.data());
        DropKeys(position);
        *held = std::move(object);
        AddKeys(position);
    } else {
        m_objects.push_back(std::move(object));
        // m_keys must stay as long as m_objects, and AddKeys needs the slot to be there.
        m_keys.emplace_back();
        AddKeys(m_objects.size() - 1);
    }
}

CKivEmbeddedWorkflowObject* CKivEmbeddedWorkflows::Find(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    // The cast is sound because this method runs on a non-const store. A caller that changes the
    // name, kind or forms through the pointer must call Reindex afterwards.
    return const_cast<CKivEmbeddedWorkflowObject*>(std::as_const(*this).Find(kind, name));
}

const CKivEmbeddedWorkflowObject* CKivEmbeddedWorkflows::Find(CKivEmbeddedWorkflowKind kind,
    const std::string& name) const
{
    const auto& byName = m_byName[KindSlot(kind)];
    const auto found = byName.find(name);
    return found != byName.end() ? &m_objects[found->second] : nullptr;
}

bool CKivEmbeddedWorkflows::Remove(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    const CKivEmbeddedWorkflowObject* held = Find(kind, name);
    if (held == nullptr) {
        return false;
    }
    const auto position = static_cast<std::size_t>(held - m_objects.data());
    // Removing position 2 of five objects moves those at 3 and 4 to 2 and 3, so the positions in
    // both indexes no longer fit, and pointers to these objects now show a neighbour.
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(position));
    // Every later object moves down one place.
    RebuildIndexes();
    return true;
}

// To be called after an object is changed in place. The argument must be the stored object itself
// and not a copy, since its position comes from its address.
void CKivEmbeddedWorkflows::Reindex(const CKivEmbeddedWorkflowObject& object)
{
    const auto position = static_cast<std::size_t>(&object - m_objects.data());
    if (position >= m_objects.size()) {
        return;
    }
    DropKeys(position);
    AddKeys(position);
}

// Scans the whole array and answers in stored order. The pointers hold until the next Put or
// Remove.
std::vector<const CKivEmbeddedWorkflowObject*> CKivEmbeddedWorkflows::List(CKivEmbeddedWorkflowKind kind) const
{
    std::vector<const CKivEmbeddedWorkflowObject*> objects;
    for (const CKivEmbeddedWorkflowObject& object : m_objects) {
        if (object.kind == kind) {
            objects.push_back(&object);
        }
    }
    return objects;
}

std::vector<const CKivEmbeddedWorkflowObject*> CKivEmbeddedWorkflows::ListByForm(CKivEmbeddedWorkflowKind kind,
    const std::string& form) const
{
    std::vector<const CKivEmbeddedWorkflowObject*> objects;
    const auto found = m_byForm[KindSlot(kind)].find(form);
    if (found != m_byForm[KindSlot(kind)].end()) {
        // The positions are ascending, so the order is the same as in List.
        for (const std::size_t position : found->second) {
            objects.push_back(&m_objects[position]);
        }
    }
    return objects;
}

// Replaces the forms the object had; a null list leaves none. If the object is already stored, it
// needs a Reindex afterwards, since the forms are index keys.
void KivEmbeddedReadForms(const KivWorkflowConnect& forms, CKivEmbeddedWorkflowObject& object)
{
    object.connectType = forms.type;
    object.forms.clear();
    const KivNameList* list = forms.formList;
    for (uint32_t i = 0; list != nullptr && list->nameList != nullptr && i < list->numItems; ++i) {
        object.forms.push_back(KivEmbeddedText(list->nameList[i], KIV_NAME_SIZE));
    }
}

// On false, the list block may already hang on the record, which the caller still has to free.
bool KivEmbeddedPutForms(const CKivEmbeddedWorkflowObject& object, KivWorkflowConnect& out)
{
    out.type = object.connectType;
    out.formList = KivApiNew<KivNameList>();
    return out.formList != nullptr && KivEmbeddedPutNames(object.forms, out.formList);
}
