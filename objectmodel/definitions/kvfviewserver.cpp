// Loading the views of a form from a server, finding and fixing the server's default view, and
// writing changed, new and removed views back.

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "objectmodel/definitions/kvfview.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "platform/ncmn/gnmessages.h"
#include "platform/kivapi/kivcalls_form.h"
#include "platform/kivapi/kivcalls_view.h"
#include "platform/ncmn/osutil.h"

namespace {

// From this major version on, the default view is stored as a label in the form's schema. Below
// it, the default is the view whose KIV_PROPERTY_DEFAULT_VIEW property is not zero. Loading,
// looking up the default and saving all branch on this limit, so they must agree on it.
constexpr uint32_t kDefaultViewByLabelVersion = 5;

using CIdResult = CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList>;
using CPropResult = CKivApiResult<KivPropList, ClientApiFreePropList>;

// Runs a view or form call inside the bracket. Each call fills the caller's status list anew:
// what an earlier call left in it is released, so that it ends with the entries of the last call.
template <class Call>
int32_t CallApi(KivStatusList* status, const Call& call)
{
    return KivCallApi(CKivStatusTarget::ApiList(status), call);
}

// Compares the first entry alone: a match further down does not count, and a null or empty list
// gives false.
bool FirstMessageIs(const KivStatusList* status, int32_t number)
{
    return status != nullptr && status->numItems > 0 && status->statusList != nullptr &&
           status->statusList[0].messageNum == number;
}

int32_t GetDefaultViewLabel(CKivControlStruct* control, const char* form, char* label, KivStatusList* status)
{
    return CallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetSchema(control, form, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, apiStatus);
    });
}

// The label goes one argument later than in the ClientApiGetSchema call above, so the two argument
// lists are not interchangeable.
int32_t SetDefaultViewLabel(CKivControlStruct* control, const char* form, const char* label, KivStatusList* status)
{
    return CallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiSetSchema(control, form, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, label, nullptr, nullptr, nullptr, nullptr, nullptr, apiStatus);
    });
}

// Takes the API's property list into a new list and releases the API's.
std::unique_ptr<CKivPropList> TakeProps(CPropResult& props)
{
    // The copy has to be made before the release, which gives up the list it is made from.
    auto list = std::make_unique<CKivPropList>(*props);
    props.Release();
    return list;
}

}  // namespace

// The list is cleared before anything is read, so a failed load does not bring the old views back:
// it leaves the list empty or holding the views read before the failure. The form name is taken
// over only when the load succeeds.
int CKivVuiList::LoadFromServer(CKivServer* server, const char* form, CKivControlStruct* control,
    KivStatusList* status)
{
    OSKeepAwake awake(1);
    Clear();
    CIdResult ids;
    // The id list is owned here and not in LoadViews, which can then return from the middle of its
    // loop without releasing it.
    const int result = LoadViews(server, form, control, status, ids.Get());
    ids.Release();
    if (result < 2)
        SetFormName(form);
    return result;
}

// Appends to m_views without clearing it, which LoadFromServer has done before. A code of 2 or
// more is a failure and ends the load at once; 0 and 1 let it go on.
int CKivVuiList::LoadViews(CKivServer* server, const char* form, CKivControlStruct* control,
    KivStatusList* status, KivInternalIdList* ids)
{
    if (server == nullptr || ids == nullptr)
        return 2;
    OSKeepAwake awake(1);
    int32_t code = CallApi(status, [&](KivStatusList* apiStatus) { return ClientApiGetListView(control, form, 0, ids, apiStatus); });
    if (code >= 2)
        return code;
    // -1 stands for "no default seen yet". The loop and the fallback at the end both test for it.
    m_currentViewId = -1;
    const uint32_t major = server->GetMajorVersion();
    for (uint32_t i = 0; ids->internalIdList != nullptr && i < ids->numItems; ++i) {
        const uint32_t id = ids->internalIdList[i];
        char name[KIV_NAME_SIZE] = {};
        char locale[KIV_LOCALE_TEXT_SIZE] = {};
        uint32_t type = 0;
        int32_t timestamp = 0;
        CPropResult props;
        code = CallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiGetView(control, form, id, name, locale, &type, props.Get(), &timestamp, apiStatus);
        });
        if (code >= 2)
            return code;

        auto view = std::make_unique<CKivVui>();
        view->m_id = id;
        // SaveToServer passes over views in this state. The label, locale flag and web alias
        // filled in below do not change it, so they reach the server when the view is saved for
        // some other reason.
        view->m_state = CKivVui::kInStep;
        view->m_onServer = 1;
        view->m_timestamp = timestamp;
        view->m_type = static_cast<int32_t>(type);
        // Type 0 is held as 1. On an older server the view stays in step, so there the replacement
        // exists in memory alone.
        if (type == 0) {
            view->m_type = 1;
            // Newer servers keep the type: the next save writes it.
            if (major >= kDefaultViewByLabelVersion)
                view->m_state = CKivVui::kChanged;
        }
        view->m_name = name;
        view->m_locale = locale;
        view->m_props = TakeProps(props);
        CKivPropList& list = *view->m_props;

        // A view without a label property is labelled with its name, or with its id when the name
        // is empty too: view 7 without a name becomes "View #7", and without an alias it gets
        // "ViewWebAlias7".
        if (!list.HasProperty(KIV_PROPERTY_LABEL)) {
            CGNString label(name);
            if (label.IsEmpty())
                label.sprintf("View #%u", id);
            list.SetPropText(KIV_PROPERTY_LABEL, label);
        }
        // The member is read back from the property list, so both hold the same label whether it
        // came from the server or was made up here.
        view->m_label = KivVuiPropText(&list, KIV_PROPERTY_LABEL);
        if (!list.HasProperty(KIV_PROPERTY_LOCALE_FLAG))
            list.SetPropULong(KIV_PROPERTY_LOCALE_FLAG, 0);
        view->m_localeFlag = static_cast<unsigned char>(KivVuiPropNumber(&list, KIV_PROPERTY_LOCALE_FLAG));
        if (!list.HasProperty(KIV_PROPERTY_WEB_ALIAS)) {
            CGNString alias;
            alias.sprintf("ViewWebAlias%u", id);
            list.SetPropText(KIV_PROPERTY_WEB_ALIAS, alias);
        }
        view->m_webAlias = KivVuiPropText(&list, KIV_PROPERTY_WEB_ALIAS);
        // The test for -1 makes the first marked view win when several are marked, as in
        // GetServerDefaultView.
        if (major < kDefaultViewByLabelVersion && m_currentViewId == -1 &&
            KivVuiPropNumber(&list, KIV_PROPERTY_DEFAULT_VIEW) != 0)
            m_currentViewId = static_cast<int32_t>(id);
        m_views.push_back(std::move(view));
    }

    // This has to follow the loop, because the label is looked up among the views just loaded. If
    // the label cannot be read, the load goes on and the first view becomes current.
    if (major >= kDefaultViewByLabelVersion) {
        char label[KIV_NAME_SIZE] = {};
        if (GetDefaultViewLabel(control, form, label, status) < 2)
            m_currentViewId = FindViewIdByLabel(label);
    }
    // Both -1 and 0 count as no default.
    if (m_currentViewId == -1 || m_currentViewId == 0)
        m_currentViewId = static_cast<int32_t>(FirstViewId());
    return 0;
}

int CKivVuiList::GetServerDefaultView(CKivServer* server, const char* form, int32_t* viewId, bool* found,
    CKivControlStruct* control, KivStatusList* status)
{
    if (server == nullptr || viewId == nullptr || found == nullptr)
        return 2;
    OSKeepAwake awake(1);
    *viewId = -1;
    *found = false;
    const uint32_t major = server->GetMajorVersion();
    char label[KIV_NAME_SIZE] = {};
    int32_t code = 0;
    if (major >= kDefaultViewByLabelVersion) {
        code = GetDefaultViewLabel(control, form, label, status);
        if (code >= 2)
            return code;
    }
    CIdResult ids;
    code = CallApi(status, [&](KivStatusList* apiStatus) { return ClientApiGetListView(control, form, 0, ids.Get(), apiStatus); });
    if (code >= 2)
        return code;
    int32_t first = -1;
    for (uint32_t i = 0; ids->internalIdList != nullptr && i < ids->numItems; ++i) {
        const uint32_t id = ids->internalIdList[i];
        if (i == 0)
            first = static_cast<int32_t>(id);
        char name[KIV_NAME_SIZE] = {};
        uint32_t type = 0;
        CPropResult props;
        code = CallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiGetView(control, form, id, name, nullptr, &type, props.Get(), nullptr, apiStatus);
        });
        // Leaves the loop but not the method, so that viewId still gets its fallback before the
        // failure code is returned.
        if (code >= 2)
            break;
        const std::unique_ptr<CKivPropList> list = TakeProps(props);
        if (major < kDefaultViewByLabelVersion) {
            if (KivVuiPropNumber(list.get(), KIV_PROPERTY_DEFAULT_VIEW) != 0) {
                *viewId = static_cast<int32_t>(id);
                *found = true;
                break;
            }
        } else if (KivVuiPropText(list.get(), KIV_PROPERTY_LABEL) == label) {
            // A later match wins.
            *viewId = static_cast<int32_t>(id);
            *found = true;
        }
    }
    if (!*found)
        *viewId = first;
    return code;
}

// SaveToServer runs this before it writes any view. Otherwise a view that the server holds and the
// list does not could keep its mark beside the new default, and the next load could pick it.
int CKivVuiList::FixServerDefaultView(CKivServer* server, const char* form, CKivControlStruct* control,
    KivStatusList* status)
{
    OSKeepAwake awake(1);
    int32_t viewId = -1;
    bool found = false;
    int32_t code = GetServerDefaultView(server, form, &viewId, &found, control, status);
    if (code > 2)
        return code;
    // Newer servers have no mark to clear, since their default is a label. For an older one, take
    // a list with views 1 and 2 while the server marks view 3: view 3 is read, its mark set to 0,
    // and written back.
    if (!found || FindView(static_cast<uint32_t>(viewId)) != nullptr ||
        server->GetMajorVersion() >= kDefaultViewByLabelVersion)
        return 0;

    // The server still marks as default a view that the list no longer holds: clear its mark.
    uint32_t type = 0;
    CPropResult props;
    code = CallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiGetView(control, form, static_cast<uint32_t>(viewId), nullptr, nullptr, &type, props.Get(),
            nullptr, apiStatus);
    });
    if (code >= 2)
        return code;
    const std::unique_ptr<CKivPropList> list = TakeProps(props);
    list->SetPropULong(KIV_PROPERTY_DEFAULT_VIEW, 0);
    KivPropList apiList{};
    if (!list->ToApi(&apiList))
        return 2;
    code = CallApi(status, [&](KivStatusList* apiStatus) {
        return ClientApiSetView(control, form, static_cast<uint32_t>(viewId), nullptr, nullptr, &type, &apiList,
            apiStatus);
    });
    return code >= 2 ? code : 0;
}

// The state picks the call: a new view is created, a changed one is set, and one in step causes no
// call and returns 0. After a failure the state is left as it was, so the next save tries the view
// again.
int CKivVuiList::SaveView(CKivVui* view, CKivControlStruct* control, KivStatusList* status)
{
    if (view == nullptr)
        return 2;
    OSKeepAwake awake(1);
    if (!view->m_props)
        view->m_props = std::make_unique<CKivPropList>();
    KivPropList apiList{};
    if (!view->m_props->ToApi(&apiList))
        return 2;
    uint32_t type = static_cast<uint32_t>(view->m_type);
    // Shared by new views and by changed ones the server turns out not to hold. The id is passed
    // by address, so creating a view can change m_id.
    const auto create = [&] {
        return CallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiCreateView(control, m_formName, &view->m_id, view->m_name, view->m_locale, type, &apiList,
                apiStatus);
        });
    };
    int32_t code = 0;
    if (view->m_state == CKivVui::kNew) {
        code = create();
    } else if (view->m_state == CKivVui::kChanged) {
        code = CallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiSetView(control, m_formName, view->m_id, view->m_name, view->m_locale, &type, &apiList,
                apiStatus);
        });
        // The missing view can be reported in two ways: as the return code itself, or as a plain 2
        // with the number in the first status entry.
        if (code == KIV_MSG_NO_SUCH_VIEW || (code == 2 && FirstMessageIs(status, KIV_MSG_NO_SUCH_VIEW)))
            code = create();
    }
    if (code >= 2)
        return code;
    view->m_state = CKivVui::kInStep;
    view->m_onServer = 1;
    return 0;
}

// The order matters: clear a stale default mark, write the views, settle the default, delete
// removed views, then reload. An error ends the save at that step, but views already written are
// in step by then and are not sent again by the next save.
int CKivVuiList::SaveToServer(CKivServer* server, const char* form, CKivControlStruct* control,
    KivStatusList* status)
{
    if (server == nullptr)
        return 2;
    // SaveView and the delete call below use m_formName and not the form argument, so it has to be
    // set first.
    SetFormName(form);
    int code = FixServerDefaultView(server, form, control, status);
    if (code > 1)
        return code;
    const uint32_t major = server->GetMajorVersion();

    // Views that stay local are set aside while the list is written and reloaded, and come back
    // after it however the save ends.
    struct CLocalViews {
        std::vector<std::unique_ptr<CKivVui>>& views;
        std::vector<std::unique_ptr<CKivVui>> aside;
        // On success this runs after the reload has refilled m_views, so the local views come back
        // behind those from the server, whatever their place was before.
        ~CLocalViews()
        {
            for (auto& view : aside)
                views.push_back(std::move(view));
        }
    } local{m_views, {}};

    // A plain pointer is enough: erasing from m_views moves the owning pointers, not the views
    // they own.
    CKivVui* currentToSave = nullptr;
    for (int i = 0; i < GetViewCount(); ++i) {
        CKivVui* view = m_views[static_cast<size_t>(i)].get();
        if (view->m_state == CKivVui::kInStep)
            continue;
        if (view->m_saveFlag == 0) {
            // The view is moved out before its empty slot is erased. Erasing index 1 of three
            // views brings the third to index 1; stepping i back makes the loop visit it next.
            local.aside.push_back(std::move(m_views[static_cast<size_t>(i)]));
            m_views.erase(m_views.begin() + i);
            --i;
            continue;
        }
        if (major < kDefaultViewByLabelVersion) {
            if (!view->m_props)
                view->m_props = std::make_unique<CKivPropList>();
            // The mark is taken off every view about to be written and put back on the current one
            // alone, so a mark left from an earlier default is not sent again.
            view->m_props->RemoveProp(KIV_PROPERTY_DEFAULT_VIEW);
            if (static_cast<int32_t>(view->m_id) == m_currentViewId) {
                view->m_props->SetPropULong(KIV_PROPERTY_DEFAULT_VIEW, 1);
                // The current view is held back and written after the loop, when the other changed
                // views have already lost their marks on the server.
                currentToSave = view;
                continue;
            }
        }
        code = SaveView(view, control, status);
        if (code > 1)
            return code;
    }

    if (major < kDefaultViewByLabelVersion) {
        if (currentToSave != nullptr && (code = SaveView(currentToSave, control, status)) > 1)
            return code;
    } else {
        CGNString label;
        if (!GetLabel(static_cast<uint32_t>(m_currentViewId), label))
            return 0;
        // Sent after the views are written, so that a new or changed label is on the server before
        // the form refers to it.
        if ((code = SetDefaultViewLabel(control, m_formName, label, status)) > 1)
            return code;
    }

    while (!m_deletedViews.empty()) {
        const CKivVui& view = *m_deletedViews.front();
        // A view replaced by one of the same id was written in its place above.
        if (view.m_onServer && !IsInList(view.m_id)) {
            code = CallApi(status, [&](KivStatusList* apiStatus) {
                return ClientApiDeleteView(control, m_formName, view.m_id, apiStatus);
            });
            if (code > 1)
                return code;
        }
        // An entry goes once its delete has succeeded or was not needed. If a delete fails, that
        // entry and those behind it stay for the next save.
        m_deletedViews.erase(m_deletedViews.begin());
    }

    // The reload builds new view objects with the server's current ids and timestamps, so pointers
    // to the written views must not be kept across a save.
    code = LoadFromServer(server, form, control, status);
    return code < 2 ? 0 : code;
}
