#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"
#include "platform/kivapi/server/kivembedded.h"

// The frame that every client API call on a server runs in, and the converters between the
// server's model and the client API records.
//
// Adding an operation: declare the ClientApi* call in a kivcalls header of its area, and
// define it in a kivops_<area>.cpp beside this file. The call empties its out records, then
// returns KivEmbeddedRun(name, control, status, body); the body reads the server's model,
// converts what came in, and fills the out records only when it answers success or a
// warning. The frame does the rest: the call log, the checks of server, user and password,
// the hold and fault switches, the server's lock and the status list. The body runs under
// the server's lock: it and its helpers take the model (CKivEmbeddedModel&), which is
// reachable only under that lock, and never the server.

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

using CKivEmbeddedOperation = std::function<void(CKivEmbeddedModel&, CKivEmbeddedReply&)>;

// Logs the call, waits while it is held, admits it (a server of the control record's name,
// the user and password that it knows), plays a fault armed for the operation, runs the
// body under the server's lock, writes the status into `status` (when not null) and
// returns the return code.
int32_t KivEmbeddedRun(const char* operation, const CKivControlStruct* control,
    KivStatusList* status, const CKivEmbeddedOperation& body);

// A fixed-size text field of a record as a string (stops at the terminator or the end).
std::string KivEmbeddedText(const char* field, std::size_t size);

// Copies a text into a fixed-size field, zero filled, at most size - 1 bytes, never
// ending inside a UTF-8 character.
void KivEmbeddedPutText(const std::string& text, char* field, std::size_t size);

// Builds a name list of API blocks; false when memory runs out (the list is then empty).
bool KivEmbeddedPutNames(const std::vector<std::string>& names, KivNameList* out);

// Builds a value record on the C heap's API blocks; false when memory runs out.
bool KivEmbeddedPutValue(const CKivEmbeddedValue& value, KivValueStruct* out);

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
