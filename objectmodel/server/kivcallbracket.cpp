#include "objectmodel/server/kivcallbracket.h"

#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/gnmessages.h"

int32_t* KivApiTimeCounter()
{
    // Looked up once per thread: the variable keeps its address for the thread's life.
    thread_local int32_t* const counter = CGNLclSt::Instance()->GetLocalVariable("cumm_kivtime");
    return counter;
}

void KivTakeApiStatus(CKivStatusList* target, const KivStatusList& status)
{
    if (target != nullptr) {
        target->SetFromApi(status);
    }
}

bool KivAnswerNotKept(CKivStatusList* status)
{
    KivNoteAnswerNotKept(status);
    return false;
}

void KivNoteAnswerNotKept(CKivStatusList* status)
{
    if (status != nullptr) {
        status->AddStatus(KIV_MSG_NO_MEMORY, CKivStatusStruct::kError);
    }
}

CKivStatusTarget CKivStatusTarget::LastStatus(CKivServer& server, KivStatusRule rule)
{
    CKivStatusTarget target;
    target.m_server = &server;
    target.m_rule = rule;
    return target;
}

CKivStatusTarget CKivStatusTarget::ApiList(KivStatusList* list)
{
    CKivStatusTarget target;
    target.m_apiList = list;
    return target;
}

void CKivStatusTarget::Take(int32_t code, KivStatusList& status) const
{
    if (m_rule == KivStatusRule::kOnFailure && code < 2) {
        return;
    }
    const bool append = m_rule == KivStatusRule::kAppend;
    if (m_server != nullptr) {
        // A status the connection cannot keep for want of memory is lost with it; the call's
        // own result still says how it went.
        static_cast<void>(append ? m_server->AppendLastStatus(&status) : m_server->SetLastStatus(&status));
    } else if (m_apiList != nullptr) {
        ClientApiFreeStatusList(m_apiList, false);
        *m_apiList = status;
        status = KivStatusList{};
    } else if (m_list != nullptr && append) {
        CKivStatusList messages;
        messages.SetFromApi(status);
        m_list->Append(messages);
    } else {
        KivTakeApiStatus(m_list, status);
    }
}
