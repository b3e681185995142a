// The embedded servers' answers to the calls on active links.

#include <algorithm>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedworkflow.h"

namespace {

using Kind = CKivEmbeddedWorkflowKind;

// What came in for a create or a change; null parts are left as they are.
struct CIncoming
{
    // The pointers are the call's own arguments, borrowed for its duration and not owned here.
    // Numbers such as the order are left out, since a create takes most of them by value and a
    // change takes them by pointer; each call stores them itself.
    const KivWorkflowConnect* forms;
    const KivInternalIdList* groups;
    const KivQualifierStruct* qualifier;
    // Only a null pointer means "leave as it is". A list that is given but holds no items still
    // replaces the old actions, and so clears them.
    const KivActiveLinkActionList* actions;
    const KivActiveLinkActionList* elseActions;
    const char* helpText;
    const char* owner;
    const char* changeDiary;
    const KivPropList* props;
    const char* errorHandlerName;
};

// Takes the parts into object. The rule parts are copied first: when memory runs out the reply
// says so and the object is as it was.
bool Apply(const CIncoming& in, const CKivControlStruct* control, CKivEmbeddedWorkflowObject& object,
    CKivEmbeddedReply& reply)
{
    CKivEmbeddedActiveLink& link = object.activeLink;
    if (!link.parts.Replace(in.qualifier, in.actions, in.elseActions)) {
        reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        return false;
    }
    if (in.props != nullptr) {
        link.props = KivEmbeddedReadProps(in.props);
    }
    if (in.forms != nullptr) {
        // This changes the forms in place, and the collection's form index doesn't see it. For an
        // object the server already holds, the caller must reindex afterwards; for a new one,
        // putting it into the server does that.
        KivEmbeddedReadForms(*in.forms, object);
    }
    if (in.groups != nullptr) {
        // When the record is given without an array, both ends of the range are null, the count is
        // not read and the groups become empty. With an array and numItems 3, the range covers
        // exactly three ids.
        link.groups.assign(in.groups->internalIdList,
            in.groups->internalIdList != nullptr ? in.groups->internalIdList + in.groups->numItems : nullptr);
    }
    if (in.helpText != nullptr) {
        // An empty text is a value like any other and erases the old help text; only null keeps
        // it. The owner, the diary and the error handler name are decided by the same null test.
        link.helpText = in.helpText;
    }
    if (in.owner != nullptr) {
        link.ownerUser = KivEmbeddedObjectName(in.owner);
    }
    if (in.changeDiary != nullptr) {
        link.changeDiary = in.changeDiary;
    }
    if (in.errorHandlerName != nullptr) {
        link.errorHandlerName = KivEmbeddedObjectName(in.errorHandlerName);
    }
    // The user and the time are stamped on every successful pass, even when all parts were null,
    // so a change of nothing but a number also counts as a change.
    link.lastChangedUser = KivEmbeddedText(control->user, sizeof control->user);
    // ClientApiGetMultipleActiveLinks compares this time with its changedSince argument.
    object.changeTime = static_cast<uint32_t>(std::time(nullptr));
    return true;
}

// The caller's read picks the number from each object. Storing a number can't fail, so the lambda
// always answers true and a false result comes from KivEmbeddedPutEach itself.
template <class Read>
bool PutNumbers(KivUnsignedIntList* out, const std::vector<const CKivEmbeddedWorkflowObject*>& found, Read read)
{
    return KivEmbeddedPutEach(out, &KivUnsignedIntList::intList, found, [&](const CKivEmbeddedWorkflowObject& object, uint32_t& n) {
        n = read(object);
        return true;
    });
}

// Works as PutNumbers does, but for field ids, which the API returns in a list record of another
// type with another array member.
template <class Read>
bool PutIdEach(KivInternalIdList* out, const std::vector<const CKivEmbeddedWorkflowObject*>& found, Read read)
{
    return KivEmbeddedPutEach(out, &KivInternalIdList::internalIdList, found,
        [&](const CKivEmbeddedWorkflowObject& object, uint32_t& n) {
            n = read(object);
            return true;
        });
}

// The member pointer picks which string of the active link is listed, so one function serves
// owners, last changers and error handlers. name is a reference to the fixed array, so sizeof
// gives the width of the array and not that of a pointer.
bool PutNameEach(KivNameList* out, const std::vector<const CKivEmbeddedWorkflowObject*>& found,
    std::string CKivEmbeddedActiveLink::*member)
{
    return KivEmbeddedPutEach(out, &KivNameList::nameList, found, [&](const CKivEmbeddedWorkflowObject& object, KivNameType& name) {
        KivEmbeddedPutText(object.activeLink.*member, name, sizeof name);
        return true;
    });
}

// Each text is an allocation of its own, so this can fail midway with some texts already made; the
// caller's freeAll then releases them.
bool PutTextEach(KivTextList* out, const std::vector<const CKivEmbeddedWorkflowObject*>& found,
    std::string CKivEmbeddedActiveLink::*member)
{
    return KivEmbeddedPutEach(out, &KivTextList::textList, found, [&](const CKivEmbeddedWorkflowObject& object, char*& text) {
        return KivEmbeddedPutNewText(object.activeLink.*member, text);
    });
}

} // namespace

int32_t ClientApiGetActiveLink(CKivControlStruct* control, const char* name, uint32_t* order,
    KivWorkflowConnect* forms, KivInternalIdList* groups, uint32_t* executeMask, uint32_t* controlField,
    uint32_t* focusField, uint32_t* enable, KivQualifierStruct* qualifier, KivActiveLinkActionList* actions,
    KivActiveLinkActionList* elseActions, char** helpText, uint32_t* timestamp, char* owner, char* lastChangedBy,
    char** changeDiary, KivPropList* props, uint32_t* errorHandlerOption, char* errorHandlerName,
    KivStatusList* status)
{
    // The records are emptied before the lookup, so an unknown name returns them empty and the
    // cleanup below can treat them all alike, however far the filling got. The plain numbers and
    // name buffers are not touched here.
    KivEmptyRecords(forms, groups, qualifier, actions, elseActions, props, helpText, changeDiary);
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("GetActiveLink", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // The object stays in the server's model and is only read through this pointer inside the
        // lambda; the caller receives copies.
        const CKivEmbeddedWorkflowObject* object = server.FindWorkflowObject(Kind::ActiveLink, wanted);
        if (object == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NO_ACTIVE_LINK, wanted);
            return;
        }
        const CKivEmbeddedActiveLink& link = object->activeLink;
        // The chain stops at the first part that can't be built, and the parts after it are still
        // empty from the start of the call. The qualifier and the action lists need no null test
        // here because the Put methods accept null.
        const bool done = (forms == nullptr || KivEmbeddedPutForms(*object, *forms))
            && (groups == nullptr || KivEmbeddedPutIds(link.groups, *groups))
            && link.parts.PutQualifier(qualifier) && link.parts.PutActions(actions)
            && link.parts.PutElseActions(elseActions)
            && (helpText == nullptr || KivEmbeddedPutNewText(link.helpText, *helpText))
            && (changeDiary == nullptr || KivEmbeddedPutNewText(link.changeDiary, *changeDiary))
            && (props == nullptr || KivEmbeddedPutProps(link.props, *props));
        if (!done) {
            ClientApiFreeWorkflowConnect(forms, false), ClientApiFreeInternalIdList(groups, false);
            ClientApiFreeQualifier(qualifier, false), ClientApiFreeActiveLinkActionList(actions, false);
            ClientApiFreeActiveLinkActionList(elseActions, false), ClientApiFreePropList(props, false);
            // The texts are set back to null after their release, so a caller that frees its
            // outputs after an error doesn't free them twice.
            for (char** text : {helpText, changeDiary}) {
                if (text != nullptr) {
                    KivApiRelease(*text);
                    *text = nullptr;
                }
            }
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            return;
        }
        // Numbers and names are written only after everything that can fail has succeeded. On an
        // error the caller's variables for them therefore keep the values they had. Each output is
        // optional.
        const auto put = [](uint32_t* out, uint32_t value) {
            if (out != nullptr) {
                *out = value;
            }
        };
        put(order, link.order), put(executeMask, link.executeMask), put(controlField, link.controlField);
        put(focusField, link.focusField), put(enable, link.enable), put(timestamp, object->changeTime);
        put(errorHandlerOption, link.errorHandlerOption);
        if (owner != nullptr) {
            // The width is passed as a constant because owner is a bare pointer, whose sizeof
            // would not be the buffer's size. The caller's buffer must hold KIV_NAME_SIZE bytes;
            // the same goes for the two names below.
            KivEmbeddedPutText(link.ownerUser, owner, KIV_NAME_SIZE);
        }
        if (lastChangedBy != nullptr) {
            KivEmbeddedPutText(link.lastChangedUser, lastChangedBy, KIV_NAME_SIZE);
        }
        if (errorHandlerName != nullptr) {
            KivEmbeddedPutText(link.errorHandlerName, errorHandlerName, KIV_NAME_SIZE);
        }
    });
}

int32_t ClientApiSetActiveLink(CKivControlStruct* control, const char* name, const char* newName,
    const uint32_t* order, const KivWorkflowConnect* forms, const KivInternalIdList* groups,
    const uint32_t* executeMask, const uint32_t* controlField, const uint32_t* focusField, const uint32_t* enable,
    const KivQualifierStruct* qualifier, const KivActiveLinkActionList* actions,
    const KivActiveLinkActionList* elseActions, const char* helpText, const char* owner, const char* changeDiary,
    const KivPropList* props, const uint32_t* errorHandlerOption, const char* errorHandlerName,
    KivStatusList* status)
{
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("SetActiveLink", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedWorkflowObject* held = server.FindWorkflowObject(Kind::ActiveLink, wanted);
        if (held == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NO_ACTIVE_LINK, wanted);
            return;
        }
        const std::string rename = KivEmbeddedObjectName(newName);
        // The new name is checked before anything is changed, so a clash leaves the link as it
        // was. Giving the link its present name is allowed: renaming A to A passes without a
        // lookup, while renaming A to B is refused when B is already held. An empty new name means
        // no rename.
        if (!rename.empty() && rename != held->name && server.FindWorkflowObject(Kind::ActiveLink, rename) != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_ACTIVE_LINK_EXISTS, rename);
            return;
        }
        const CIncoming in{forms, groups, qualifier, actions, elseActions, helpText, owner, changeDiary, props,
            errorHandlerName};
        // The result is kept and not acted on at once, so that the reindexing on the next line
        // happens either way.
        const bool applied = Apply(in, control, *held, reply);
        // Apply may have replaced the forms in place, and the indexes must learn of it before the
        // next lookup or list by form. After a failed Apply the object is unchanged, and
        // reindexing it changes nothing.
        server.ReindexWorkflowObject(*held);
        if (!applied) {
            return;
        }
        CKivEmbeddedActiveLink& link = held->activeLink;
        // A null pointer keeps the stored number, so a caller changes only what it passes. A
        // pointer to 0 does store 0.
        const auto take = [](uint32_t& slot, const uint32_t* value) {
            if (value != nullptr) {
                slot = *value;
            }
        };
        // These assignments can't fail, so they come after Apply, whose failure would otherwise
        // leave new numbers beside old rule parts.
        take(link.order, order), take(link.executeMask, executeMask), take(link.controlField, controlField);
        take(link.focusField, focusField), take(link.enable, enable), take(link.errorHandlerOption, errorHandlerOption);
        if (!rename.empty()) {
            // The name changes last and needs a reindexing of its own, or a lookup would still
            // find the link under its old name and not under the new one. held is still valid,
            // because objects move only when one is put or removed.
            held->name = rename;
            server.ReindexWorkflowObject(*held);
        }
    });
}

int32_t ClientApiCreateActiveLink(CKivControlStruct* control, const char* name, uint32_t order,
    const KivWorkflowConnect* forms, const KivInternalIdList* groups, uint32_t executeMask,
    const uint32_t* controlField, const uint32_t* focusField, uint32_t enable, const KivQualifierStruct* qualifier,
    const KivActiveLinkActionList* actions, const KivActiveLinkActionList* elseActions, const char* helpText,
    const char* owner, const char* changeDiary, const KivPropList* props, uint32_t errorHandlerOption,
    const char* errorHandlerName, KivStatusList* status)
{
    const std::string linkName = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("CreateActiveLink", linkName, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // An empty name is refused with the same message code as a link that doesn't exist.
        if (linkName.empty()) {
            reply.Error(KIV_EMBEDDED_MSG_NO_ACTIVE_LINK, linkName);
            return;
        }
        // This test is what makes the call a create: putting an object of a kind and name already
        // held would replace the old one without an error.
        if (server.FindWorkflowObject(Kind::ActiveLink, linkName) != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_ACTIVE_LINK_EXISTS, linkName);
            return;
        }
        // The two zeros are the change time, which Apply sets, and the connect type, which stays 0
        // unless forms are given. The members after the forms take their defaults.
        CKivEmbeddedWorkflowObject object{Kind::ActiveLink, linkName, 0, 0, {}};
        const CIncoming in{forms, groups, qualifier, actions, elseActions, helpText, owner, changeDiary, props,
            errorHandlerName};
        // The object is still local at this point, so returning after a failure leaves the server
        // as it was.
        if (!Apply(in, control, object, reply)) {
            return;
        }
        CKivEmbeddedActiveLink& link = object.activeLink;
        link.order = order;
        link.executeMask = executeMask;
        // A create has no earlier value to keep, so a field that is not given becomes 0.
        link.controlField = controlField != nullptr ? *controlField : 0;
        link.focusField = focusField != nullptr ? *focusField : 0;
        link.enable = enable;
        link.errorHandlerOption = errorHandlerOption;
        // The object is put last, when it is complete. It is moved because a copy would duplicate
        // the qualifier and both action lists, and could lose parts if memory ran out; a move
        // allocates nothing for them.
        server.PutWorkflowObject(std::move(object));
    });
}

int32_t ClientApiDeleteActiveLink(CKivControlStruct* control, const char* name, uint32_t /*option*/,
    KivStatusList* status)
{
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn("DeleteActiveLink", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // The removal itself tells whether the link existed, so no separate lookup is needed. The
        // option argument has no effect.
        if (!server.RemoveWorkflowObject(Kind::ActiveLink, wanted)) {
            reply.Error(KIV_EMBEDDED_MSG_NO_ACTIVE_LINK, wanted);
        }
    });
}

int32_t ClientApiGetMultipleActiveLinks(CKivControlStruct* control, uint32_t changedSince, const KivNameList* names,
    KivBooleanList* exist, KivNameList* outNames, KivUnsignedIntList* orders, KivWorkflowConnectList* forms,
    KivInternalIdListList* groups, KivUnsignedIntList* executeMasks, KivInternalIdList* controlFields,
    KivInternalIdList* focusFields, KivUnsignedIntList* enables, KivQualifierList* qualifiers,
    KivActiveLinkActionListList* actions, KivActiveLinkActionListList* elseActions, KivTextList* helpTexts,
    KivTimestampList* timestamps, KivNameList* owners, KivNameList* lastChangedBy, KivTextList* changeDiaries,
    KivUnsignedIntList* errorHandlerOptions, KivNameList* errorHandlerNames, KivPropListList* props,
    KivStatusList* status)
{
    // An output added to this call has to appear in three places: here, in freeAll and in the
    // chain that fills the lists.
    KivEmptyRecords(exist, outNames, orders, forms, groups, executeMasks, controlFields, focusFields, enables, qualifiers,
        actions, elseActions, helpTexts, timestamps, owners, lastChangedBy, changeDiaries, errorHandlerOptions,
        errorHandlerNames, props);
    // One list that can't be built makes the whole answer fail, so all twenty outputs are released
    // together, including those already complete.
    const auto freeAll = [&] {
        ClientApiFreeBooleanList(exist, false), ClientApiFreeNameList(outNames, false);
        ClientApiFreeUnsignedIntList(orders, false), ClientApiFreeWorkflowConnectList(forms, false);
        ClientApiFreeInternalIdListList(groups, false), ClientApiFreeUnsignedIntList(executeMasks, false);
        ClientApiFreeInternalIdList(controlFields, false), ClientApiFreeInternalIdList(focusFields, false);
        ClientApiFreeUnsignedIntList(enables, false), ClientApiFreeQualifierList(qualifiers, false);
        ClientApiFreeActionListList(actions, false), ClientApiFreeActionListList(elseActions, false);
        ClientApiFreeTextList(helpTexts, false), ClientApiFreeTimestampList(timestamps, false);
        ClientApiFreeNameList(owners, false), ClientApiFreeNameList(lastChangedBy, false);
        ClientApiFreeTextList(changeDiaries, false), ClientApiFreeUnsignedIntList(errorHandlerOptions, false);
        ClientApiFreeNameList(errorHandlerNames, false), ClientApiFreePropListList(props, false);
    };
    return KivEmbeddedRun("GetMultipleActiveLinks", control, status,
        [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
            std::vector<std::string> wanted;
            // A null record, a null array and a count of 0 all leave wanted empty, which the code
            // below takes as a request for all active links and not for none.
            for (uint32_t i = 0; names != nullptr && names->nameList != nullptr && i < names->numItems; ++i) {
                wanted.push_back(KivEmbeddedText(names->nameList[i], KIV_NAME_SIZE));
            }
            std::vector<const CKivEmbeddedWorkflowObject*> found;
            // changedSince matters only in this branch; links asked for by name are returned
            // whatever their change time.
            if (wanted.empty()) {
                for (const CKivEmbeddedWorkflowObject* object : server.GetWorkflowObjects(Kind::ActiveLink)) {
                    // The bound is inclusive: with changedSince 100, a link changed at 100 is
                    // listed and one changed at 99 is not. A value of 0 lists them all.
                    if (object->changeTime >= changedSince) {
                        wanted.push_back(object->name);
                    }
                }
            }
            // found gets one entry for each wanted name, in the same order, and a name given twice
            // gets two entries. A name the server doesn't hold keeps its place as a null pointer.
            for (const std::string& name : wanted) {
                found.push_back(server.FindWorkflowObject(Kind::ActiveLink, name));
            }
            std::size_t index = 0;
            using Object = CKivEmbeddedWorkflowObject;
            const bool done = KivEmbeddedPutEach(exist, &KivBooleanList::booleanList, found,
                                  [&](const Object&, unsigned char& flag) {
                                      flag = found[index++] != nullptr ? 1 : 0;
                                      return true;
                                  })
                && (outNames == nullptr || KivEmbeddedPutNames(wanted, outNames))
                && PutNumbers(orders, found, [](const Object& o) { return o.activeLink.order; })
                && KivEmbeddedPutEach(forms, &KivWorkflowConnectList::workflowConnectList, found,
                    [](const Object& o, KivWorkflowConnect& out) { return KivEmbeddedPutForms(o, out); })
                && KivEmbeddedPutEach(groups, &KivInternalIdListList::idListList, found,
                    [](const Object& o, KivInternalIdList& out) { return KivEmbeddedPutIds(o.activeLink.groups, out); })
                && PutNumbers(executeMasks, found, [](const Object& o) { return o.activeLink.executeMask; })
                && PutIdEach(controlFields, found, [](const Object& o) { return o.activeLink.controlField; })
                && PutIdEach(focusFields, found, [](const Object& o) { return o.activeLink.focusField; })
                && PutNumbers(enables, found, [](const Object& o) { return o.activeLink.enable; })
                && KivEmbeddedPutEach(qualifiers, &KivQualifierList::qualifierList, found,
                    [](const Object& o, KivQualifierStruct& out) { return o.activeLink.parts.PutQualifier(&out); })
                && KivEmbeddedPutEach(actions, &KivActiveLinkActionListList::actionListList, found,
                    [](const Object& o, KivActiveLinkActionList& out) { return o.activeLink.parts.PutActions(&out); })
                && KivEmbeddedPutEach(elseActions, &KivActiveLinkActionListList::actionListList, found,
                    [](const Object& o, KivActiveLinkActionList& out) {
                        return o.activeLink.parts.PutElseActions(&out);
                    })
                && PutTextEach(helpTexts, found, &CKivEmbeddedActiveLink::helpText)
                && KivEmbeddedPutEach(timestamps, &KivTimestampList::timestampList, found,
                    [](const Object& o, uint32_t& out) {
                        // The change time belongs to the object and not to its active link part,
                        // and timestamps have a list type of their own, so PutNumbers can't serve
                        // here.
                        out = o.changeTime;
                        return true;
                    })
                && PutNameEach(owners, found, &CKivEmbeddedActiveLink::ownerUser)
                && PutNameEach(lastChangedBy, found, &CKivEmbeddedActiveLink::lastChangedUser)
                && PutTextEach(changeDiaries, found, &CKivEmbeddedActiveLink::changeDiary)
                && PutNumbers(errorHandlerOptions, found, [](const Object& o) { return o.activeLink.errorHandlerOption; })
                && PutNameEach(errorHandlerNames, found, &CKivEmbeddedActiveLink::errorHandlerName)
                && KivEmbeddedPutEach(props, &KivPropListList::propListList, found,
                    [](const Object& o, KivPropList& out) { return KivEmbeddedPutProps(o.activeLink.props, out); });
            if (!done) {
                // The lists after the failing one were not begun and are still empty from the
                // start of the call, so freeing all of them is right at whatever point the chain
                // stopped.
                freeAll();
                reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            }
        });
}
