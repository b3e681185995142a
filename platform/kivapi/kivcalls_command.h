#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/kivapi/kivrec_core.h"
#include "platform/kivapi/kivrec_entry.h"
#include "platform/kivapi/kivrec_server.h"
#include "platform/kivapi/kivrec_values.h"

// Client API calls that carry a free text to the server, the two server queries of the same
// shape, and the definition export, with the conventions of kivcalls.h.
//
// A command prefix: a SQL statement or text command that begins with "+" carries the user's
// password in its next 30 characters, scrambled under the byte sum (AccumulateAsciiForStr) of
// the text after them, or 30 blanks for an empty password. The server checks the prefix
// against the control record's password and takes the text after it as the command. Text
// commands must carry a prefix; SQL statements may go without one. Commands and passwords
// are never logged.

// The text that a text command answers into *result (a C-heap text, which the caller releases
// with KivApiRelease); *extra receives the server's number for it. result and extra may be
// null: the command is then only run.
[[nodiscard]] int32_t ClientApiGetTextResult(CKivControlStruct* control, const char* command, int32_t* extra,
    char** result, KivStatusList* status);

// A server query of the first kind: rows and a text for a name (255 bytes, empty when there is
// none); the seven numbers pass to the server as they are. *text is a C-heap text as above.
[[nodiscard]] int32_t ClientApiServerQueryA(CKivControlStruct* control, const char* name, int32_t a1, int32_t a2,
    int32_t a3, int32_t a4, int32_t a5, int32_t a7, KivValueListList* rows, int32_t a6, char** text,
    KivStatusList* status);

// A server query of the second kind: two texts for a name; text1 may be null.
[[nodiscard]] int32_t ClientApiServerQueryB(CKivControlStruct* control, const char* name, int32_t b1, int32_t b2,
    int32_t b3, int32_t b4, int32_t b5, int32_t b6, int32_t b7, char** text1, char** text2,
    KivStatusList* status);

// One object to export: its item type and its name.
struct KivExportItem
{
    uint32_t itemType;
    char name[KIV_NAME_SIZE];
    char padding;
};

struct KivExportList
{
    uint32_t numItems;
    KivExportItem* items;
};

// The item types the embedded server exports.
enum : uint32_t {
    KIV_EXPORT_FORM = 2,          // a form with its fields
    KIV_EXPORT_FORM_VIEW = 3,     // the view of a form that the second name names
    KIV_EXPORT_FORM_AND_VIEWS = 103, // a form with its fields and every view
};

// Writes the definitions of the objects, in definition text, into the caller's open stream,
// after what the stream holds; the stream stays open. The option word and the workflow lock
// are taken as given. An unknown object or item type refuses the whole export before anything
// is written.
[[nodiscard]] int32_t ClientApiExportDefinitions(CKivControlStruct* control, const KivExportList* objects,
    const char* secondName, uint32_t option, const KivWorkflowLockStruct* lock, FILE* file,
    KivStatusList* status);
