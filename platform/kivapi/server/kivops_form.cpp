// The embedded servers' answers to the calls on a form as a whole.

#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedforms.h"

namespace {

// The form, or null with the reply filled: the form is unknown or a part was asked for
// that the server does not keep.
CKivEmbeddedForm* Admit(CKivEmbeddedServer& server, const char* form,
    std::initializer_list<const void*> otherParts, CKivEmbeddedReply& reply)
{
    for (const void* part : otherParts) {
        if (part != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NOT_KEPT, "A form part that this server does not keep");
            return nullptr;
        }
    }
    const std::string name = form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
    CKivEmbeddedForm* found = server.GetForms().Find(name);
    if (found == nullptr) {
        reply.Error(KIV_EMBEDDED_MSG_NO_FORM, "No form of this name: " + name);
    }
    return found;
}

} // namespace

int32_t ClientApiGetSchema(CKivControlStruct* control, const char* form, void* part3, void* part4,
    void* part5, void* part6, void* part7, void* part8, void* part9, void* part10, void* part11,
    char* defaultViewLabel, void* part13, void* part14, void* part15, void* part16, void* part17,
    void* part18, KivStatusList* status)
{
    if (defaultViewLabel != nullptr) {
        std::memset(defaultViewLabel, 0, KIV_NAME_SIZE);
    }
    return KivEmbeddedRun("GetSchema", control, status,
        [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
            const CKivEmbeddedForm* found = Admit(server, form,
                {part3, part4, part5, part6, part7, part8, part9, part10, part11, part13, part14,
                    part15, part16, part17, part18},
                reply);
            if (found != nullptr && defaultViewLabel != nullptr) {
                KivEmbeddedPutText(found->defaultViewLabel, defaultViewLabel, KIV_NAME_SIZE);
            }
        });
}

int32_t ClientApiSetSchema(CKivControlStruct* control, const char* form, const void* part3,
    const void* part4, const void* part5, const void* part6, const void* part7, const void* part8,
    const void* part9, const void* part10, const void* part11, const void* part12,
    const char* defaultViewLabel, const void* part14, const void* part15, const void* part16,
    const void* part17, const void* part18, KivStatusList* status)
{
    return KivEmbeddedRun("SetSchema", control, status,
        [&](CKivEmbeddedServer& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = Admit(server, form,
                {part3, part4, part5, part6, part7, part8, part9, part10, part11, part12, part14,
                    part15, part16, part17, part18},
                reply);
            if (found != nullptr && defaultViewLabel != nullptr) {
                found->defaultViewLabel = KivEmbeddedText(defaultViewLabel, KIV_NAME_SIZE);
            }
        });
}
