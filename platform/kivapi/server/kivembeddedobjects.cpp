// What the embedded servers keep of forms, workflow objects and SQL answers.

#include <algorithm>
#include <utility>

#include "platform/kivapi/server/kivembedded.h"

void CKivEmbeddedModel::PutForm(const CKivEmbeddedForm& form)
{
    m_forms.Put(form);
}

void CKivEmbeddedModel::PutWorkflowObject(CKivEmbeddedWorkflowObject object)
{
    // Kind and name together identify an object, so objects of different kinds can share a name. A
    // match is overwritten where it stands and keeps its position; a new object goes to the end.
    const auto found = std::find_if(m_workflowObjects.begin(), m_workflowObjects.end(),
        [&](const CKivEmbeddedWorkflowObject& held) { return held.kind == object.kind && held.name == object.name; });
    if (found != m_workflowObjects.end()) {
        *found = std::move(object);
    } else {
        m_workflowObjects.push_back(std::move(object));
    }
}

std::vector<CKivEmbeddedWorkflowObject> CKivEmbeddedModel::GetWorkflowObjects(CKivEmbeddedWorkflowKind kind) const
{
    // The result holds copies in stored order, so changing them leaves the model as it was. It is
    // empty when no object has the kind.
    std::vector<CKivEmbeddedWorkflowObject> result;
    std::copy_if(m_workflowObjects.begin(), m_workflowObjects.end(), std::back_inserter(result),
        [&](const CKivEmbeddedWorkflowObject& object) { return object.kind == kind; });
    return result;
}

CKivEmbeddedWorkflowObject* CKivEmbeddedModel::FindWorkflowObject(CKivEmbeddedWorkflowKind kind,
    const std::string& name)
{
    const auto found = std::find_if(m_workflowObjects.begin(), m_workflowObjects.end(),
        [&](const CKivEmbeddedWorkflowObject& held) { return held.kind == kind && held.name == name; });
    // The pointer leads into the vector, so adding or removing an object can make it stale.
    return found != m_workflowObjects.end() ? &*found : nullptr;
}

bool CKivEmbeddedModel::RemoveWorkflowObject(CKivEmbeddedWorkflowKind kind, const std::string& name)
{
    const CKivEmbeddedWorkflowObject* object = FindWorkflowObject(kind, name);
    if (object == nullptr) {
        return false;
    }
    // The pointer's distance from the start of the vector is the object's position, 2 for the
    // third one. Erasing it moves the later objects down by one.
    m_workflowObjects.erase(m_workflowObjects.begin() + (object - m_workflowObjects.data()));
    return true;
}

void CKivEmbeddedModel::SetSqlAnswer(const std::string& statement, const CKivEmbeddedSqlRows& rows)
{
    m_sqlAnswers[statement] = rows;
}

bool CKivEmbeddedModel::GetSqlAnswer(const std::string& statement, CKivEmbeddedSqlRows& out) const
{
    const auto found = m_sqlAnswers.find(statement);
    // On a miss, out keeps what the caller had in it.
    if (found == m_sqlAnswers.end()) {
        return false;
    }
    out = found->second;
    return true;
}
