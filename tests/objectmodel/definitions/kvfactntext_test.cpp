/*
 * Exercises the reading of action blocks from definition text by CKivActionStruct::ReadDefinition,
 * mostly with tables of short texts. Each table case gets its own exact buffer, and the definition
 * version and scramble key are set before the read, because the version decides which keys are
 * accepted and the key opens enciphered values. Good blocks are then checked for action type,
 * payload, cursor position and an empty status list, malformed ones for a false result and their
 * exact status numbers. Further tests read two blocks in a row through one cursor and save an
 * action whose text leaves no payload.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objectmodel/definitions/kvfactn.h"
#include "platform/kivapi/kivalloc.h"
#include "tests/support/encrypteddefvalue.h"
#include "tests/support/exactcopy.h"
#include "tests/support/kivembeddedfixture.h"

namespace kvfactntext_test {

// Used both to encipher the test values and, through SetScrambleKey, to read them back, so the two
// sides have to share it for the enciphered cases to read.
constexpr uint32_t kScrambleKey = 4711;
// A text that begins with "   actions" instead is refused without a status number. An else line
// opens a block as well, which the cursor test relies on for its second block.
const std::string kOpen = "   action {\n";
// A block that has lines but lacks this one is still read to the end of its text; the cursor is
// then null instead of standing on a following line.
const std::string kEnd = "   }\n";

// Each test leaves no client API block unreleased.
class KivActionText : public CKivEmbeddedFixture
{
};

// Lines of a grouped key ("group\part"), the text split into pieces of 30 characters.
std::string GroupLines(const char* key, int group, const std::string& text)
{
    // Every piece repeats the key and the group number, because the reader joins lines of one
    // group by that number. A text of 70 characters gives three lines holding 30, 30 and 10
    // characters; an empty text gives no line at all.
    std::string lines;
    for (std::size_t at = 0; at < text.size(); at += 30) {
        lines += key + std::to_string(group) + "\\" + text.substr(at, 30) + "\n";
    }
    return lines;
}

// Field id and integer of each field assignment.
std::vector<std::pair<uint32_t, int32_t>> Assignments(const CKivActionStruct& action)
{
    // A null payload gives an empty result, so a comparison fails cleanly instead of crashing. The
    // cast removes const to call the list's accessors; the list is only read here.
    std::vector<std::pair<uint32_t, int32_t>> pairs;
    auto* list = const_cast<CKivFieldAssignList*>(action.GetPayload<CKivFieldAssignList>());
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i) {
        const CKivValueStruct* value = list->GetAt(i)->GetSource().GetValue();
        pairs.emplace_back(list->GetAt(i)->GetFieldId(), value != nullptr ? value->GetIntValue() : -1);
    }
    return pairs;
}

using Pairs = std::vector<std::pair<uint32_t, int32_t>>;

// One good block: its lines, the settings it is read under and what must come out. The loop at the
// end of the test adds the opening and closing lines and does the checks common to all cases.
struct Block
{
    const char* name;
    std::string body; // the lines between the opening and the closing line
    // Passed to SetDefinitionVersion before the read. Plain commands, set fields and direct SQL
    // are read at version 4 but refused at 5, so a new case needs a version that fits its keys.
    unsigned version;
    uint32_t type;
    // May be null when the action type alone is enough to check. It runs after the type has been
    // asserted, so it can use the payload without testing the pointer.
    std::function<void(const CKivActionStruct&)> check;
};

TEST_F(KivActionText, EveryKindOfBlock)
{
    // Longer than the held menu name may be: 300 characters go in and the first 254 are expected
    // back. The check captures this string by reference, which works because it outlives the
    // table.
    const std::string longName(300, 'm');
    // The second case indents message-type by five blanks where the key has six, so the line
    // counts as unknown and the action type stays KIV_ACTION_NONE. Repeated text keys are joined
    // in order, while set-field lines are joined by group number; a return to group 0 after group
    // 1 empties the list, leaving just the pair 3 and 3.
    const std::vector<Block> blocks = {
        {"empty", "", 0, KIV_ACTION_NONE, nullptr},
        {"unknown keys are skipped", "     message-type: 2\n      later-key   : x\n", 0, KIV_ACTION_NONE, nullptr},
        {"message",
         "      message-type: 2\n      message-num : 4711\n      message-text: a\x01"
         "b\n      message-text:  c\n      message-pane: 1\n",
         0, KIV_ACTION_MESSAGE,
         [](const CKivActionStruct& a) {
             const auto* m = a.GetPayload<CKivMessageStruct>();
             EXPECT_EQ(m->GetMessageType(), 2u);
             EXPECT_EQ(m->GetMessageNumber(), 4711u);
             // The byte \x01 stands for a newline. The second message-text line has two blanks
             // after the colon: one is the separator and the other is text, hence the blank before
             // c. In the source the literal is split after \x01 because b is a hex digit and would
             // join the escape.
             EXPECT_STREQ(m->GetMessageText(), "a\nb c");
             EXPECT_TRUE(m->GetPaneFlag());
         }},
        {"macro",
         "      macro-name  : Macro\n      macro-text  : x\x01y\x04z\n      macro-text  : !\n"
         "      macro-parms : 3\\a\\b\\value\\1\n      macro-parms : 1\\p\n",
         0, KIV_ACTION_MACRO,
         [](const CKivActionStruct& a) {
             const auto* m = a.GetPayload<CKivMacroAction>();
             EXPECT_STREQ(m->name.GetName(), "Macro");
             // Here \x01 becomes a newline and \x04 becomes \x01. The \x01 that comes out of \x04
             // must not be converted again, or the text would hold a second newline before z.
             EXPECT_STREQ(m->text, "x\ny\x01z!");
             auto& parms = const_cast<CKivMacroParmList&>(m->parms);
             ASSERT_EQ(parms.GetCount(), 2);
             EXPECT_STREQ(parms.GetAt(0)->GetName(), "a\\b");
             EXPECT_STREQ(parms.GetAt(0)->GetValue(), "value\\1");
             EXPECT_STREQ(parms.GetAt(1)->GetValue(), "");
         }},
        {"change field",
         "      id          : 536870913\n      char-menu   : " + longName + "\n      focus       : 2\n"
         "      access-opt  : 7\n      option      : 2\n   display-prop   : 1\\20\\4\\5\\Label\\\n",
         0, KIV_ACTION_CHANGE_FIELD,
         [&longName](const CKivActionStruct& a) {
             const auto* c = a.GetPayload<CKivChangeFieldAction>();
             EXPECT_EQ(c->fieldId.GetId(), 536870913u) << "the properties leave the field id";
             EXPECT_EQ(std::string(c->charMenu.GetName()), longName.substr(0, 254));
             // The text says 2, yet 1 is held, since any nonzero focus is reduced to a flag.
             EXPECT_EQ(c->focus, 1u) << "a flag, as in the records";
             // The access option is converted on reading: text 7 is held as 3 and, in the next
             // case, text 1 as 0. The option below it is kept as written.
             EXPECT_EQ(c->accessOption, 3u);
             EXPECT_EQ(c->option, 2u);
             EXPECT_EQ(c->props.GetCount(), 1);
         }},
        {"access option 1", "      id          : 8\n      access-opt  : 1\n", 0, KIV_ACTION_CHANGE_FIELD,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivChangeFieldAction>()->accessOption, 0u); }},
        {"open window, its lines skipped by the block",
         "      open-server : alpha\n      open-schema : Orders\n      open-vui    : Default\n"
         "      open-close  : 1\n      open-input  : 0\\\n      open-output : 0\\\n",
         6, KIV_ACTION_OPEN_WINDOW,
         [](const CKivActionStruct& a) {
             // The checks on the cursor in the loop below show that the open-input and open-output
             // lines after the schema are passed over too.
             EXPECT_STREQ(a.GetPayload<CKivOpenDlgStruct>()->GetSchema().GetName(), "Orders");
         }},
        {"service",
         "   service-server : alpha\n   service-schema : Quotes\n   svc-rqstId-map : 12\n"
         "   svc-InFld-map  : 0\\\n   svc-OutFld-map : 0\\\n",
         6, KIV_ACTION_SERVICE,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivServiceStruct>()->GetRequestId(), 12u); }},
        {"commit changes", "    commit_changes: Orders\n", 6, KIV_ACTION_COMMIT_CHANGES,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivCommitChangesStruct>(), nullptr); }},
        {"close all windows", "      close-wnd   : 1\n      close-all   : 1\n", 0, KIV_ACTION_CLOSE_WINDOW,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivCloseWndStruct>()->GetCloseAll(), 1); }},
        {"call guide", "      call-server : alpha\n      call-guide  : Guide\n      call-mode   : 2\n", 6,
         KIV_ACTION_CALL_GUIDE,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivCallGuideStruct>()->GetMode(), 2u); }},
        {"wait", "      wait        : Go on\n", 0, KIV_ACTION_WAIT,
         [](const CKivActionStruct& a) { EXPECT_STREQ(a.GetPayload<CKivWaitStruct>()->GetTitle(), "Go on"); }},
        {"exit guide", "      exit guide  : 0\n", 0, KIV_ACTION_EXIT_GUIDE,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivExitGuideStruct>()->GetCloseAll(), 0); }},
        {"goto guide label", "      goto guide  : Step 2\n", 0, KIV_ACTION_GOTO_GUIDE_LABEL,
         [](const CKivActionStruct& a) {
             EXPECT_STREQ(a.GetPayload<CKivGotoGuideLabelStruct>()->GetLabel(), "Step 2");
         }},
        {"set fields grouped by number",
         "      set-field   : 5\\536870913\\101\\\n      set-field   : 5\\2\\42\\\n"
         "      set-field   : 6\\7\\101\\2\\8\\\n",
         4, KIV_ACTION_SET_FIELDS,
         [](const CKivActionStruct& a) { EXPECT_EQ(Assignments(a), (Pairs{{536870913, 42}, {7, 8}})); }},
        {"set-field group 0 empties the list",
         "      set-field   : 0\\1\\101\\2\\1\\\n      set-field   : 1\\2\\101\\2\\2\\\n"
         "      set-field   : 0\\3\\101\\2\\3\\\n",
         4, KIV_ACTION_SET_FIELDS, [](const CKivActionStruct& a) { EXPECT_EQ(Assignments(a), (Pairs{{3, 3}})); }},
        {"enciphered set field at version 5",
         GroupLines(" encrypt-set-field: ", 0, EncryptedValue('1', kScrambleKey, "9\\101\\2\\77\\")), 5,
         KIV_ACTION_SET_FIELDS, [](const CKivActionStruct& a) { EXPECT_EQ(Assignments(a), (Pairs{{9, 77}})); }},
        {"push fields",
         "      push-field  : 0\\5\\alpha\\6\\Orders\\1\\8\\0\\1\\1\\\n      push-field  : 0\\101\\2\\3\\\n", 6,
         KIV_ACTION_PUSH_FIELDS,
         [](const CKivActionStruct& a) {
             // Both push-field lines carry the number 0, so their texts are joined into one entry;
             // the first line holds the target and the second the value assigned to it.
             auto* list = const_cast<CKivPushFieldsList*>(a.GetPayload<CKivPushFieldsList>());
             ASSERT_EQ(list->GetCount(), 1);
             EXPECT_STREQ(list->GetAt(0)->GetTarget().GetSchema(), "Orders");
         }},
        {"older direct SQL over two lines",
         "      direct-sql  : 5\\alpha\\14\\SELECT a\n      direct-sql  : FROM t\\\n", 4, KIV_ACTION_DIRECT_SQL,
         [](const CKivActionStruct& a) {
             // The declared length 14 spans both lines: SELECT a has 8 characters and FROM t has
             // 6. They are joined with nothing between them, so a line break inside a command adds
             // no blank.
             EXPECT_STREQ(a.GetPayload<CKivSQLStruct>()->GetCommand(), "SELECT aFROM t");
         }},
        {"enciphered SQL",
         ContinuedLines("      encrypt-sql : ", EncryptedValue('2', kScrambleKey, "5\\alpha\\8\\SELECT 1\\")), 6,
         KIV_ACTION_DIRECT_SQL,
         [](const CKivActionStruct& a) {
             // Once deciphered, the text has the same counted form as the plain key: 5 for alpha,
             // then 8 for SELECT 1.
             EXPECT_STREQ(a.GetPayload<CKivSQLStruct>()->GetCommand(), "SELECT 1");
             EXPECT_STREQ(a.GetPayload<CKivSQLStruct>()->GetServer().GetName(), "alpha");
         }},
        {"DDE",
         "      dde-service : S\n      dde-topic   : T\n      dde-action  : 3\n      dde-file    : C:/a\n"
         "      dde-file    : /b.exe\n      dde-command : run\x01now\n      dde-item    : i\x01j\n",
         0, KIV_ACTION_DDE,
         [](const CKivActionStruct& a) {
             EXPECT_STREQ(a.GetDdeService(), "S");
             EXPECT_STREQ(a.GetDdeTopic(), "T");
             EXPECT_EQ(a.GetDdeAction(), 3u);
             // Two dde-file lines make one path, joined without a separator; the slash comes from
             // the start of the second line.
             EXPECT_STREQ(a.GetDdeFile(), "C:/a/b.exe");
             EXPECT_STREQ(a.GetDdeCommand(), "run\nnow");
             EXPECT_STREQ(a.GetDdeItem(), "i\nj");
         }},
        {"command over two lines, a second command ignored",
         "      command     : note\n      command     : pad\x01x\n      command     : \n      other       : y\n"
         "      command     : second\n",
         4, KIV_ACTION_PROCESS, [](const CKivActionStruct& a) { EXPECT_STREQ(a.GetProcessCommand(), "notepad\nx"); }},
        {"enciphered command at version 5",
         ContinuedLines("    encrypt-cmd   : ", EncryptedValue('0', kScrambleKey, "run \x01it")), 5, KIV_ACTION_PROCESS,
         [](const CKivActionStruct& a) { EXPECT_STREQ(a.GetProcessCommand(), "run \nit"); }},
        {"automation",
         "      auto-server : Word\n      auto-visible: 1\n      auto-COM    : 1\\5\\close\\3\\iid\\1\\\\0\\0\\\\0\\\n",
         0, KIV_ACTION_AUTOMATION,
         [](const CKivActionStruct& a) {
             EXPECT_STREQ(a.GetPayload<CKivAutomationStruct>()->GetServer(), "Word");
             // The leading 1 of the auto-COM text is the number of methods; close and iid follow
             // with their lengths 5 and 3.
             EXPECT_EQ(a.GetPayload<CKivAutomationStruct>()->GetMethodCount(), 1u);
         }},
        {"goto action", "      goto action : 1\\536870913\n", 0, KIV_ACTION_GOTO_ACTION,
         [](const CKivActionStruct& a) {
             // Tag and value are split at the backslash. When the value is left out, as in the
             // next case, it reads as 0 and the block is still accepted.
             EXPECT_EQ(a.GetPayload<CKivGotoActionStruct>()->GetTag(), 1u);
             EXPECT_EQ(a.GetPayload<CKivGotoActionStruct>()->GetValue(), 536870913u);
         }},
        {"goto action without value", "      goto action : 3\n", 0, KIV_ACTION_GOTO_ACTION,
         [](const CKivActionStruct& a) { EXPECT_EQ(a.GetPayload<CKivGotoActionStruct>()->GetValue(), 0u); }},
        {"a later kind replaces an earlier one", "      message-type: 2\n      id          : 8\n", 0,
         KIV_ACTION_CHANGE_FIELD, nullptr},
    };
    for (const Block& b : blocks) {
        SCOPED_TRACE(b.name);
        // The else line follows the block so that the cursor has a known place to stop; reading
        // too far or too little shows up in the comparison below.
        const auto text = ExactCopy(kOpen + b.body + kEnd + "   else {\n");
        char* cursor = text.get();
        CKivActionStruct action = CKivActionStruct();
        // The action already holds a command, so the empty block, which must end as
        // KIV_ACTION_NONE, shows that reading drops the earlier content first.
        ASSERT_TRUE(action.SetProcessCommand("held before"));
        action.SetDefinitionVersion(b.version);
        action.SetScrambleKey(kScrambleKey);
        CKivStatusList status;
        ASSERT_TRUE(action.ReadDefinition(&cursor, &status));
        EXPECT_EQ(Numbers(status), std::vector<int32_t>{});
        EXPECT_STREQ(cursor, "   else {\n") << "the cursor stands after the closing line";
        // Has to be an assertion that ends the test, because the checks dereference the payload of
        // the expected type.
        ASSERT_EQ(action.GetActionType(), b.type);
        if (b.check) {
            b.check(action);
        }
        // Whatever was read can be saved.
        KivActiveLinkAction record;
        EXPECT_TRUE(action.ExportToActiveLinkApi(&record));
    }
}

TEST_F(KivActionText, MalformedBlocksRecordTheirStatus)
{
    // A block that must be refused, with the status numbers expected in order. An empty list means
    // that the read fails without recording anything, as for a text with the wrong opening line.
    struct Case
    {
        const char* name;
        std::string text;
        unsigned version;
        std::vector<int32_t> status;
    };
    // Shared by the three enciphered keys, each of which must refuse it with 402.
    const std::string garbage = "10\\0\\x1\\0123456789";
    // Many cases break one rule of a good block above. Message-num, macro-text and char-menu need
    // an earlier line that sets their kind of action, and give 402 without it. Counted texts must
    // fit: 9\ab promises nine characters and has two, and SELECT a is declared as 9 but has 8,
    // both giving 193. The push field has tag 3 where the good one has 1, giving 194.
    const std::vector<Case> cases = {
        {"no opening line", "   actions\n" + kEnd, 0, {}},
        {"nothing after the opening line", "   action {\n", 0, {402}},
        {"nothing after the else line", "   else {\n", 0, {402}},
        {"an opening line that ends the text", "   action {", 0, {402}},
        {"plain command at version 5", kOpen + "      command     : run\n" + kEnd, 5, {402}},
        {"plain set field at version 5", kOpen + "      set-field   : 0\\1\\101\\2\\1\\\n" + kEnd, 5, {402}},
        {"plain direct SQL at version 5", kOpen + "      direct-sql  : 5\\alpha\\1\\x\\\n" + kEnd, 5, {402}},
        {"message number before the message", kOpen + "      message-num : 5\n" + kEnd, 0, {402}},
        {"message text in a change-field action",
         kOpen + "      id          : 8\n      message-text: x\n" + kEnd, 0, {402}},
        {"macro text before the macro", kOpen + "      macro-text  : x\n" + kEnd, 0, {402}},
        {"character menu before the field", kOpen + "      char-menu   : m\n" + kEnd, 0, {402}},
        {"macro parameter name past its line",
         kOpen + "      macro-name  : M\n      macro-parms : 9\\ab\n" + kEnd, 0, {193}},
        {"macro parameter without backslash", kOpen + "      macro-name  : M\n      macro-parms : 2\n" + kEnd, 0,
         {193}},
        {"set field without backslash", kOpen + "      set-field   : 0\n" + kEnd, 4, {402}},
        {"set field of a bad kind", kOpen + "      set-field   : 0\\1\\99\\\n" + kEnd, 4, {191}},
        {"set field of a currency whose parts would change places",
         kOpen + "      set-field   : 5\\7\\101\\12\\0\\1\\i\\2\\us\\104\\0\\0\\\n" + kEnd, 4, {402}},
        {"push field with a bad tag",
         kOpen + "      push-field  : 0\\5\\alpha\\6\\Orders\\3\\8\\0\\1\\1\\101\\2\\3\\\n" + kEnd, 4, {194}},
        {"wait that is not the last line", kOpen + "      wait        : x\n      other       : y\n" + kEnd, 0,
         {402}},
        {"open window without its form", kOpen + "      open-server : alpha\n" + kEnd, 6, {190}},
        {"service without its request id",
         kOpen + "   service-server : a\n   service-schema : Q\n" + kEnd, 6, {190}},
        {"enciphered command that does not decipher", kOpen + "    encrypt-cmd   : " + garbage + "\n" + kEnd, 5,
         {402}},
        {"enciphered SQL that does not decipher", kOpen + "      encrypt-sql : " + garbage + "\n" + kEnd, 5,
         {402}},
        {"enciphered set field that does not decipher",
         kOpen + " encrypt-set-field: 0\\" + garbage + "\n" + kEnd, 5, {402}},
        {"display properties that do not read", kOpen + "   display-prop   : 2\\20\\\n" + kEnd, 0, {402}},
        {"automation methods that do not decode", kOpen + "      auto-server : W\n      auto-COM    : 2\\1\\x\n" + kEnd,
         0, {402}},
        {"older direct SQL of the wrong length",
         kOpen + "      direct-sql  : 5\\alpha\\9\\SELECT a\\\n" + kEnd, 4, {193}},
        {"call guide mapping that does not read",
         kOpen + "      call-server : a\n      call-input  : 1\\1\\99\\\n" + kEnd, 6, {191}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = ExactCopy(c.text);
        char* cursor = text.get();
        CKivActionStruct action;
        action.SetDefinitionVersion(c.version);
        action.SetScrambleKey(kScrambleKey);
        CKivStatusList status;
        EXPECT_FALSE(action.ReadDefinition(&cursor, &status));
        // The whole list is compared, so a second status recorded for the same fault would fail
        // the case too.
        EXPECT_EQ(Numbers(status), c.status);
    }
    CKivActionStruct action;
    // A null cursor address is refused even with no status list to record it in.
    EXPECT_FALSE(action.ReadDefinition(nullptr, nullptr));
}

TEST_F(KivActionText, KeysThatMoveTheCursorStopAtTheClosingLine)
{
    // These keys are read by code that moves the cursor itself, often to look for continuation
    // lines. Each body ends with such a key, right before the closing line, where one step too
    // many would swallow that line and run into the next block.
    const std::vector<std::string> bodies = {
        "   display-prop   : 0\\\n",
        "      call-server : alpha\n",
        "      wait        : w\n",
        "      exit guide  : 1\n",
        "      goto guide  : g\n",
        "      set-field   : 0\\1\\101\\2\\1\\\n      set-field   : 0\\\n",
        "      push-field  : 0\\5\\alpha\\6\\Orders\\1\\8\\0\\1\\1\\101\\2\\3\\\n",
        "      direct-sql  : 5\\alpha\\1\\x\\\n",
        "      encrypt-sql : " + EncryptedValue('2', kScrambleKey, "5\\alpha\\1\\x\\") + "\n",
        "      dde-file    : a\n      dde-file    : b\n",
        "      dde-command : a\n",
        "      command     : a\n      command     : b\n",
        "    encrypt-cmd   : " + EncryptedValue('2', kScrambleKey, "cmd") + "\n",
        "      auto-server : W\n      auto-action : a\n      auto-action : b\n",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        // The second block has another kind of action and is followed by a last line, so an
        // overrun by either read becomes visible.
        const auto text = ExactCopy(kOpen + body + kEnd + "   else {\n      message-type: 3\n" + kEnd + "end\n");
        char* cursor = text.get();
        CKivActionStruct first;
        first.SetScrambleKey(kScrambleKey);
        // The encrypt-sql body is read at version 6. The others use 4, where the plain set-field,
        // direct-sql and command keys are still accepted.
        first.SetDefinitionVersion(body.find("encrypt-sql") != std::string::npos ? 6 : 4);
        CKivStatusList status;
        ASSERT_TRUE(first.ReadDefinition(&cursor, &status)) << Numbers(status).size();
        // Null would mean that the text had run out, as in the cut text at the end of this test.
        ASSERT_NE(cursor, nullptr);
        // Starts without a version or key, which a plain message block does not need.
        CKivActionStruct second;
        ASSERT_TRUE(second.ReadDefinition(&cursor, &status));
        EXPECT_EQ(second.GetActionType(), KIV_ACTION_MESSAGE);
        EXPECT_STREQ(cursor, "end\n");
    }

    // A text that ends before the closing line reads what it holds.
    const auto cut = ExactCopy(kOpen + "      message-type: 3\n      message-num : 5");
    // The last line has neither a newline nor a closing line after it. Its value 5 must still be
    // read up to the terminator, and the read succeeds with a null cursor.
    char* cursor = cut.get();
    CKivActionStruct action;
    ASSERT_TRUE(action.ReadDefinition(&cursor, nullptr));
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(action.GetPayload<CKivMessageStruct>()->GetMessageNumber(), 5u);
}

TEST_F(KivActionText, ACommitChangesActionReadFromTextSaves)
{
    const auto text = ExactCopy(kOpen + "    commit_changes: 1\n" + kEnd);
    char* cursor = text.get();
    CKivActionStruct action;
    ASSERT_TRUE(action.ReadDefinition(&cursor, nullptr));
    // The action read from text holds the commit-changes type but no payload, so copying has to
    // cope with that as well as saving.
    const CKivActionStruct copy(action);
    KivActiveLinkAction record;
    // Filled beforehand so that the empty name checked below must have been written by the export
    // and not left over.
    record.u.commitChanges.schemaName[0] = 'x';
    // The exported action is a temporary copy of the copy and is gone before the record is
    // checked.
    ASSERT_TRUE(CKivActionStruct(copy).ExportToActiveLinkApi(&record));
    EXPECT_EQ(record.action, KIV_AL_ACTION_COMMIT_CHANGES);
    EXPECT_STREQ(record.u.commitChanges.schemaName, "");
}

}  // namespace kvfactntext_test
