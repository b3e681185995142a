// What the embedded servers keep of forms, workflow objects and SQL answers.

#include <algorithm>
#include <mutex>

#include "platform/kivapi/server/kivembedded.h"

void CKivEmbeddedServer::PutForm(const CKivEmbeddedForm& form)
{
    m_forms.Put(form);
}

void CKivEmbeddedServer::PutWorkflowObject(const CKivEmbeddedWorkflowObject& object)
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = std::find_if(m_workflowObjects.begin(), m_workflowObjects.end(),
        [&](const CKivEmbeddedWorkflowObject& held) { return held.kind == object.kind && held.name == object.name; });
    if (found != m_workflowObjects.end()) {
        *found = object;
    } else {
        m_workflowObjects.push_back(object);
    }
}

std::vector<CKivEmbeddedWorkflowObject> CKivEmbeddedServer::GetWorkflowObjects(CKivEmbeddedWorkflowKind kind) const
{
    std::lock_guard guard(m_directory.GetLock());
    std::vector<CKivEmbeddedWorkflowObject> result;
    std::copy_if(m_workflowObjects.begin(), m_workflowObjects.end(), std::back_inserter(result),
        [&](const CKivEmbeddedWorkflowObject& object) { return object.kind == kind; });
    return result;
}

void CKivEmbeddedServer::SetSqlAnswer(const std::string& statement, const CKivEmbeddedSqlRows& rows)
{
    std::lock_guard guard(m_directory.GetLock());
    m_sqlAnswers[statement] = rows;
}

bool CKivEmbeddedServer::GetSqlAnswer(const std::string& statement, CKivEmbeddedSqlRows& out) const
{
    std::lock_guard guard(m_directory.GetLock());
    const auto found = m_sqlAnswers.find(statement);
    if (found == m_sqlAnswers.end()) {
        return false;
    }
    out = found->second;
    return true;
}
