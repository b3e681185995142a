// The embedded servers' answers to the calls on filters and escalations, which both run filter
// actions and share everything but their schedule: a filter's order, operation set and error
// handler, an escalation's time.

#include <ctime>
#include <functional>
#include <string>
#include <utility>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_escalation.h"
#include "platform/kivapi/kivcalls_filter.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedworkflow.h"

namespace {

using Kind = CKivEmbeddedWorkflowKind;

// A kind with the messages that refuse an unknown or a taken name.
struct CRuleKind
{
    // Lookups and removals pass this kind along with the name, and Create stamps it on the new
    // object, where RuleOf later reads it.
    Kind kind;
    int32_t missing;
    int32_t taken;
};

// The two constants are the only place where a kind is paired with its messages, so Create,
// Change, Delete and Get can serve both kinds without branching.
constexpr CRuleKind kFilter{Kind::Filter, KIV_EMBEDDED_MSG_NO_FILTER, KIV_EMBEDDED_MSG_FILTER_EXISTS};
constexpr CRuleKind kEscalation{Kind::Escalation, KIV_EMBEDDED_MSG_NO_ESCALATION, KIV_EMBEDDED_MSG_ESCALATION_EXISTS};

// Gives the part of the object that both kinds share. The choice rests on object.kind alone, so
// the kind must be set before this is called; anything that is not a filter is treated as an
// escalation. The cast gives both arms of the conditional one type, so the result refers into
// object and is no copy.
CKivEmbeddedFilterRule& RuleOf(CKivEmbeddedWorkflowObject& object)
{
    return object.kind == Kind::Filter ? static_cast<CKivEmbeddedFilterRule&>(object.filter) : object.escalation;
}

const CKivEmbeddedFilterRule& RuleOf(const CKivEmbeddedWorkflowObject& object)
{
    // Dropping const here only reuses the choice above, which writes nothing; the return type puts
    // const back before a caller sees the rule.
    return RuleOf(const_cast<CKivEmbeddedWorkflowObject&>(object));
}

// The parts of a create or a change that filters and escalations share; null parts are left as
// they are.
struct CIncoming
{
    // Nothing is copied into this struct. The pointers stay the caller's, and what they point to
    // must remain valid until Apply has read it.
    const KivWorkflowConnect* forms;
    const KivQualifierStruct* qualifier;
    const KivFilterActionList* actions;
    const KivFilterActionList* elseActions;
    const char* helpText;
    const char* owner;
    const char* changeDiary;
    const KivPropList* props;
};

// Takes the shared parts into object. The rule parts are copied first: when memory runs out the
// reply says so and the object is as it was.
bool Apply(const CIncoming& in, const CKivControlStruct* control, CKivEmbeddedWorkflowObject& object,
    CKivEmbeddedReply& reply)
{
    CKivEmbeddedFilterRule& rule = RuleOf(object);
    // Null arguments go through untested, so Replace itself deals with parts that were not given,
    // while the parts further down are tested here. This is the only step that can make Apply
    // return false, so new steps that write to the object belong after it.
    if (!rule.parts.Replace(in.qualifier, in.actions, in.elseActions)) {
        reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        return false;
    }
    if (in.props != nullptr) {
        rule.props = KivEmbeddedReadProps(in.props);
    }
    // The form connection is read into the object itself, not into the rule like the other parts.
    if (in.forms != nullptr) {
        KivEmbeddedReadForms(*in.forms, object);
    }
    // Null and empty differ: null keeps the help text held, while an empty string replaces it with
    // an empty one. The change diary below works the same way.
    if (in.helpText != nullptr) {
        rule.helpText = in.helpText;
    }
    if (in.owner != nullptr) {
        rule.ownerUser = KivEmbeddedObjectName(in.owner);
    }
    if (in.changeDiary != nullptr) {
        rule.changeDiary = in.changeDiary;
    }
    // This is the user making the call, not the owner argument. It and the change time are set on
    // every successful Apply, even when all the parts passed are null.
    rule.lastChangedUser = KivEmbeddedText(control->user, sizeof control->user);
    // Seconds since the epoch, cut to 32 bits; a read hands this value back as its timestamp.
    object.changeTime = static_cast<uint32_t>(std::time(nullptr));
    return true;
}

// What a filter or an escalation takes of its own kind: check answers false, with the reply
// saying why, when a part is refused, before anything changes; take then takes the parts.
struct COwnParts
{
    // Create and Change call this once the names are settled and before Apply, so a refusal here
    // leaves the model unchanged.
    std::function<bool(CKivEmbeddedReply&)> check;
    // Runs only after check and Apply have both succeeded. It has no way to report a failure, so
    // whatever could be refused must be caught in check.
    std::function<void(CKivEmbeddedWorkflowObject&)> take;
};

int32_t Create(const char* operation, CRuleKind kind, CKivControlStruct* control, const char* name,
    const CIncoming& in, const COwnParts& own, KivStatusList* status)
{
    const std::string ruleName = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn(operation, ruleName, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // A name that comes out empty is refused with the same message as an unknown one, before
        // any lookup.
        if (ruleName.empty()) {
            return reply.Error(kind.missing, ruleName);
        }
        if (server.FindWorkflowObject(kind.kind, ruleName) != nullptr) {
            return reply.Error(kind.taken, ruleName);
        }
        if (!own.check(reply)) {
            return;
        }
        // The object is built apart from the model and handed over as the last step, so running
        // out of memory in Apply leaves no half-made rule behind.
        CKivEmbeddedWorkflowObject object;
        // The kind has to be set before Apply, because RuleOf picks the filter or the escalation
        // part by it.
        object.kind = kind.kind;
        object.name = ruleName;
        if (Apply(in, control, object, reply)) {
            own.take(object);
            server.PutWorkflowObject(std::move(object));
        }
    });
}

int32_t Change(const char* operation, CRuleKind kind, CKivControlStruct* control, const char* name,
    const char* newName, const CIncoming& in, const COwnParts& own, KivStatusList* status)
{
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn(operation, wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // This points at the model's own object, so the steps below change it in place. All
        // refusals over names and own parts therefore come before Apply.
        CKivEmbeddedWorkflowObject* held = server.FindWorkflowObject(kind.kind, wanted);
        if (held == nullptr) {
            return reply.Error(kind.missing, wanted);
        }
        const std::string rename = KivEmbeddedObjectName(newName);
        // Comparing with the held name lets a rule be renamed to the name it already has;
        // otherwise the lookup would find the rule itself and report the name as taken. An empty
        // new name means no rename.
        if (!rename.empty() && rename != held->name && server.FindWorkflowObject(kind.kind, rename) != nullptr) {
            return reply.Error(kind.taken, rename);
        }
        if (!own.check(reply)) {
            return;
        }
        // The result is kept rather than tested at once, so the index call that follows is made on
        // both outcomes. The object is used again after that call, so reindexing must leave it
        // where it is.
        const bool applied = Apply(in, control, *held, reply);
        server.ReindexWorkflowObject(*held);
        if (!applied) {
            return;
        }
        own.take(*held);
        // The rename comes last. Changing "A" to "B" first finds that "B" is free, then applies
        // the shared and own parts under "A", and only then sets the name and reindexes the object
        // under it.
        if (!rename.empty()) {
            held->name = rename;
            server.ReindexWorkflowObject(*held);
        }
    });
}

int32_t Delete(const char* operation, CRuleKind kind, CKivControlStruct* control, const char* name,
    KivStatusList* status)
{
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn(operation, wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // No lookup is needed beforehand: a false result from the removal is what tells that the
        // name is unknown.
        if (!server.RemoveWorkflowObject(kind.kind, wanted)) {
            reply.Error(kind.missing, wanted);
        }
    });
}

// The out parts of a read that filters and escalations share.
struct COutgoing
{
    // Each pointer here may be null, which means the caller did not ask for that part. The methods
    // are const because they write through the pointers and never change them.
    KivWorkflowConnect* forms;
    KivQualifierStruct* qualifier;
    KivFilterActionList* actions;
    KivFilterActionList* elseActions;
    char** helpText;
    uint32_t* timestamp;
    char* owner;
    char* lastChangedBy;
    char** changeDiary;
    KivPropList* props;

    // Covers the parts that may hold allocated memory. The timestamp, owner and last changed user
    // are not among them, so they keep what the caller had in them when a read fails.
    void Empty() const { KivEmptyRecords(forms, qualifier, actions, elseActions, props, helpText, changeDiary); }

    // Releases what a read that ran out of memory had made.
    void Release() const
    {
        // Put stops at the first part that fails, so some parts are filled here and others are
        // still as Empty left them. Empty must therefore have run before this.
        ClientApiFreeWorkflowConnect(forms, false), ClientApiFreeQualifier(qualifier, false);
        ClientApiFreeFilterActionList(actions, false), ClientApiFreeFilterActionList(elseActions, false);
        ClientApiFreePropList(props, false);
        for (char** text : {helpText, changeDiary}) {
            if (text != nullptr) {
                // The pointer is also set to null after the release, so a caller who frees the
                // results after a failed read does not free the same text twice.
                KivApiRelease(*text);
                *text = nullptr;
            }
        }
    }

    // Fills the parts asked for; false when memory ran out.
    bool Put(const CKivEmbeddedWorkflowObject& object) const
    {
        const CKivEmbeddedFilterRule& rule = RuleOf(object);
        // The chain stops at the first failure: if the else actions fail, the help text, change
        // diary and props are not attempted. A part that was not asked for counts as done. The
        // qualifier and both action lists are passed on without a null test, so their Put methods
        // must accept null.
        const bool done = (forms == nullptr || KivEmbeddedPutForms(object, *forms))
            && rule.parts.PutQualifier(qualifier) && rule.parts.PutActions(actions)
            && rule.parts.PutElseActions(elseActions)
            && (helpText == nullptr || KivEmbeddedPutNewText(rule.helpText, *helpText))
            && (changeDiary == nullptr || KivEmbeddedPutNewText(rule.changeDiary, *changeDiary))
            && (props == nullptr || KivEmbeddedPutProps(rule.props, *props));
        if (!done) {
            return false;
        }
        // From here on only plain values go into the caller's own storage, so nothing below needs
        // undoing.
        if (timestamp != nullptr) {
            *timestamp = object.changeTime;
        }
        if (owner != nullptr) {
            // The buffers for owner and last changed user must each have room for KIV_NAME_SIZE
            // characters.
            KivEmbeddedPutText(rule.ownerUser, owner, KIV_NAME_SIZE);
        }
        if (lastChangedBy != nullptr) {
            KivEmbeddedPutText(rule.lastChangedUser, lastChangedBy, KIV_NAME_SIZE);
        }
        return true;
    }
};

// Reads the rule of the kind and name into out, then lets putOwn answer the parts of its kind.
int32_t Get(const char* operation, CRuleKind kind, CKivControlStruct* control, const char* name,
    const COutgoing& out, const std::function<void(const CKivEmbeddedWorkflowObject&)>& putOwn, KivStatusList* status)
{
    // Emptied before the call is run, so a read that fails for an unknown name, or before the
    // lambda is reached, still leaves these parts empty.
    out.Empty();
    const std::string wanted = KivEmbeddedObjectName(name);
    return KivEmbeddedRunOn(operation, wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedWorkflowObject* object = server.FindWorkflowObject(kind.kind, wanted);
        if (object == nullptr) {
            return reply.Error(kind.missing, wanted);
        }
        if (!out.Put(*object)) {
            out.Release();
            return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
        // Reached only when the shared parts are complete, so the kind's own parts are not written
        // on a failed read.
        putOwn(*object);
    });
}

void Put(uint32_t* out, uint32_t value)
{
    if (out != nullptr) {
        *out = value;
    }
}

// The counterpart of Put for changes. Only a null pointer means "leave as is": a pointer to 0
// stores 0, so an order or enable value can be set to zero.
void Take(uint32_t& slot, const uint32_t* value)
{
    if (value != nullptr) {
        slot = *value;
    }
}

// A time the server can keep: an interval, or days and times.
bool CheckTime(const KivEscalationTimeStruct* time, CKivEmbeddedReply& reply)
{
    // Null is refused as well, so a caller for whom the time is optional must test for null first.
    // A time of kind 3 is answered with "Escalation time of kind 3", a null one with "Escalation
    // time of kind none".
    if (time == nullptr || (time->kind != 1 && time->kind != 2)) {
        reply.Error(KIV_EMBEDDED_MSG_BAD_ESCALATION_TIME,
            "Escalation time of kind " + (time != nullptr ? std::to_string(time->kind) : std::string("none")));
        return false;
    }
    return true;
}

// Stands in as the check for filters, whose own parts are never refused.
bool CheckNothing(CKivEmbeddedReply&)
{
    return true;
}

} // namespace

int32_t ClientApiGetFilter(CKivControlStruct* control, const char* name, uint32_t* order,
    KivWorkflowConnect* forms, uint32_t* opSet, uint32_t* enable, KivQualifierStruct* qualifier,
    KivFilterActionList* actions, KivFilterActionList* elseActions, char** helpText, uint32_t* timestamp,
    char* owner, char* lastChangedBy, char** changeDiary, KivPropList* props, uint32_t* errorHandlerOption,
    char* errorHandlerName, KivStatusList* status)
{
    // The members are filled by position. Several neighbours have the same type, such as the two
    // action lists or owner and lastChangedBy, so a swapped pair would still compile.
    const COutgoing out{forms, qualifier, actions, elseActions, helpText, timestamp, owner, lastChangedBy, changeDiary,
        props};
    return Get("GetFilter", kFilter, control, name, out, [&](const CKivEmbeddedWorkflowObject& object) {
        const CKivEmbeddedFilter& filter = object.filter;
        Put(order, filter.order), Put(opSet, filter.opSet), Put(enable, filter.enable);
        Put(errorHandlerOption, filter.errorHandlerOption);
        if (errorHandlerName != nullptr) {
            KivEmbeddedPutText(filter.errorHandlerName, errorHandlerName, KIV_NAME_SIZE);
        }
    }, status);
}

int32_t ClientApiSetFilter(CKivControlStruct* control, const char* name, const char* newName,
    const uint32_t* order, const KivWorkflowConnect* forms, const uint32_t* opSet, const uint32_t* enable,
    const KivQualifierStruct* qualifier, const KivFilterActionList* actions, const KivFilterActionList* elseActions,
    const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    const uint32_t* errorHandlerOption, const char* errorHandlerName, KivStatusList* status)
{
    // Filled by position too: helpText, owner and changeDiary are all plain strings, so their
    // order must follow the struct.
    const CIncoming in{forms, qualifier, actions, elseActions, helpText, owner, changeDiary, props};
    return Change("SetFilter", kFilter, control, name, newName, in,
        {CheckNothing,
            [&](CKivEmbeddedWorkflowObject& object) {
                CKivEmbeddedFilter& filter = object.filter;
                // The filter's own numbers arrive as pointers here, so each one can be left out of
                // the change separately.
                Take(filter.order, order), Take(filter.opSet, opSet), Take(filter.enable, enable);
                Take(filter.errorHandlerOption, errorHandlerOption);
                if (errorHandlerName != nullptr) {
                    filter.errorHandlerName = KivEmbeddedObjectName(errorHandlerName);
                }
            }},
        status);
}

int32_t ClientApiCreateFilter(CKivControlStruct* control, const char* name, uint32_t order,
    const KivWorkflowConnect* forms, uint32_t opSet, uint32_t enable, const KivQualifierStruct* qualifier,
    const KivFilterActionList* actions, const KivFilterActionList* elseActions, const char* helpText,
    const char* owner, const char* changeDiary, const KivPropList* props, uint32_t errorHandlerOption,
    const char* errorHandlerName, KivStatusList* status)
{
    const CIncoming in{forms, qualifier, actions, elseActions, helpText, owner, changeDiary, props};
    return Create("CreateFilter", kFilter, control, name, in,
        {CheckNothing,
            [&](CKivEmbeddedWorkflowObject& object) {
                CKivEmbeddedFilter& filter = object.filter;
                // On a create these numbers arrive by value, so all of them are stored as given
                // and none can be left out.
                filter.order = order;
                filter.opSet = opSet;
                filter.enable = enable;
                filter.errorHandlerOption = errorHandlerOption;
                filter.errorHandlerName = KivEmbeddedObjectName(errorHandlerName);
            }},
        status);
}

// The option has no name because it has no effect: the filter is removed whatever is passed.
int32_t ClientApiDeleteFilter(CKivControlStruct* control, const char* name, uint32_t /*option*/,
    KivStatusList* status)
{
    return Delete("DeleteFilter", kFilter, control, name, status);
}

int32_t ClientApiGetEscalation(CKivControlStruct* control, const char* name, KivEscalationTimeStruct* time,
    KivWorkflowConnect* forms, uint32_t* enable, KivQualifierStruct* qualifier, KivFilterActionList* actions,
    KivFilterActionList* elseActions, char** helpText, uint32_t* timestamp, char* owner, char* lastChangedBy,
    char** changeDiary, KivPropList* props, KivStatusList* status)
{
    // The time is not part of COutgoing, so Empty does not reach it. It is emptied here, before
    // Get, to give it the same state as the other records when the read fails.
    KivEmptyRecords(time);
    const COutgoing out{forms, qualifier, actions, elseActions, helpText, timestamp, owner, lastChangedBy, changeDiary,
        props};
    return Get("GetEscalation", kEscalation, control, name, out, [&](const CKivEmbeddedWorkflowObject& object) {
        if (time != nullptr) {
            *time = object.escalation.time;
        }
        Put(enable, object.escalation.enable);
    }, status);
}

int32_t ClientApiSetEscalation(CKivControlStruct* control, const char* name, const char* newName,
    const KivEscalationTimeStruct* time, const KivWorkflowConnect* forms, const uint32_t* enable,
    const KivQualifierStruct* qualifier, const KivFilterActionList* actions, const KivFilterActionList* elseActions,
    const char* helpText, const char* owner, const char* changeDiary, const KivPropList* props,
    KivStatusList* status)
{
    const CIncoming in{forms, qualifier, actions, elseActions, helpText, owner, changeDiary, props};
    return Change("SetEscalation", kEscalation, control, name, newName, in,
        {[&](CKivEmbeddedReply& reply) { return time == nullptr || CheckTime(time, reply); },
            [&](CKivEmbeddedWorkflowObject& object) {
                if (time != nullptr) {
                    object.escalation.time = *time;
                }
                Take(object.escalation.enable, enable);
            }},
        status);
}

int32_t ClientApiCreateEscalation(CKivControlStruct* control, const char* name, const KivEscalationTimeStruct* time,
    const KivWorkflowConnect* forms, uint32_t enable, const KivQualifierStruct* qualifier,
    const KivFilterActionList* actions, const KivFilterActionList* elseActions, const char* helpText,
    const char* owner, const char* changeDiary, const KivPropList* props, KivStatusList* status)
{
    const CIncoming in{forms, qualifier, actions, elseActions, helpText, owner, changeDiary, props};
    return Create("CreateEscalation", kEscalation, control, name, in,
        {[&](CKivEmbeddedReply& reply) { return CheckTime(time, reply); },
            [&](CKivEmbeddedWorkflowObject& object) {
                object.escalation.enable = enable;
                // Dereferenced without a test because take runs only after the check above has
                // refused a null time.
                object.escalation.time = *time;
            }},
        status);
}

// As with filters, the option is accepted and ignored.
int32_t ClientApiDeleteEscalation(CKivControlStruct* control, const char* name, uint32_t /*option*/,
    KivStatusList* status)
{
    return Delete("DeleteEscalation", kEscalation, control, name, status);
}
