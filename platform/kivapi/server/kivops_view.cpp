// The embedded servers' answers to the calls on the views of a form.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_view.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedforms.h"

namespace {

// Reads and changes the views of a form kept by the embedded server. Each call finds the form by
// name and, where it needs one, the view by id; the lookup helpers report a miss through the
// reply, so callers simply stop on null. Reading calls empty their list outputs first and fill
// them only after the lookups succeed. Changes are made directly in the form's own list of views,
// and creating or setting a view stamps it with the current time.
std::string FormName(const char* form)
{
    return form == nullptr ? std::string() : KivEmbeddedText(form, KIV_NAME_SIZE);
}

// Null means the error is already in the reply, so a caller must return without adding another. A
// result points at the server's own form, so changes through it are lasting.
CKivEmbeddedForm* FindForm(CKivEmbeddedModel& server, const char* form, CKivEmbeddedReply& reply)
{
    CKivEmbeddedForm* found = server.GetForms().Find(FormName(form));
    if (found == nullptr) {
        reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + FormName(form));
    }
    return found;
}

// Gives a position in the list, or its end when the id is absent, and reports nothing. Creation
// uses it to test for a free id and deletion to get the iterator that erasing needs.
std::vector<CKivEmbeddedView>::iterator FindView(CKivEmbeddedForm& form, uint32_t id)
{
    return std::find_if(form.views.begin(), form.views.end(),
        [id](const CKivEmbeddedView& view) { return view.id == id; });
}

// The reporting variant, chosen by the extra reply argument. The pointer leads into the form's
// vector, so it must not be used after a view is added or erased.
CKivEmbeddedView* FindView(CKivEmbeddedForm& form, uint32_t id, CKivEmbeddedReply& reply)
{
    const auto found = FindView(form, id);
    if (found == form.views.end()) {
        reply.Error(KIV_MSG_NO_SUCH_VIEW, "No view of id " + std::to_string(id) + " in " + form.name);
        return nullptr;
    }
    return &*found;
}

int32_t Now()
{
    return static_cast<int32_t>(std::time(nullptr));
}

} // namespace

int32_t ClientApiGetListView(CKivControlStruct* control, const char* form, uint32_t /*changedSince*/,
    KivInternalIdList* out, KivStatusList* status)
{
    KivEmptyRecords(out);
    return KivEmbeddedRunOn("GetListView", FormName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            // A missing form has been reported by now; a null output or a form without views is a
            // plain success with nothing to allocate.
            if (found == nullptr || out == nullptr || found->views.empty()) {
                return;
            }
            out->internalIdList = static_cast<uint32_t*>(KivApiAllocArray(found->views.size(), sizeof(uint32_t)));
            if (out->internalIdList == nullptr) {
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
                return;
            }
            for (const CKivEmbeddedView& view : found->views) {
                // The count doubles as the write index. It starts at 0 because the list was
                // emptied above, so views with ids 1 and 4 give a count of 2 and keep their order.
                out->internalIdList[out->numItems++] = view.id;
            }
        });
}

int32_t ClientApiGetView(CKivControlStruct* control, const char* form, uint32_t viewId, char* name,
    char* locale, uint32_t* type, KivPropList* props, int32_t* timestamp, KivStatusList* status)
{
    KivEmbeddedEmptyNames({name});
    if (locale != nullptr) {
        std::memset(locale, 0, KIV_LOCALE_TEXT_SIZE);
    }
    KivEmptyRecords(props);
    return KivEmbeddedRunOn("GetView", FormName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            // The view is only searched when the form was found, so a missing form yields one
            // error and not two.
            const CKivEmbeddedView* view = found != nullptr ? FindView(*found, viewId, reply) : nullptr;
            if (view == nullptr) {
                return;
            }
            // The properties come first because they are the step that can run out of memory; on
            // failure none of the name, locale, type or time is written.
            if (props != nullptr && !KivEmbeddedPutProps(view->props, *props)) {
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
                return;
            }
            if (name != nullptr) {
                KivEmbeddedPutText(view->name, name, KIV_NAME_SIZE);
            }
            if (locale != nullptr) {
                KivEmbeddedPutText(view->locale, locale, KIV_LOCALE_TEXT_SIZE);
            }
            if (type != nullptr) {
                *type = view->type;
            }
            if (timestamp != nullptr) {
                *timestamp = view->timestamp;
            }
        });
}

int32_t ClientApiCreateView(CKivControlStruct* control, const char* form, uint32_t* viewId,
    const char* name, const char* locale, uint32_t type, const KivPropList* props,
    KivStatusList* status)
{
    return KivEmbeddedRunOn("CreateView", FormName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            if (found == nullptr) {
                return;
            }
            // The view is built as a local and added last, so an id that is already taken leaves
            // the form unchanged.
            CKivEmbeddedView view;
            view.props = KivEmbeddedReadProps(props);
            view.id = viewId != nullptr ? *viewId : 0;
            // An id of 0, or no id argument, asks for a new one: the highest id in use plus one.
            // Ids 2 and 5 give 6, so the gaps are not filled, and a form without views gives 1.
            if (view.id == 0) {
                for (const CKivEmbeddedView& other : found->views) {
                    view.id = std::max(view.id, other.id);
                }
                ++view.id;
            } else if (FindView(*found, view.id) != found->views.end()) {
                reply.Error(KIV_MSG_VIEW_EXISTS, "A view of id " + std::to_string(view.id) + " exists");
                return;
            }
            view.name = name != nullptr ? name : "";
            view.locale = locale != nullptr ? locale : "";
            view.type = type;
            view.timestamp = Now();
            found->views.push_back(view);
            // Tells the caller which id was chosen; an id the caller picked is written back
            // unchanged.
            if (viewId != nullptr) {
                *viewId = view.id;
            }
        });
}

// Changes only what is passed: a null argument keeps the view's present value. The type comes by
// pointer for this reason, so that 0 can be set like any other type.
int32_t ClientApiSetView(CKivControlStruct* control, const char* form, uint32_t viewId,
    const char* name, const char* locale, const uint32_t* type, const KivPropList* props,
    KivStatusList* status)
{
    return KivEmbeddedRunOn("SetView", FormName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            CKivEmbeddedView* view = found != nullptr ? FindView(*found, viewId, reply) : nullptr;
            if (view == nullptr) {
                return;
            }
            // Properties are replaced as a whole by the list given, not merged with the old ones.
            if (props != nullptr) {
                view->props = KivEmbeddedReadProps(props);
            }
            if (name != nullptr) {
                view->name = name;
            }
            if (locale != nullptr) {
                view->locale = locale;
            }
            if (type != nullptr) {
                view->type = *type;
            }
            // The time moves on even when each optional argument was null.
            view->timestamp = Now();
        });
}

int32_t ClientApiDeleteView(CKivControlStruct* control, const char* form, uint32_t viewId,
    KivStatusList* status)
{
    return KivEmbeddedRunOn("DeleteView", FormName(form), control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            CKivEmbeddedForm* found = FindForm(server, form, reply);
            // The first search reports an unknown id and the second fetches the iterator to erase.
            // Nothing changes the list in between, so the second finds the same view.
            if (found != nullptr && FindView(*found, viewId, reply) != nullptr) {
                found->views.erase(FindView(*found, viewId));
            }
        });
}
