// A form in definition text: the "begin schema" block with its fields and views, read and
// written back; and the copy of a form.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfdeftext.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldlist.h"
#include "objectmodel/definitions/kvffieldtext.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"
#include "objectmodel/values/kiventrylist.h"
#include "tests/support/exactcopy.h"
#include "tests/support/formtext.h"

namespace kvfschma_test {

using formtext::kFirstView;
using formtext::kSecondView;
using formtext::Labels;
using formtext::Line;

std::string PropsText(CKivPropList props)
{
    return props.GetDefinitionText();
}

// A form with a field of every kind that definition text can hold and two views.
std::string FormText()
{
    // The parts that have an encoded form are built with the classes themselves and not typed as
    // text, so the block follows their encoding.
    CKivEntryListFieldList listFields;
    CKivEntryListField column;
    column.SetFieldId(536870913);
    column.SetWidth(20);
    EXPECT_TRUE(listFields.AddItem(column));
    CKivPropList objProps;
    EXPECT_NE(objProps.SetPropText(60018, "object text"), KIV_PROP_FAILED);
    CKivQualifierStruct query;
    // Uses the id of the list column above, which is also the id of a field in the form. The table
    // field's query is checked against it after reading.
    query.SetFieldQualifier(536870913);
    CGNString queryText;
    EXPECT_TRUE(query.EncodeText(queryText));
    // The default view is given by its label, "Second". Reading has to match that with the label
    // of the second view block further down, which the round-trip test checks through the current
    // view id.
    std::string text = "begin schema\n" + Line("   name           : ", "Orders") +
                       Line("   timestamp      : ", "1700000000") + Line("   schema-type    : ", "1") +
                       Line("   admin-sub-perm : ", "1") + std::string(listFields.GetText()) + "\n" +
                       Line("   obj-props      : ", PropsText(objProps)) + Line("   default-vui    : ", "Second");
    // The extra head line gives the fields a timestamp one higher than the form's, so a mix-up of
    // the two would be noticed.
    text += formtext::EveryKindOfField(
        {.fieldHead = Line("   timestamp      : ", "1700000001"), .tableQuery = queryText.CStr()});
    text += "vui  {\n   id             : " + std::to_string(kFirstView) + "\n   display-prop   : " +
            Labels("First") + "}\n";
    text += "vui  {\n   id             : " + std::to_string(kSecondView) + "\n   display-prop   : " +
            Labels("Second") + "}\n";
    return text + "end\n";
}

// Reads a form whose text is gone when the function returns. The form and the fields must
// therefore own what they took from it, and the final cursor position isn't available to the
// caller.
bool ReadForm(const std::string& text, CKivSchema& form, CKivBaseFieldList& fields, CKivStatusList& status)
{
    std::unique_ptr<char[]> exact = ExactCopy(text);
    char* cursor = exact.get();
    return form.ReadDefinition(&cursor, fields, nullptr, status);
}

std::string Label(CKivBaseField& field, uint32_t view)
{
    // Zeroed, so a field without the label in this view gives an empty string and not leftover
    // bytes.
    char label[64] = {};
    field.GetPropText(view, 20, label, sizeof label);
    return label;
}

// Reads the sample form, writes it, reads that and writes again. The two written texts are
// compared with each other and not with the sample, since the writer may choose its own order and
// layout. Equal texts alone could hide something lost in the first reading, so the members are
// checked as well.
TEST(FormText, AFormWithFieldsOfEveryKindWritesBackAndReadsAgainTheSame)
{
    // Display properties live either with the fields or in the form's store. Both arrangements
    // must give the same results.
    for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        SCOPED_TRACE(mode);
        CKivSchema first;
        // The mode is set before reading, because the reader has to know where to put the display
        // lines.
        first.SetDisplayMode(mode);
        CKivBaseFieldList firstFields;
        CKivStatusList status;
        ASSERT_TRUE(ReadForm(FormText(), first, firstFields, status));
        EXPECT_EQ(status.GetCount(), 0);
        ASSERT_EQ(firstFields.GetCount(), 21);
        CGNString written;
        first.WriteDefinition(firstFields, written);

        CKivSchema second;
        second.SetDisplayMode(mode);
        CKivBaseFieldList fields;
        ASSERT_TRUE(ReadForm(written.CStr(), second, fields, status));
        CGNString again;
        second.WriteDefinition(fields, again);
        EXPECT_EQ(std::string(written.CStr()), std::string(again.CStr()));

        // What was written holds the form as it was read.
        EXPECT_STREQ(second.GetName(), "Orders");
        EXPECT_EQ(second.GetTimestamp(), 1700000000);
        EXPECT_FALSE(second.IsJoin());
        EXPECT_TRUE(second.GetAdminSubPermFlag());
        EXPECT_EQ(second.GetListFields().GetCount(), 1);
        char* objectText = nullptr;
        second.GetObjProps().GetPropTextCopy(60018, &objectText);
        EXPECT_STREQ(objectText, "object text");
        // GetPropTextCopy hands over a buffer that the caller releases with free.
        free(objectText);
        EXPECT_EQ(second.GetVuiList()->GetViewCount(), 2);
        EXPECT_EQ(second.GetVuiList()->GetCurrentViewId(), static_cast<int32_t>(kSecondView));
        for (int i = 0; i < fields.GetCount(); ++i) {
            CKivBaseField& field = *fields.GetAt(i);
            // The field must refer to the form it was read into and not to the first form, which
            // is still alive here.
            EXPECT_EQ(field.GetSchema(), &second);
            // In the second view a field's label is its own name followed by " two", so labels
            // swapped between fields or views are caught.
            EXPECT_EQ(Label(field, kSecondView), std::string(field.GetName()) + " two");
            uint32_t width = 0;
            EXPECT_EQ(field.GetPropULong(kFirstView, 220, &width), KIV_PROP_READ);
            // The sample gives a field the last two digits of its id as width: 13 for field
            // 536870913. That makes the widths differ between neighbouring fields.
            EXPECT_EQ(width, field.GetFieldId() % 100);
            // Comparing by position shows that writing keeps the order of the fields as well as
            // their kinds.
            EXPECT_EQ(firstFields.GetAt(i)->GetKind(), field.GetKind());
        }
        EXPECT_EQ(fields.FindById(60005)->GetKind(), KIV_FIELD_RESERVED);
        // The default value contains a line break, which must survive a format that is itself made
        // of lines.
        EXPECT_STREQ(fields.FindById(536870913)->AsDataField()->GetDefaultValue().GetCharValue(), "a\nb");
        EXPECT_EQ(fields.FindById(536870916)->AsDataField()->GetDefaultValue().GetDataType(), KIV_DATA_TYPE_KEYWORD);
        CKivTableField* table = fields.FindById(536870921)->AsTableField();
        // The query went through the encoded text twice and still names the field that FormText
        // gave it.
        EXPECT_EQ(table->GetQualifier().GetFieldId(), 536870913u);
        ASSERT_EQ(table->GetColumns().GetCount(), 1);
        EXPECT_EQ(table->GetColumns().GetAt(0)->GetFieldId(), 536870922u);
        CGNString amount, code;
        int32_t date = 0;
        fields.FindById(536870930)->AsDataField()->GetDefaultValue().GetCurrencyParts(amount, code, date);
        EXPECT_STREQ(code, "USD");
    }
}

// Checks that one pass of reading and writing reaches a stable text for inputs that the writer
// might not produce itself. What the written text looks like is not fixed here, only that reading
// it and writing it again changes nothing.
TEST(FormText, WritesBackTheSameForUnusualBlocks)
{
    // The two form types at the end are the same 32 bits: 4294967291 is 2^32 - 5, which is -5 as a
    // signed number.
    const std::string cases[] = {
        // Common properties given twice, once as the instance of view 0.
        "begin schema\nfield {\n   id             : 8\n   datatype       : 4\n display-instance : 0\\1\\20\\4\\1\\a\\\n"
        "   display-prop   : 1\\220\\40\\5\\\n}\nend\n",
        // A selection field whose block the text ends inside, after a line of a character
        // field's limit.
        "begin schema\nfield {\n   id             : 9\n   datatype       : 6\n   maxlength      : 30\n"
        "   enum-value     : Low",
        // A currency field whose encoded default is a number.
        "begin schema\nfield {\n   id             : 9\n   datatype       : 12\n   default        : 2\\3\\\n}\nend\n",
        // A table whose query is empty, and one whose query ends with an empty part.
        "begin schema\nfield {\n   id             : 9\n   datatype       : 33\ntablefield-query  : 0\\\n}\nend\n",
        "begin schema\nfield {\n   id             : 9\n   datatype       : 33\ntablefield-query  : 2\\0\\0\\\n}\nend\n",
        // A form type written unsigned, beyond the range of a signed number and as a negative one.
        "begin schema\n   schema-type    : 4294967291\nend\n",
        "begin schema\n   schema-type    : -5\nend\n",
    };
    for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        for (const std::string& text : cases) {
            SCOPED_TRACE(text);
            CKivSchema form;
            form.SetDisplayMode(mode);
            CKivBaseFieldList fields;
            CKivStatusList status;
            // Reading succeeds for the whole table, including the selection field that breaks off
            // in the middle of a block.
            ASSERT_TRUE(ReadForm(text, form, fields, status));
            CGNString written;
            form.WriteDefinition(fields, written);
            CKivSchema back;
            back.SetDisplayMode(mode);
            CKivBaseFieldList backFields;
            // Uses the same mode as the first form, so the comparison covers one way of keeping
            // display properties at a time.
            ASSERT_TRUE(ReadForm(written.CStr(), back, backFields, status));
            CGNString again;
            back.WriteDefinition(backFields, again);
            EXPECT_EQ(std::string(written.CStr()), std::string(again.CStr()));
        }
    }
}

// Uses the overload of ReadDefinition that takes just the cursor. None of the texts has an end
// line, and running out of text counts as a normal end of the form.
TEST(FormText, ReadsTheFormsKeys)
{
    struct Case {
        const char* what;
        std::string text;
        bool join;
        bool adminSubPerm;
    };
    // The flag is set by the value 1 and not by any nonzero number, as the case with 7 shows. Type
    // 2 makes the form a join.
    const Case cases[] = {
        {"only the opening line", "begin schema", false, false},
        {"a join by its type line", "begin schema\n   schema-type    : 2\n", true, false},
        {"admin-sub-perm 1", "begin schema\n   admin-sub-perm : 1\n", false, true},
        {"admin-sub-perm 0", "begin schema\n   admin-sub-perm : 0\n", false, false},
        {"admin-sub-perm 7", "begin schema\n   admin-sub-perm : 7\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKivSchema form;
        std::unique_ptr<char[]> exact = ExactCopy(c.text);
        char* cursor = exact.get();
        EXPECT_TRUE(form.ReadDefinition(&cursor));
        EXPECT_EQ(form.IsJoin(), c.join);
        EXPECT_EQ(form.GetAdminSubPermFlag(), c.adminSubPerm);
        // No case has a name line, so a name here would have been picked up from somewhere else.
        EXPECT_STREQ(form.GetName(), "");
    }

    CKivSchema form;
    std::string text = "nothing";
    char* cursor = text.data();
    // A text that doesn't open with the form's first line is refused.
    EXPECT_FALSE(form.ReadDefinition(&cursor));
}

TEST(FormText, JoinsObjectPropertiesContinuedOverLines)
{
    CKivPropList props;
    ASSERT_NE(props.SetPropText(60018, "a text long enough to split"), KIV_PROP_FAILED);
    ASSERT_NE(props.SetPropULong(60008, 3), KIV_PROP_FAILED);
    const std::string value = PropsText(props);
    // The value is cut after 10 and 20 characters. A trailing & marks a piece as continued, and
    // the next line repeats the key. The value has to be at least 20 characters long, since substr
    // throws beyond the end.
    const std::string text = "begin schema\n   obj-props      : " + value.substr(0, 10) + "&\n   obj-props      : " +
                             value.substr(10, 10) + "&\n   obj-props      : " + value.substr(20) +
                             "\n   name           : After\n";
    CKivSchema form;
    std::unique_ptr<char[]> exact = ExactCopy(text);
    char* cursor = exact.get();
    ASSERT_TRUE(form.ReadDefinition(&cursor));
    EXPECT_TRUE(form.GetObjProps() == props);
    // Shows that joining stopped after the piece without an & and that the following line was read
    // as a key of its own.
    EXPECT_STREQ(form.GetName(), "After");
}

TEST(FormText, TheFormsKeysNeverComeFromItsFieldsOrTheTextAfterIt)
{
    // The same keys, name and timestamp, appear in the form, in its field and in the form that
    // follows. Searching the text for a key without regard to blocks would find 9 or "Next".
    const std::string text = "begin schema\n   name           : Form\n   timestamp      : 5\n"
                             "field {\n   id             : 8\n   name           : Field\n   datatype       : 4\n"
                             "   timestamp      : 9\n}\nend\nbegin schema\n   name           : Next\n";
    CKivSchema form;
    std::unique_ptr<char[]> exact = ExactCopy(text);
    char* cursor = exact.get();
    ASSERT_TRUE(form.ReadDefinition(&cursor));
    EXPECT_STREQ(form.GetName(), "Form");
    EXPECT_EQ(form.GetTimestamp(), 5);
    // After the end line the cursor stands at the next form, so a caller can go on reading from
    // there.
    EXPECT_TRUE(DefLineStartsWith(cursor, "begin schema"));
}

// A run of integer field blocks with the ids given.
std::string IntegerFields(uint32_t first, uint32_t last)
{
    // Both ends are included, so IntegerFields(5, 9) gives five blocks. The last id must be below
    // the largest 32-bit number, or the loop would not end.
    std::string text;
    for (uint32_t id = first; id <= last; ++id) {
        text += "field {\n   id             : " + std::to_string(id) + "\n   datatype       : 2\n}\n";
    }
    return text;
}

// Separates what is skipped from what fails the form. A block of unknown kind leaves a message and
// reading goes on; a malformed line or a repeated id ends the reading, and the fields read until
// then stay in the list.
TEST(FormText, RecordsMalformedFieldBlocksAndReadsNothingPastTheText)
{
    struct Case {
        const char* what;
        std::string fields;
        bool read;
        int count;
        // The complete list of message numbers in order, so an additional message fails the case
        // too.
        std::vector<int32_t> status;
    };
    // When a bad display instance is followed by a line that fails the block, only the latter is
    // reported. The repeated ids are tried with rising ids and after a smaller id has followed a
    // larger one, because a check that looks just at the last or highest id would miss the second
    // situation. In 5 to 9, then 1, then 7, six fields are kept and the seventh block is refused.
    // Id 0 is tried as well, since it could be taken for no id.
    const Case cases[] = {
        {"a block of no known kind is passed over",
         "field {\n   id             : 7\n   datatype       : 99\n}\nfield {\n   id             : 8\n"
         "   datatype       : 4\n}\n",
         true, 1, {KIV_DEF_UNKNOWN_FIELD_TAG}},
        {"a display instance that does not read",
         "field {\n   id             : 8\n   datatype       : 4\n display-instance : 5\\3\\\n}\n", false, 0,
         {KIV_DEF_BAD_DISPLAY_INSTANCE}},
        {"a query that does not decode",
         "field {\n   id             : 8\n   datatype       : 33\ntablefield-query  : 4\\\n}\n", false, 0,
         {KIV_DEF_MALFORMED_VALUE}},
        {"a display instance that does not read, then a line that fails the block",
         "field {\n   id             : 8\n   datatype       : 33\n display-instance : 5\\3\\\n"
         "tablefield-query  : 4\\\n}\n",
         false, 0, {KIV_DEF_MALFORMED_VALUE}},
        {"a second field of an id already read",
         "field {\n   id             : 8\n   datatype       : 4\n}\nfield {\n   id             : 8\n"
         "   datatype       : 2\n}\n",
         false, 1, {KIV_DEF_MALFORMED_VALUE}},
        {"a second field of the id of the first of a thousand", IntegerFields(1, 1000) + IntegerFields(1, 1), false,
         1000, {KIV_DEF_MALFORMED_VALUE}},
        {"ids out of order, each once", IntegerFields(5, 9) + IntegerFields(1, 4), true, 9, {}},
        {"a second field of an id read before the ids went out of order",
         IntegerFields(5, 9) + IntegerFields(1, 1) + IntegerFields(7, 7), false, 6, {KIV_DEF_MALFORMED_VALUE}},
        {"a second field of id 0 after the ids went out of order",
         IntegerFields(0, 0) + IntegerFields(5, 5) + IntegerFields(2, 2) + IntegerFields(0, 0), false, 3,
         {KIV_DEF_MALFORMED_VALUE}},
        {"a block that the text ends inside", "field {\n   id             : 8\n   datatype       : 4\n   name ", true,
         1, {}},
    };
    for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " in mode " + std::to_string(mode));
            CKivSchema form;
            form.SetDisplayMode(mode);
            CKivBaseFieldList fields;
            CKivStatusList status;
            // The texts carry no end line, so the last block of a case is directly followed by the
            // end of the buffer.
            EXPECT_EQ(ReadForm("begin schema\n" + c.fields, form, fields, status), c.read);
            EXPECT_EQ(fields.GetCount(), c.count);
            std::vector<int32_t> numbers;
            for (int i = 0; i < status.GetCount(); ++i) {
                numbers.push_back(status.GetAt(i)->GetMessageNum());
            }
            EXPECT_EQ(numbers, c.status);
        }
    }
}

// The fields that a list holds before the reading count as read: a form read into it may not
// bring a second field of one of their ids.
TEST(FormText, AFieldOfAnIdTheListHeldBeforeMakesTheFormMalformed)
{
    // The list holds ids 5 to 7 from an earlier form. Id 7 collides and leaves three fields and
    // one message; id 8 is new and makes four.
    for (const uint32_t id : {7u, 8u}) {
        SCOPED_TRACE(id);
        CKivSchema earlier;
        CKivBaseFieldList fields;
        CKivStatusList status;
        ASSERT_TRUE(ReadForm("begin schema\n" + IntegerFields(5, 7), earlier, fields, status));
        // A different form object reads into the same list, so the ids have to be taken from the
        // list and can't come from what this form has read.
        CKivSchema form;
        EXPECT_EQ(ReadForm("begin schema\n" + IntegerFields(id, id), form, fields, status), id == 8);
        EXPECT_EQ(fields.GetCount(), id == 8 ? 4 : 3);
        EXPECT_EQ(status.GetCount(), id == 8 ? 0 : 1);
    }
}

int Occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    // The search resumes one character after the last match, so overlapping matches count too:
    // "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

TEST(FormText, ReadsDisplayLinesWhereverTheyStandInTheBlock)
{
    // The form reader starts its display pass at the block's first display line; a field read
    // on its own walks the whole block. Both must find the same lines.
    const std::string instance = " display-instance : " + std::to_string(kFirstView) + "\\" + Labels("one") + "\n";
    const std::string other = " display-instance : " + std::to_string(kSecondView) + "\\" + Labels("two") + "\n";
    const std::string common = Line("   display-prop   : ", Labels("common"));
    const std::string name = Line("   name           : ", "Named");
    // The blocks vary where the display lines stand in relation to the key lines. A reader that
    // stops at the first key after a display line, or files a line under the id known at that
    // moment, fails on at least one of them.
    const std::string blocks[] = {
        // Common properties first, then a key line, then the instances.
        "field {\n   id             : 8\n   datatype       : 4\n" + common + name + instance + other + "}\n",
        // Key lines between and after the instances.
        "field {\n   id             : 8\n" + instance + "   datatype       : 4\n" + other + name + "}\n",
        // Display lines only, and a block without any.
        "field {\n   id             : 8\n   datatype       : 4\n" + instance + common + other + "}\n",
        "field {\n   id             : 8\n   datatype       : 4\n" + name + "}\n",
        // A block that the text ends inside, after its first instance.
        "field {\n   id             : 8\n   datatype       : 4\n" + instance + name,
        // The id given after a display line, and given again after one: the lines are the
        // field's of its last id.
        "field {\n" + instance + "   id             : 8\n   datatype       : 4\n" + other + "}\n",
        "field {\n   id             : 7\n   datatype       : 4\n" + instance + common +
            "   id             : 8\n" + other + "}\n",
    };
    for (int32_t mode : {KIV_DISPLAY_IN_FIELDS, KIV_DISPLAY_IN_STORE}) {
        for (const std::string& block : blocks) {
            SCOPED_TRACE(block + " in mode " + std::to_string(mode));
            CKivSchema form;
            form.SetDisplayMode(mode);
            CKivBaseFieldList fields;
            CKivStatusList status;
            // The form reader gets the block behind an opening line; the field reader further down
            // gets the block by itself.
            ASSERT_TRUE(ReadForm("begin schema\n" + block, form, fields, status));
            ASSERT_EQ(fields.GetCount(), 1);
            CGNString fromForm;
            fields.GetAt(0)->WriteDefinition(fromForm);

            const std::unique_ptr<char[]> exact = ExactCopy(block);
            char* cursor = exact.get();
            // ReadFieldDefinition moves the cursor past the block. The display pass has to begin
            // at the block's first line again, so the start is remembered.
            char* start = cursor;
            std::unique_ptr<CKivBaseField> alone(ReadFieldDefinition(&cursor, nullptr, 0, &status));
            ASSERT_NE(alone, nullptr);
            // Reading a field alone takes two calls, first the keys and then the display lines;
            // the form reader does both on its own.
            ASSERT_TRUE(alone->ReadDisplayDefinition(&start, status, false));
            CGNString fromBlock;
            alone->WriteDefinition(fromBlock);
            EXPECT_EQ(std::string(fromForm.CStr()), std::string(fromBlock.CStr()));
            // Neither dropped a display line.
            EXPECT_EQ(Occurrences(fromForm.CStr(), "display-instance"), Occurrences(block, "display-instance"));
            EXPECT_EQ(Occurrences(fromForm.CStr(), "display-prop"), Occurrences(block, "display-prop"));
            // No line stays in the store under an id that the field had only for a while.
            if (mode == KIV_DISPLAY_IN_STORE) {
                // A block that opens with a display line has no id yet, and another block is 7
                // before it becomes 8. Entries left under 0 or 7 would belong to no field of the
                // form.
                EXPECT_FALSE(form.GetPropStore()->HasView(0, kFirstView));
                EXPECT_FALSE(form.GetPropStore()->HasView(7, kFirstView));
            }
        }
    }
}

// A form read into its store that fails on a second field of an id keeps none of that field's
// display lines: the first field's views stay as they were read.
TEST(FormText, ASecondFieldOfAnIdLeavesNoDisplayLinesInTheStore)
{
    // Both blocks have id 8 and the same common properties but different views, so what the second
    // one adds to the store can be told from what the first one put there.
    const auto block = [](uint32_t view, const char* label) {
        return "field {\n   id             : 8\n   datatype       : 4\n display-instance : " + std::to_string(view) +
               "\\" + Labels(label) + "\n" + Line("   display-prop   : ", Labels("common")) + "}\n";
    };
    CKivSchema form;
    form.SetDisplayMode(KIV_DISPLAY_IN_STORE);
    CKivBaseFieldList fields;
    CKivStatusList status;
    EXPECT_FALSE(ReadForm("begin schema\n" + block(kFirstView, "one") + block(kSecondView, "two"), form, fields, status));
    ASSERT_EQ(fields.GetCount(), 1);
    const CKivPropStore& store = *form.GetPropStore();
    EXPECT_TRUE(store.HasView(8, kFirstView));
    EXPECT_FALSE(store.HasView(8, kSecondView));
    // View 0 holds the common properties. A count of 1 shows that the second block's common line
    // didn't add another entry.
    EXPECT_EQ(store.GetPropertyCount(8, 0), 1);
    // The label is read through the field, which must still find its own view in the store after
    // the failure.
    EXPECT_EQ(Label(*fields.GetAt(0), kFirstView), "one");
}

// Copies a form that keeps display properties in its store, then destroys the original. The copy
// has to go on answering from a store of its own.
TEST(FormCopy, OwnsItsCompoundRecordAndItsStore)
{
    auto form = std::make_unique<CKivSchema>();
    form->SetDisplayMode(KIV_DISPLAY_IN_STORE);
    CKivBaseFieldList fields;
    CKivStatusList status;
    ASSERT_TRUE(ReadForm(FormText(), *form, fields, status));

    CKivSchema copy(*form);
    // Compares the addresses: the copy must have a separate store and not share the original's.
    EXPECT_NE(copy.GetPropStore(), form->GetPropStore());
    EXPECT_EQ(copy.GetDisplayMode(), KIV_DISPLAY_IN_STORE);
    // From here on, a pointer that the copy still shared with the original would be dangling.
    form.reset();
    EXPECT_STREQ(copy.GetName(), "Orders");
    EXPECT_TRUE(copy.GetPropStore()->HasView(536870913, kFirstView));
    CKivSchema assigned;
    assigned = copy;
    // Assigning a form to itself must not release its views or its store before they have been
    // copied.
    assigned = assigned;
    EXPECT_EQ(assigned.GetVuiList()->GetViewCount(), 2);
}

}  // namespace kvfschma_test
