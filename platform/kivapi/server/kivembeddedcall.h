#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/kivapi/server/kivembedded.h"

// The frame that every client API call runs in, and the converters that the calls share.
//
// The frame takes each call through the same steps: it logs the call, finds where it goes (the
// server of the control record's name, or the client sessions), waits while a hold of the
// target holds the call, takes the target's lock, admits the call (the user and password that
// the server knows, or the words of an open session), plays a fault armed for the operation or
// for the object the call names, runs the body and writes the status list.
//
// Adding an operation: declare the ClientApi* call in a kivcalls header of its area, and
// define it in a kivops_<area>.cpp beside this file. The call empties its out records
// (KivEmptyRecords), then returns KivEmbeddedRun(name, control, status, body), or
// KivEmbeddedRunOn(name, object, ...) when it is a call on one object; the body reads the
// server's model, converts what came in, and fills the out records only when it answers
// success or a warning. The body runs under the server's lock: it and its helpers take the
// model (CKivEmbeddedModel&), which is reachable only under that lock, and never the server.
// The session calls run in the same frame through KivEmbeddedRunSession
// (kivembeddedsession.h).

// What an operation answers besides its out records.
struct CKivEmbeddedReply
{
    int32_t code = 0;
    std::vector<CKivEmbeddedStatus> status;

    // Adds an error entry and makes the return code at least 2.
    void Error(int32_t number, const std::string& text);
    // Adds a warning entry and makes the return code at least 1.
    void Warning(int32_t number, const std::string& text);
    bool Failed() const { return code >= 2; }
};

// A callable that the frame runs while the call lasts, without a copy: passing a lambda costs no
// allocation. It refers to the callable it was made from, which must outlive it (a temporary
// passed to the frame does).
template <class Signature>
class CKivEmbeddedCallable;

template <class Result, class... Args>
class CKivEmbeddedCallable<Result(Args...)>
{
public:
    template <class Function,
        class = std::enable_if_t<!std::is_same_v<std::decay_t<Function>, CKivEmbeddedCallable>
            && std::is_invocable_r_v<Result, Function&, Args...>>>
    CKivEmbeddedCallable(Function&& function) noexcept // NOLINT: made from any callable, as std::function is
        : m_function(const_cast<void*>(static_cast<const void*>(std::addressof(function))))
        , m_call([](void* held, Args... args) -> Result {
            return (*static_cast<std::remove_reference_t<Function>*>(held))(std::forward<Args>(args)...);
        })
    {
    }

    Result operator()(Args... args) const { return m_call(m_function, std::forward<Args>(args)...); }

private:
    void* m_function;
    Result (*m_call)(void*, Args...);
};

using CKivEmbeddedOperation = CKivEmbeddedCallable<void(CKivEmbeddedModel&, CKivEmbeddedReply&)>;

// Where a call goes, and how it is admitted there: the step of the frame that differs between
// the calls on a server and the session calls.
class CKivEmbeddedTarget
{
public:
    virtual ~CKivEmbeddedTarget() = default;
    // The switches that steer the call.
    virtual CKivEmbeddedSwitches& GetSwitches() = 0;
    // Takes the target's lock and admits the call, or fills the reply with why not; when it is
    // admitted and proceed answers true, runs the body. All of it under the lock.
    virtual void Enter(CKivEmbeddedReply& reply, const CKivEmbeddedCallable<bool()>& proceed) = 0;
};

// The frame: logs the call under the control record's server name, asks find for the target
// (null, with the reply saying why, when the call has nowhere to go), and takes the call through
// the target's steps; writes the status into `status` (when not null) and returns the return
// code. object is what the call names ("" for none).
int32_t KivEmbeddedRunFrame(const char* operation, const std::string& object, const CKivControlStruct* control,
    KivStatusList* status, const CKivEmbeddedCallable<CKivEmbeddedTarget*(CKivEmbeddedReply&)>& find);

// A call on the server of the control record's name, admitted by its user and password.
int32_t KivEmbeddedRun(const char* operation, const CKivControlStruct* control, KivStatusList* status,
    const CKivEmbeddedOperation& body);
// The same for a call on one object, given by its name: a fault armed for the object plays on it.
int32_t KivEmbeddedRunOn(const char* operation, const std::string& object, const CKivControlStruct* control,
    KivStatusList* status, const CKivEmbeddedOperation& body);

// A fixed-size text field of a record as a string (stops at the terminator or the end).
std::string KivEmbeddedText(const char* field, std::size_t size);

// A name argument of a call as a string; empty for null.
std::string KivEmbeddedObjectName(const char* name);

// Empties the name buffers (KIV_NAME_SIZE bytes each) that the caller gave; null ones are skipped.
void KivEmbeddedEmptyNames(std::initializer_list<char*> buffers);

// Copies a text into a fixed-size field, zero filled, at most size - 1 bytes, never
// ending inside a UTF-8 character.
void KivEmbeddedPutText(const std::string& text, char* field, std::size_t size);

// A new API text; false when memory runs out.
bool KivEmbeddedPutNewText(const std::string& text, char*& out);

// Builds a name list of API blocks; false when memory runs out (the list is then empty).
bool KivEmbeddedPutNames(const std::vector<std::string>& names, KivNameList* out);

// Builds an id list of API blocks; false when memory runs out.
bool KivEmbeddedPutIds(const std::vector<uint32_t>& ids, KivInternalIdList& out);

// Builds the rows of a value list list; false when memory runs out (what was made stays in
// out for its free routine).
bool KivEmbeddedPutRows(const CKivEmbeddedSqlRows& rows, KivValueListList* out);

// Builds a status list; false when memory runs out (the list is then empty).
bool KivEmbeddedPutStatus(const std::vector<CKivEmbeddedStatus>& entries, KivStatusList* out);

// A counted list's items as a vector; an empty vector for a null list.
std::vector<uint32_t> KivEmbeddedNumbers(const KivUnsignedIntList* list);

// Fills one out list of a multiple read with an item per object asked for, each made by put
// (an object the server does not hold, null in found, is put as an empty one). Nothing when the
// caller did not ask for the list.
template <class List, class Item, class Object, class Put>
bool KivEmbeddedPutEach(List* out, Item* List::*items, const std::vector<const Object*>& found, Put put)
{
    if (out == nullptr || found.empty()) {
        return true;
    }
    out->*items = static_cast<Item*>(KivApiAllocArray(found.size(), sizeof(Item)));
    if (out->*items == nullptr) {
        return false;
    }
    out->numItems = static_cast<uint32_t>(found.size());
    static const Object absent{};
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (!put(found[i] == nullptr ? absent : *found[i], (out->*items)[i])) {
            return false;
        }
    }
    return true;
}
