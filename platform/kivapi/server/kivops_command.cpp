// The embedded servers' answers to text commands, the two server queries and the definition
// export. Command texts are never logged, neither here nor in the call log.

#include <cstdio>
#include <string>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls_command.h"
#include "platform/kivapi/server/kivembeddedcall.h"

namespace {

// A C-heap copy of text into *out when out is given; false when memory runs out.
bool PutText(const std::string& text, char** out)
{
    // A caller that passed no pointer didn't ask for the text. That counts as success, since a
    // false here is reported as running out of memory.
    if (out == nullptr) {
        return true;
    }
    *out = KivApiStrDup(text.c_str());
    return *out != nullptr;
}

std::string NameOf(const char* name)
{
    return name == nullptr ? std::string() : KivEmbeddedText(name, KIV_NAME_SIZE);
}

// Appends one block, indented by one level because it always stands inside another: in a form's
// "begin schema" block or in the "begin vui" block that WriteObject opens for a single view.
void WriteView(const CKivEmbeddedView& view, std::string& out)
{
    out += "   vui {\n      id             : " + std::to_string(view.id) + "\n      name           : " + view.name
        + "\n      locale         : " + view.locale + "\n      type           : " + std::to_string(view.type)
        + "\n   }\n";
}

void WriteForm(const CKivEmbeddedForm& form, bool withViews, std::string& out)
{
    // num-fields is the number of field blocks that follow, so a form with two fields gets
    // "num-fields     : 2" and then two blocks.
    out += "begin schema\n   name           : " + form.name + "\n   type           : " + std::to_string(form.type)
        + "\n   num-fields     : " + std::to_string(form.fields.size()) + "\n";
    for (const CKivEmbeddedField& field : form.fields) {
        out += "   field {\n      id             : " + std::to_string(field.id) + "\n      name           : "
            + field.name + "\n      datatype       : " + std::to_string(field.dataType) + "\n   }\n";
    }
    // Both arms of the conditional give a temporary vector, a copy of the views or an empty one,
    // which the loop keeps alive until it ends. Without views the body doesn't run.
    for (const CKivEmbeddedView& view : withViews ? form.views : std::vector<CKivEmbeddedView>{}) {
        WriteView(view, out);
    }
    out += "end\n";
}

// The definition text of one object; false with the reply filled when there is none.
bool WriteObject(const CKivEmbeddedModel& server, const KivExportItem& item, const std::string& secondName,
    std::string& out, CKivEmbeddedReply& reply)
{
    const std::string name = KivEmbeddedText(item.name, sizeof item.name);
    const CKivEmbeddedForm* form = server.GetForms().Find(name);
    // The item type is tested before the lookup's result, so an unsupported type gets its own
    // error even when no form has the name.
    if (item.itemType != KIV_EXPORT_FORM && item.itemType != KIV_EXPORT_FORM_VIEW
        && item.itemType != KIV_EXPORT_FORM_AND_VIEWS) {
        reply.Error(KIV_EMBEDDED_MSG_CANNOT_EXPORT, "The server cannot export objects of this item type");
        return false;
    }
    if (form == nullptr) {
        reply.Error(KIV_MSG_NO_SUCH_FORM, "No form of this name: " + name);
        return false;
    }
    // Only the export of a single view needs secondName; the other two types write the form and
    // return here, with or without its views.
    if (item.itemType != KIV_EXPORT_FORM_VIEW) {
        WriteForm(*form, item.itemType == KIV_EXPORT_FORM_AND_VIEWS, out);
        return true;
    }
    // The first view whose name matches exactly is written, under a line naming its form. When
    // none matches, out has not been touched.
    for (const CKivEmbeddedView& view : form->views) {
        if (view.name == secondName) {
            out += "begin vui\n   schema         : " + form->name + "\n";
            WriteView(view, out);
            out += "end\n";
            return true;
        }
    }
    reply.Error(KIV_MSG_NO_SUCH_VIEW, "The form has no view of this name: " + secondName);
    return false;
}

} // namespace

int32_t ClientApiGetTextResult(CKivControlStruct* control, const char* command, int32_t* extra, char** result,
    KivStatusList* status)
{
    KivEmptyRecords(extra, result);
    return KivEmbeddedRun("GetTextResult", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        std::string text;
        // Unless the prefix is valid, the call ends before the commands are consulted. The error
        // gives the reason but not the command text.
        if (KivEmbeddedReadPrefix(command, control->password, text) != KivEmbeddedPrefix::kValid) {
            return reply.Error(KIV_EMBEDDED_MSG_BAD_PREFIX, "The command does not carry the user's password");
        }
        CKivEmbeddedTextAnswer answer;
        if (!server.GetCommands().GetTextAnswer(text, answer)) {
            return reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, "The server cannot run this command");
        }
        // The text is copied before extra is set, so when memory runs out extra keeps the value it
        // was emptied to.
        if (!PutText(answer.text, result)) {
            return reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
        if (extra != nullptr) {
            *extra = answer.extra;
        }
    });
}

int32_t ClientApiServerQueryA(CKivControlStruct* control, const char* name, int32_t a1, int32_t a2, int32_t a3,
    int32_t a4, int32_t a5, int32_t a7, KivValueListList* rows, int32_t a6, char** text, KivStatusList* status)
{
    KivEmptyRecords(rows, text);
    return KivEmbeddedRun("ServerQueryA", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // The query is recorded before an answer is sought, so one the server can't answer is kept
        // as the last query too. The signature has a7 before rows and a6 after it; here they are
        // put in numerical order.
        server.GetCommands().SetLastQuery({NameOf(name), {a1, a2, a3, a4, a5, a6, a7}});
        CKivEmbeddedQueryAnswer answer;
        // The answer is looked up by name alone; the seven numbers are only recorded.
        if (!server.GetCommands().GetQueryAnswer(NameOf(name), answer)) {
            return reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, "The server cannot answer this query");
        }
        if ((rows != nullptr && !KivEmbeddedPutRows(answer.rows, rows)) || !PutText(answer.text, text)) {
            // The rows may be complete when copying the text fails, so they are freed as well: the
            // caller gets both outputs or neither.
            ClientApiFreeValueListList(rows, false);
            if (text != nullptr) {
                KivApiRelease(*text);
                *text = nullptr;
            }
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiServerQueryB(CKivControlStruct* control, const char* name, int32_t b1, int32_t b2, int32_t b3,
    int32_t b4, int32_t b5, int32_t b6, int32_t b7, char** text1, char** text2, KivStatusList* status)
{
    KivEmptyRecords(text1, text2);
    return KivEmbeddedRun("ServerQueryB", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        server.GetCommands().SetLastQuery({NameOf(name), {b1, b2, b3, b4, b5, b6, b7}});
        CKivEmbeddedQueryAnswer answer;
        if (!server.GetCommands().GetQueryAnswer(NameOf(name), answer)) {
            return reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, "The server cannot answer this query");
        }
        // firstText goes to text1 and text to text2. If the second copy fails the first is already
        // made, which is why the loop below releases both.
        if (!PutText(answer.firstText, text1) || !PutText(answer.text, text2)) {
            for (char** text : {text1, text2}) {
                if (text != nullptr) {
                    KivApiRelease(*text);
                    *text = nullptr;
                }
            }
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}

int32_t ClientApiExportDefinitions(CKivControlStruct* control, const KivExportList* objects, const char* secondName,
    uint32_t /*option*/, const KivWorkflowLockStruct* /*lock*/, FILE* file, KivStatusList* status)
{
    return KivEmbeddedRun("ExportDefinitions", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // A count of 0 is valid even with a null array; the call then writes nothing and succeeds,
        // as zero bytes written equals zero bytes asked for.
        if (objects == nullptr || file == nullptr || (objects->numItems > 0 && objects->items == nullptr)) {
            return reply.Error(KIV_MSG_BAD_ARGUMENT, "No objects or no file");
        }
        std::string text;
        for (uint32_t i = 0; i < objects->numItems; ++i) {
            // The definitions are gathered in memory first, so when the third of five objects
            // can't be exported, nothing has gone to the file. The same secondName serves every
            // item in the list.
            if (!WriteObject(server, objects->items[i], NameOf(secondName), text, reply)) {
                return;
            }
        }
        // A short write is an error, but the bytes already written stay in the file. The file is
        // neither flushed nor closed here, so a failure in stdio's buffered output may show only
        // when the caller does so.
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
            reply.Error(KIV_MSG_BAD_ARGUMENT, "The file cannot be written");
        }
    });
}
