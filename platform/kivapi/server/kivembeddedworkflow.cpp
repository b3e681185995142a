#include "platform/kivapi/server/kivembeddedworkflow.h"

#include <algorithm>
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
    if (this != &other) {
        Clear();
        const bool qualifier = KivCopyQualifier(&m_qualifier, &other.m_qualifier, KivPool::Library);
        const bool actions = CopyList(&m_actions, &other.m_actions, KivPool::Library);
        const bool elseActions = CopyList(&m_elseActions, &other.m_elseActions, KivPool::Library);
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

template <class ActionList>
void CKivEmbeddedRulePartsOf<ActionList>::Clear()
{
    ClientApiFreeQualifier(&m_qualifier, false);
    FreeList(&m_actions);
    FreeList(&m_elseActions);
    m_whole = true;
}

template <class ActionList>
bool CKivEmbeddedRulePartsOf<ActionList>::Replace(const KivQualifierStruct* qualifier, const ActionList* actions,
    const ActionList* elseActions)
{
    // The parts given are copied before anything changes; the held ones are kept as they are.
    KivQualifierStruct newQualifier;
    ActionList newActions;
    ActionList newElseActions;
    KivEmptyRecords(&newQualifier, &newActions, &newElseActions);
    const bool copied = (qualifier == nullptr || KivCopyQualifier(&newQualifier, qualifier, KivPool::Library))
        && (actions == nullptr || CopyList(&newActions, actions, KivPool::Library))
        && (elseActions == nullptr || CopyList(&newElseActions, elseActions, KivPool::Library));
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
    ClientApiFreeQualifier(&newQualifier, false);
    FreeList(&newActions);
    FreeList(&newElseActions);
    return copied;
}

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

template class CKivEmbeddedRulePartsOf<KivActiveLinkActionList>;
template class CKivEmbeddedRulePartsOf<KivFilterActionList>;

void CKivEmbeddedWorkflows::Put(CKivEmbeddedWorkflowObject object)
{
    if (CKivEmbeddedWorkflowObject* held = Find(object.kind, object.name)) {
        *held = std::move(object);
    } else {
        m_objects.push_back(std::move(object));
    }
}

CKivEmbeddedWorkflowObject* CKivEmbeddedWorkflows::Find(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    return const_cast<CKivEmbeddedWorkflowObject*>(std::as_const(*this).Find(kind, name));
}

const CKivEmbeddedWorkflowObject* CKivEmbeddedWorkflows::Find(CKivEmbeddedWorkflowKind kind,
    const std::string& name) const
{
    const auto found = std::find_if(m_objects.begin(), m_objects.end(),
        [&](const CKivEmbeddedWorkflowObject& held) { return held.kind == kind && held.name == name; });
    return found != m_objects.end() ? &*found : nullptr;
}

bool CKivEmbeddedWorkflows::Remove(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    return std::erase_if(m_objects, [&](const CKivEmbeddedWorkflowObject& held) {
        return held.kind == kind && held.name == name;
    }) > 0;
}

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

void KivEmbeddedReadForms(const KivWorkflowConnect& forms, CKivEmbeddedWorkflowObject& object)
{
    object.connectType = forms.type;
    object.forms.clear();
    const KivNameList* list = forms.formList;
    for (uint32_t i = 0; list != nullptr && list->nameList != nullptr && i < list->numItems; ++i) {
        object.forms.push_back(KivEmbeddedText(list->nameList[i], KIV_NAME_SIZE));
    }
}

bool KivEmbeddedPutForms(const CKivEmbeddedWorkflowObject& object, KivWorkflowConnect& out)
{
    out.type = object.connectType;
    out.formList = KivApiNew<KivNameList>();
    return out.formList != nullptr && KivEmbeddedPutNames(object.forms, out.formList);
}
