// The field model: the factory, the kinds and their data types, copying every field class, and
// the routing of display properties to a field's own list or its form's store.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcoord.h"
#include "objectmodel/core/kvflist.h"
#include "objectmodel/definitions/kvfatt.h"
#include "objectmodel/definitions/kvfcurr.h"
#include "objectmodel/definitions/kvffield.h"
#include "objectmodel/definitions/kvffieldkinds.h"
#include "objectmodel/definitions/kvfpropstore.h"
#include "objectmodel/definitions/kvfschma.h"
#include "objectmodel/definitions/kvftable.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/ncmn/gnassert.h"
#include "tests/support/assertreports.h"
#include "tests/support/threadedsuite.h"

namespace kvffield_test {

// The label is used as a text property and the width as a number, so the two cover both kinds of
// access.
constexpr uint32_t kLabel = 20;
constexpr uint32_t kWidth = 220;

// The casts that answer for a field, as letters: D data, C control, T trim, B table, L column,
// A attachment, P pool, G page, H page holder, V view, S display, Y currency, E date,
// U unit measure, M bitmask.
std::string Casts(CKivBaseField& f)
{
    std::string out;
    out += f.AsDataField() == nullptr ? "" : "D";
    out += f.AsControlField() == nullptr ? "" : "C";
    out += f.AsTrimField() == nullptr ? "" : "T";
    out += f.AsTableField() == nullptr ? "" : "B";
    out += f.AsColumnField() == nullptr ? "" : "L";
    out += f.AsAttachField() == nullptr ? "" : "A";
    out += f.AsAttachPoolField() == nullptr ? "" : "P";
    out += f.AsPageField() == nullptr ? "" : "G";
    out += f.AsPageHolderField() == nullptr ? "" : "H";
    out += f.AsViewField() == nullptr ? "" : "V";
    out += f.AsDisplayField() == nullptr ? "" : "S";
    out += f.AsCurrencyField() == nullptr ? "" : "Y";
    out += f.AsDateField() == nullptr ? "" : "E";
    out += f.AsUnitMeasureField() == nullptr ? "" : "U";
    out += f.AsBitmaskField() == nullptr ? "" : "M";
    return out;
}

// Runs over each kind and one step beyond both ends. Type 0 means that a kind has no API type of
// its own, as for 22 and 23, which still have a class. Kind 12 is the one where the two answers
// differ: its field reports type 4, but the free function gives 0.
TEST(FieldFactory, MakesTheClassOfEveryKind)
{
    struct Case {
        int32_t kind;
        const char* casts; // null: no field
        uint32_t ownType;  // GetApiDataType
        uint32_t freeType; // ApiDataTypeFromFieldKind
    };
    const Case cases[] = {
        {-1, nullptr, 0, 0}, {0, nullptr, 0, 0}, {1, "D", 4, 4}, {2, "D", 5, 5}, {3, "D", 6, 6},
        {4, "D", 2, 2}, {5, "D", 3, 3}, {6, "T", 31, 31}, {7, "C", 32, 32}, {8, "D", 7, 7},
        {9, "B", 33, 33}, {10, "L", 34, 34}, {11, "A", 11, 11}, {12, "D", 4, 0}, {13, "G", 35, 35},
        {14, "H", 36, 36}, {15, "D", 10, 10}, {16, "P", 37, 37}, {17, "DV", 42, 42},
        {18, "DVS", 43, 43}, {19, "DY", 12, 12}, {20, "DE", 13, 13}, {21, "D", 14, 14},
        {22, "DU", 0, 0}, {23, "DM", 0, 0}, {24, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CKivBaseField> field(CreateFieldOfKind(c.kind));
        EXPECT_EQ(ApiDataTypeFromFieldKind(c.kind), c.freeType) << c.kind;
        if (c.casts == nullptr) {
            EXPECT_EQ(field, nullptr) << c.kind;
            continue;
        }
        ASSERT_NE(field, nullptr) << c.kind;
        EXPECT_EQ(field->GetKind(), c.kind);
        EXPECT_EQ(Casts(*field), c.casts) << c.kind;
        EXPECT_EQ(field->GetApiDataType(), c.ownType) << c.kind;
        // Kind 12 shares type 4 with kind 1, so the way back from the type leads to kind 1 and
        // cannot be checked for it.
        if (c.ownType != 0 && c.kind != 12) {
            EXPECT_EQ(FieldKindFromApiDataType(c.ownType), c.kind);
        }
    }
    // 0 is the answer for a type without a field, and CreateFieldOfKind makes nothing of 0, so an
    // unknown type passed through both ends in a null pointer.
    for (uint32_t unknown : {0u, 1u, 8u, 9u, 40u, 41u}) {
        EXPECT_EQ(FieldKindFromApiDataType(unknown), 0) << unknown;
    }
    // The data types the client makes a field of are the ones the traits say fields take.
    for (const KivDataTypeTraits& type : kKivDataTypes) {
        EXPECT_EQ(FieldKindFromApiDataType(type.code) != 0, KivFieldTakesType(type.code)) << type.name;
    }
}

// The field id can override the data type. Type 2 normally gives kind 4, but with id 2000 it gives
// kind 12.
TEST(FieldFactory, ReservedIdsMakeCharacterFieldsOfPlainDataKindsOnly)
{
    struct Case {
        uint32_t id;
        uint32_t dataType;
        int32_t kind;
    };
    // The rows stand on both sides of each border: 104 and 112 are reserved, while 103 and 105 are
    // not; the ranges 2000 to 2199 and 60000 to 60999 are reserved, while 1999, 2200, 59999 and
    // 61000 are not.
    const Case cases[] = {
        {103, 2, 4}, {104, 2, 12}, {105, 2, 4}, {112, 6, 12}, {1999, 2, 4}, {2000, 2, 12}, {2199, 10, 12},
        {2200, 2, 4}, {59999, 2, 4}, {60000, 4, 12}, {60999, 2, 12}, {61000, 2, 4},
        // Other classes keep their own kind, so that class and kind agree.
        {2000, 13, 20}, {2000, 33, 9}, {60000, 11, 11},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CKivBaseField> field(CreateFieldFromApiDefinition(c.dataType, c.id, "f", nullptr, nullptr));
        ASSERT_NE(field, nullptr) << c.id;
        EXPECT_EQ(field->GetKind(), c.kind) << c.id << "/" << c.dataType;
        EXPECT_EQ(field->GetFieldId(), c.id);
        EXPECT_STREQ(field->GetName(), "f");
        // A clone must be of the same class as its source. A field whose kind and class disagreed
        // could come back as something else.
        std::unique_ptr<CKivBaseField> clone(field->Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(Casts(*clone), Casts(*field)) << c.id << "/" << c.dataType;
    }
}

// The limits and the default are handed over as API structures and must be readable through the
// field afterwards. Either may be null, as in the test above.
TEST(FieldFactory, TakesLimitsAndDefaultFromTheServersDefinition)
{
    KivFieldLimitStruct limit{};
    limit.dataType = KIV_DATA_TYPE_CHAR;
    limit.u.charLimits.maxLength = 30;
    KivValueStruct value{};
    value.dataType = KIV_DATA_TYPE_CHAR;
    // The API structure wants a writable pointer, hence the cast; the literal must not be written
    // through it.
    value.u.charVal = const_cast<char*>("dflt");
    std::unique_ptr<CKivBaseField> field(CreateFieldFromApiDefinition(4, 536870913, "Name", &limit, &value));
    ASSERT_NE(field, nullptr);
    CKivDataField* data = field->AsDataField();
    EXPECT_EQ(data->GetMaxLength(), 30);
    EXPECT_STREQ(data->GetDefaultValue().GetCharValue(), "dflt");
    // Type 40 has no field kind, so the result is null and a caller has to test it before use.
    EXPECT_EQ(CreateFieldFromApiDefinition(40, 1, nullptr, nullptr, nullptr), nullptr);
}

// Fills every member that a class holds beyond the base with values that no constructor gives.
void FillOwnMembers(CKivBaseField& field)
{
    field.SetName("Named");
    field.SetSavedName("Saved");
    field.SetHelpText("help");
    field.SetTimestamp(77);
    field.SetHostFlag(true);
    EXPECT_TRUE(field.GetDispInstList().AddInstance(CKivDispInstStruct(3)));
    // An ASSERT leaves just this function, not the test that called it; the checks in
    // ExpectOwnMembers then fail for what was not filled.
    ASSERT_NE(field.GetDispInstList().SetPropText(3, kLabel, "in view 3"), KIV_PROP_FAILED);
    if (CKivDataField* data = field.AsDataField()) {
        data->SetOption(KIV_FIELD_OPTION_REQUIRED);
        // The current value 5 and the default 6 differ on purpose, so that a copy that mixes them
        // up is noticed. Integers are set on every data kind, since only the copying matters here.
        CKivValueStruct value;
        value.SetIntegerValue(5);
        data->SetValue(value);
        value.SetIntegerValue(6);
        data->SetDefaultValue(value);
        data->GetLimits().SetIntegerLow(-3);
    }
    if (CKivAttachField* attach = field.AsAttachField()) {
        attach->SetOption(KIV_FIELD_OPTION_DISPLAY_ONLY);
        attach->GetAttachLimit().SetAttachMaxSize(4096);
        attach->SetHostValue(9);
        attach->SetHostName("host");
    }
    if (CKivAttachPoolField* pool = field.AsAttachPoolField()) {
        pool->SetHostValue0(4);
        pool->SetHostValue1(5);
        pool->SetHostValue2(7);
        pool->SetHostName("pool host");
        // The pool keeps a pointer to the member, so the member has to outlive every pool filled
        // here; being static, it does.
        static CKivAttachField member;
        EXPECT_TRUE(pool->AddAttachField(&member));
    }
    if (CKivPageField* page = field.AsPageField()) {
        page->SetPageFlag(true);
    }
    if (CKivTableField* table = field.AsTableField()) {
        table->SetSourceForm("Source");
        table->SetRefServer("ref");
        table->SetColumnCount(3);
        table->SetLimitFieldId(8);
        table->SetMaxRows(50);
        CKivQualifierStruct query;
        query.SetFieldQualifier(536870913);
        table->GetQualifier() = query;
    }
    if (CKivColumnField* column = field.AsColumnField()) {
        column->SetParentId(10);
        column->SetDataFieldId(11);
        column->SetColumnLength(12);
        column->SetInUse(true);
        column->SetAttached(new CKivColumnAttachment);
    }
}

// What a copy must carry: the own members filled above.
void ExpectOwnMembers(CKivBaseField& copy, const std::string& what)
{
    EXPECT_STREQ(copy.GetName(), "Named") << what;
    EXPECT_STREQ(copy.GetSavedName(), "Saved") << what;
    EXPECT_EQ(copy.GetTimestamp(), 77) << what;
    EXPECT_TRUE(copy.GetHostFlag()) << what;
    char label[32] = {};
    EXPECT_EQ(copy.GetPropText(3, kLabel, label, sizeof label), KIV_PROP_READ) << what;
    EXPECT_STREQ(label, "in view 3") << what;
    if (CKivDataField* data = copy.AsDataField()) {
        EXPECT_EQ(data->GetOption(), KIV_FIELD_OPTION_REQUIRED) << what;
        EXPECT_EQ(data->GetValue().GetIntValue(), 5) << what;
        EXPECT_EQ(data->GetDefaultValue().GetIntValue(), 6) << what;
        EXPECT_EQ(data->GetLimits().GetApiLimit()->u.intLimits.rangeLow, -3) << what;
    }
    if (CKivAttachField* attach = copy.AsAttachField()) {
        uint32_t size = 0, type = 0, options = 0;
        attach->GetAttachLimit().GetAttachLimits(size, type, options);
        EXPECT_EQ(size, 4096u) << what;
        // The type was never set by FillOwnMembers: 1 is what a new attachment limit starts with,
        // and it has to survive the copying like the size that was set.
        EXPECT_EQ(type, 1u) << what;
        EXPECT_EQ(attach->GetOption(), KIV_FIELD_OPTION_DISPLAY_ONLY) << what;
        EXPECT_EQ(attach->GetHostValue(), 9u) << what;
        EXPECT_STREQ(attach->GetHostName(), "host") << what;
    }
    if (CKivAttachPoolField* pool = copy.AsAttachPoolField()) {
        EXPECT_EQ(pool->GetHostValue0(), 4u) << what;
        EXPECT_EQ(pool->GetHostValue1(), 5u) << what;
        EXPECT_EQ(pool->GetHostValue2(), 7u) << what;
        EXPECT_STREQ(pool->GetHostName(), "pool host") << what;
        EXPECT_EQ(pool->GetAttachFieldCount(), 0) << what; // pointers into another list
    }
    if (CKivPageField* page = copy.AsPageField()) {
        EXPECT_TRUE(page->GetPageFlag()) << what;
    }
    if (CKivTableField* table = copy.AsTableField()) {
        EXPECT_STREQ(table->GetSourceForm(), "Source") << what;
        EXPECT_STREQ(table->GetRefServer(), "ref") << what;
        EXPECT_EQ(table->GetColumnCount(), 3u) << what;
        EXPECT_EQ(table->GetLimitFieldId(), 8u) << what;
        EXPECT_EQ(table->GetMaxRows(), 50u) << what;
        EXPECT_EQ(table->GetQualifier().GetFieldId(), 536870913u) << what;
    }
    if (CKivColumnField* column = copy.AsColumnField()) {
        EXPECT_EQ(column->GetParentId(), 10u) << what;
        EXPECT_EQ(column->GetDataFieldId(), 11u) << what;
        EXPECT_EQ(column->GetColumnLength(), 12u) << what;
        EXPECT_TRUE(column->IsInUse()) << what;
        EXPECT_EQ(column->GetAttached(), nullptr) << what; // stays with its column
    }
}

// Goes through all kinds from 1 up to the count, so a new kind is covered as soon as the count
// grows. The factory must know it too, or the first ASSERT ends the test.
TEST(FieldCopies, CarryTheDataOfTheirOwnClass)
{
    for (int32_t kind = 1; kind < KIV_FIELD_KIND_COUNT; ++kind) {
        std::unique_ptr<CKivBaseField> field(CreateFieldOfKind(kind));
        ASSERT_NE(field, nullptr);
        FillOwnMembers(*field);
        std::unique_ptr<CKivBaseField> clone(field->Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(Casts(*clone), Casts(*field)) << kind;
        ExpectOwnMembers(*clone, "clone of " + std::to_string(kind));

        // The clone is independent of its source.
        field.reset();
        clone->SetName("changed");
        std::unique_ptr<CKivBaseField> second(clone->Clone());
        // The second copy is read after the first is gone, so a name shared by pointer between
        // them would be noticed here.
        clone.reset();
        EXPECT_STREQ(second->GetName(), "changed");
    }
}

// Cloning a currency field is not a plain copy. The source has a default but no current value, and
// the clone's current value then reads as that default, with "10.00 USD" split into amount and
// code. Other data fields keep a missing value missing.
TEST(FieldCopies, ACurrencyCloneHoldsTheDefaultWhenItHasNoValue)
{
    CKivCurrencyField field;
    CKivValueStruct amount;
    amount.SetCurrencyFromString("10.00 USD", 0, false);
    field.SetDefaultValue(amount);
    std::unique_ptr<CKivBaseField> clone(field.Clone());
    CGNString value, code;
    int32_t date = 0;
    clone->AsDataField()->GetValue().GetCurrencyParts(value, code, date);
    EXPECT_STREQ(value, "10.00");
    EXPECT_STREQ(code, "USD");
}

TEST(FieldCopies, NewFieldsStartAsTheirClassSays)
{
    CKivViewField view;
    EXPECT_EQ(view.GetOption(), KIV_FIELD_OPTION_DISPLAY_ONLY);
    CKivDisplayField display;
    EXPECT_EQ(display.GetOption(), KIV_FIELD_OPTION_DISPLAY_ONLY);
    // The cast must give the object itself, since a display field is a view field too.
    EXPECT_EQ(display.AsViewField(), &display);
    CKivAttachField attach;
    // The variables start with values other than the expected 0, 1 and 0, so a call that left one
    // of them unset would fail the checks.
    uint32_t size = 1, type = 0, options = 1;
    EXPECT_TRUE(attach.GetAttachLimit().GetAttachLimits(size, type, options));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(type, 1u);
    EXPECT_EQ(options, 0u);
    EXPECT_EQ(attach.GetOption(), KIV_FIELD_OPTION_OPTIONAL);
    // The constructor takes the kind and has to set up limits of the matching data type, before
    // any definition is read.
    CKivDataField real(KIV_FIELD_REAL);
    EXPECT_EQ(real.GetLimits().GetDataType(), KIV_DATA_TYPE_REAL);
    CKivCurrencyField currency;
    EXPECT_EQ(currency.GetLimits().GetDataType(), KIV_DATA_TYPE_CURRENCY);
}

// A field keeps its names in as many bytes as they have, cut as the client API's name buffers
// cut them: at most 254 bytes (a server's name 64), never inside a character; a copy keeps them.
TEST(FieldModel, KeepsItsNamesCutAsTheApisNameBuffersCutThem)
{
    const std::string wide = std::string(253, 'a') + "\xC3\xA9";  // a two-byte character at the cut
    struct Case {
        std::string given;
        std::string name;
        std::string server;
    };
    // The wide name has 255 bytes. A cut at 254 would leave half of the last character, so both of
    // its bytes go and 253 stay. In the last row 63 bytes and a two-byte character make 65: that
    // fits a name, but a server name ends at 64, inside the character, and so keeps 63.
    const Case cases[] = {
        {"Short", "Short", "Short"},
        {std::string(300, 'n'), std::string(254, 'n'), std::string(64, 'n')},
        {wide, std::string(253, 'a'), std::string(64, 'a')},
        {std::string(63, 's') + "\xC3\xA9", std::string(63, 's') + "\xC3\xA9", std::string(63, 's')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.substr(0, 8) + " of " + std::to_string(c.given.size()));
        CKivDataField field;
        // The setters take a CGNString, a plain pointer or a CKivNameType; the cut has to be the
        // same whichever way the text comes in.
        field.SetName(CGNString(c.given.c_str()));
        field.SetSavedName(c.given.c_str());
        field.SetServerName(c.given.c_str());
        field.SetUserName1(CKivNameType(c.given.c_str()));
        field.SetUserName2(c.given.c_str());
        EXPECT_EQ(std::string(field.GetName()), c.name);
        EXPECT_EQ(std::string(field.GetSavedName()), c.name);
        EXPECT_EQ(std::string(field.GetServerName()), c.server);
        EXPECT_EQ(std::string(field.GetUserName1()), c.name);
        EXPECT_EQ(std::string(field.GetUserName2()), c.name);
        // A name set from its own text stays as it is.
        field.SetName(CGNString(field.GetName()));
        EXPECT_EQ(std::string(field.GetName()), c.name);
        const CKivDataField copy(field);
        EXPECT_EQ(std::string(copy.GetName()), c.name);
        EXPECT_EQ(std::string(copy.GetServerName()), c.server);
        EXPECT_EQ(std::string(copy.GetUserName2()), c.name);
        EXPECT_EQ(std::string(copy.GetSavedName()), c.name);
    }
    CKivDataField field;
    field.SetServerName("alpha");
    // A null name clears the old one and reads back as an empty string, not as a null pointer.
    field.SetServerName(nullptr);
    EXPECT_STREQ(field.GetServerName(), "");
}

// The names of the attachment, pool and table fields are cut as the field's own names are.
TEST(FieldModel, KeepsTheNamesOfItsClassCutAsTheApisNameBuffersCutThem)
{
    const std::string given = std::string(253, 'a') + "\xC3\xA9";
    const std::string name(253, 'a');
    const std::string server(64, 'a');
    CKivAttachField attach;
    attach.SetHostName(given.c_str());
    CKivAttachPoolField pool;
    pool.SetHostServerName(given.c_str());
    pool.SetHostName(given.c_str());
    CKivTableField table;
    table.SetSourceServer(given.c_str());
    table.SetSourceForm(given.c_str());
    table.SetRefServer(given.c_str());
    table.SetRefForm(given.c_str());
    // The names are read from copies, so each check covers both the setter and the copy
    // constructor of the class.
    const CKivAttachField attachCopy(attach);
    const CKivAttachPoolField poolCopy(pool);
    const CKivTableField tableCopy(table);
    EXPECT_EQ(std::string(attachCopy.GetHostName()), name);
    EXPECT_EQ(std::string(poolCopy.GetHostServerName()), server);
    EXPECT_EQ(std::string(poolCopy.GetHostName()), name);
    EXPECT_EQ(std::string(tableCopy.GetSourceServer()), server);
    EXPECT_EQ(std::string(tableCopy.GetSourceForm()), name);
    EXPECT_EQ(std::string(tableCopy.GetRefServer()), server);
    EXPECT_EQ(std::string(tableCopy.GetRefForm()), name);
    table.SetRefForm(nullptr);
    EXPECT_STREQ(table.GetRefForm(), "");
}

// The server's part of a field (names, diaries) goes with every copy, and an assignment from a
// field without it leaves none of the old one.
TEST(FieldModel, CopiesCarryTheServersPartOrItsAbsence)
{
    CKivDataField loaded;
    loaded.SetSavedName("Saved");
    loaded.SetServerName("server");
    loaded.SetUserName1(CKivNameType("owner"));
    loaded.SetUserName2("changer");
    loaded.SetChangeDiary(CGNString("the diary"));
    loaded.SetDiaryEntry(CGNString("an entry"));
    auto expectLoaded = [](const CKivBaseField& field) {
        EXPECT_STREQ(field.GetSavedName(), "Saved");
        EXPECT_STREQ(field.GetServerName(), "server");
        EXPECT_STREQ(field.GetUserName1(), "owner");
        EXPECT_STREQ(field.GetUserName2(), "changer");
        EXPECT_STREQ(field.GetChangeDiary().CStr(), "the diary");
        EXPECT_STREQ(field.GetDiaryEntry().CStr(), "an entry");
    };
    auto expectEmpty = [](const CKivBaseField& field) {
        EXPECT_STREQ(field.GetSavedName(), "");
        EXPECT_STREQ(field.GetServerName(), "");
        EXPECT_STREQ(field.GetUserName1(), "");
        EXPECT_STREQ(field.GetUserName2(), "");
        EXPECT_TRUE(field.GetChangeDiary().IsEmpty());
        EXPECT_TRUE(field.GetDiaryEntry().IsEmpty());
    };
    std::unique_ptr<CKivBaseField> clone(loaded.Clone());
    ASSERT_NE(clone, nullptr);
    expectLoaded(*clone);
    // The source changes after the clone was made. The clone must keep its own text, which it
    // would not if the two shared the server's part.
    loaded.SetDiaryEntry(CGNString());
    EXPECT_STREQ(clone->GetDiaryEntry().CStr(), "an entry");

    CKivDataField fresh;
    expectEmpty(fresh);
    // Clone returns the base type, so the cast is needed to reach the copy constructor and the
    // assignment of the data field.
    CKivDataField assigned(*static_cast<CKivDataField*>(clone.get()));
    expectLoaded(assigned);
    assigned = fresh;
    expectEmpty(assigned);
    fresh = *static_cast<CKivDataField*>(clone.get());
    expectLoaded(fresh);
}

// A data field without a current value reads a null one, and so does a field assigned from it.
TEST(FieldModel, CopiesCarryTheCurrentValueOrItsAbsence)
{
    CKivDataField valued(KIV_FIELD_INTEGER);
    CKivValueStruct five;
    five.SetIntegerValue(5);
    valued.SetValue(five);
    CKivDataField fresh(KIV_FIELD_INTEGER);
    CKivValueStruct six;
    six.SetIntegerValue(6);
    fresh.SetDefaultValue(six);
    EXPECT_TRUE(fresh.GetValue().IsNull());
    EXPECT_EQ(fresh.GetValueOrDefault().GetIntValue(), 6);

    CKivDataField assigned(valued);
    EXPECT_EQ(assigned.GetValue().GetIntValue(), 5);
    // Assigning from a field without a value must remove the 5 held so far, and it brings the
    // default 6 along. The source of the earlier copy keeps its 5.
    assigned = fresh;
    EXPECT_TRUE(assigned.GetValue().IsNull());
    EXPECT_EQ(valued.GetValue().GetIntValue(), 5);
    assigned.SetValueFromText(CGNString("7"));
    EXPECT_EQ(assigned.GetValueOrDefault().GetIntValue(), 7);
    EXPECT_TRUE(fresh.GetValue().IsNull());
    // An empty text takes the current value away rather than storing an empty one, so the answer
    // falls from 7 back to the default 6 that came with the assignment.
    assigned.SetValueFromText(CGNString());
    EXPECT_EQ(assigned.GetValueOrDefault().GetIntValue(), 6);
}

// The default value and the permissions are held only once given: copies carry each of them or
// its absence, and a copy's own changes stay its own.
TEST(FieldModel, CopiesCarryTheDefaultAndPermissionsOrTheirAbsence)
{
    CKivDataField given(KIV_FIELD_INTEGER);
    CKivValueStruct six;
    six.SetIntegerValue(6);
    given.SetDefaultValue(six);
    ASSERT_TRUE(given.GetPermissions().Add(CKivPermissionStruct(KivPermissionStruct{3, 2})));
    // Being const, this field is read through the const getters, which answer null or empty for
    // parts it does not hold.
    const CKivDataField none(KIV_FIELD_INTEGER);
    EXPECT_TRUE(none.GetDefaultValue().IsNull());

    CKivDataField copy(given);
    EXPECT_EQ(copy.GetDefaultValue().GetIntValue(), 6);
    EXPECT_EQ(copy.GetPermissions().GetCount(), 1);
    // The getter of a non-const field gives access to the stored default itself, so a copy that
    // shared it with its source would change both. The same goes for the permission added next.
    copy.GetDefaultValue().SetIntegerValue(7);
    ASSERT_TRUE(copy.GetPermissions().Add(CKivPermissionStruct(KivPermissionStruct{4, 1})));
    EXPECT_EQ(given.GetDefaultValue().GetIntValue(), 6);
    EXPECT_EQ(given.GetPermissions().GetCount(), 1);

    // The assignment has to drop the parts that the right side lacks, and the next one has to
    // bring them back into a field that no longer holds them.
    copy = none;
    EXPECT_TRUE(copy.GetDefaultValue().IsNull());
    EXPECT_EQ(copy.GetPermissions().GetCount(), 0);
    copy = given;
    EXPECT_EQ(copy.GetValueOrDefault().GetIntValue(), 6);
    EXPECT_EQ(copy.GetPermissions().GetCount(), 1);
}

// The selection names met so far in a block go with a copy made in the middle of it, and each
// field completes its own list from there.
TEST(FieldModel, ACopyMadeInTheMiddleOfABlockKeepsTheSelectionReadSoFar)
{
    // Each line gets a buffer of its own with a line feed, because the parser moves a cursor
    // through writable text. Whatever it remembers between lines must therefore be kept in the
    // field and not point into the text.
    const auto parse = [](CKivDataField& field, const char* line) {
        std::string text = std::string(line) + "\n";
        char* cursor = text.data();
        return field.ParseDefinitionLine(&cursor, 0);
    };
    // The names are collected line by line and become the limit's list at the closing brace. The
    // copy is taken after "New" and closed first with two names; the original is closed later and
    // must still have one.
    CKivDataField field(KIV_FIELD_ENUM);
    for (const char* line : {"field {", "   datatype       : 6", "   enum-value     : New"}) {
        ASSERT_TRUE(parse(field, line)) << line;
    }
    CKivDataField copy(field);
    ASSERT_TRUE(parse(copy, "   enum-value     : Closed"));
    ASSERT_TRUE(parse(copy, "}"));
    ASSERT_TRUE(parse(field, "}"));
    CKivNameList names;
    field.GetLimits().GetEnumNames(names);
    ASSERT_EQ(names.GetCount(), 1);
    EXPECT_STREQ(names.GetAt(0)->GetName(), "New");
    // The same list is filled a second time. A count of 2 and not 3 shows that the call replaces
    // the old entries.
    copy.GetLimits().GetEnumNames(names);
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_STREQ(names.GetAt(1)->GetName(), "Closed");
}

TEST(FieldModel, AnswersWhatKindOfValueItHolds)
{
    struct Case {
        int32_t kind;
        uint32_t id;
        const char* menu;
        int32_t maxLength;
        bool hasMenu;
        bool plainValue;
        bool numeric;
    };
    // A character field has a menu if one is named, but also without a name if its id is 2000. A
    // maximum length of -1 belongs to kinds that have no length, while 0 is what a new character
    // or diary field gives. For the attachment and trim rows the length is not checked, since they
    // are not data fields.
    const Case cases[] = {
        {KIV_FIELD_CHAR, 536870913, "", 0, false, true, false},
        {KIV_FIELD_CHAR, 536870913, "Menu", 0, true, true, false},
        {KIV_FIELD_CHAR, 2000, "", 0, true, true, false},
        {KIV_FIELD_CURRENCY, 536870913, "", -1, true, true, true},
        {KIV_FIELD_DIARY, 536870913, "", 0, false, false, false},
        {KIV_FIELD_ENUM, 15, "", -1, false, false, false},
        {KIV_FIELD_INTEGER, 536870913, "", -1, false, true, true},
        {KIV_FIELD_ATTACH, 536870913, "", -1, false, false, false},
        {KIV_FIELD_TRIM, 536870913, "", -1, false, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CKivBaseField> field(CreateFieldOfKind(c.kind));
        field->SetId(c.id);
        if (CKivDataField* data = field->AsDataField(); data != nullptr && *c.menu != '\0') {
            data->GetLimits().SetCharMenuName(c.menu);
        }
        if (CKivDataField* data = field->AsDataField()) {
            EXPECT_EQ(data->GetMaxLength(), c.maxLength) << c.kind;
        }
        EXPECT_EQ(field->HasMenu(), c.hasMenu) << c.kind << "/" << c.menu;
        EXPECT_EQ(field->IsPlainValueField(), c.plainValue) << c.kind << "/" << c.id;
        EXPECT_EQ(field->IsNumericOrTimeField(), c.numeric) << c.kind;
    }
}

// ---- display properties ----

class FieldDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        field.SetId(536870913);
        EXPECT_TRUE(field.GetDispInstList().AddInstance(CKivDispInstStruct(1)));
        EXPECT_NE(field.GetDispInstList().SetPropText(1, kLabel, "own"), KIV_PROP_FAILED);
        EXPECT_NE(field.GetDispInstList().SetPropULong(1, kWidth, 11), KIV_PROP_FAILED);
        // The line holds view 1 with 2 properties. Property 20 has a text preceded by its length,
        // 5 and "store"; property 220 has the number 22.
        std::string lines = std::string(KIV_DISPLAY_INSTANCE_KEY) + "1\\2\\20\\4\\5\\store\\220\\40\\22\\\n";
        char* cursor = lines.data();
        CKivStatusList status;
        ASSERT_TRUE(form.GetPropStore()->ReadDisplayInstances(536870913, &cursor, status));
        // The store is sorted once it is loaded and before any test looks something up in it.
        form.GetPropStore()->Sort();
        // The report count belongs to a shared instance, so it is reset here for each test to
        // count from zero.
        CGNAssert::Instance()->ResetReports();
    }

    // Failures are negative, so a label that cannot be read gives "-", which differs from every
    // label used here.
    std::string Label(uint32_t view)
    {
        char buffer[32] = {};
        return field.GetPropText(view, kLabel, buffer, sizeof buffer) < 0 ? "-" : buffer;
    }

    CKivSchema form;
    CKivDataField field;
};

// The store is used when two conditions hold: the field has a form, and the form is in store mode.
// The label is read after each step, and it changes from "own" to "store" at the second one.
TEST_F(FieldDisplay, RoutesToTheFormsStoreOnlyInStoreMode)
{
    ExpectAssertReports();
    EXPECT_FALSE(field.IsInStoreMode()); // no form
    EXPECT_EQ(Label(1), "own");
    field.SetSchema(&form);
    EXPECT_EQ(Label(1), "own");          // the form keeps no display properties
    form.SetDisplayMode(KIV_DISPLAY_IN_STORE);
    EXPECT_TRUE(field.IsInStoreMode());
    EXPECT_EQ(Label(1), "store");
    uint32_t width = 0;
    EXPECT_EQ(field.GetPropULong(1, kWidth, &width), KIV_PROP_READ);
    EXPECT_EQ(width, 22u);
    EXPECT_TRUE(field.HasViewInstance(1));
    EXPECT_FALSE(field.HasViewInstance(2));

    // A field the store holds nothing for answers -1 for every view.
    CKivDataField other;
    // Id 7 is not in the store, which was loaded for 536870913 alone. The field has a form in
    // store mode, so its own list is not asked either.
    other.SetId(7);
    other.SetSchema(&form);
    char buffer[8];
    EXPECT_EQ(other.GetPropText(1, kLabel, buffer, sizeof buffer), KIV_PROP_FAILED);
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 0);
    // In store mode the field's own list is not the one in use, so asking for it is reported,
    // once. The reads above went through the routing calls and reported nothing.
    other.GetDispInstList();
    EXPECT_EQ(CGNAssert::Instance()->GetReportCount(), 1);
}

// In store mode the text write is refused and the label stays as it was. The width that view 1
// holds can be overwritten, but view 2 holds none, and a write does not create it.
TEST_F(FieldDisplay, WritesInStoreModeOnlyWhatTheStoreHoldsAndSaysWhenNothingIsWritten)
{
    field.SetSchema(&form);
    form.SetDisplayMode(KIV_DISPLAY_IN_STORE);
    EXPECT_EQ(field.SetPropText(1, kLabel, "new"), KIV_PROP_FAILED);
    EXPECT_EQ(Label(1), "store");
    EXPECT_EQ(field.SetPropLong(1, kWidth, 33), KIV_PROP_STORED);
    EXPECT_EQ(field.SetPropLong(2, kWidth, 33), KIV_PROP_FAILED);
    uint32_t width = 0;
    field.GetPropULong(1, kWidth, &width);
    EXPECT_EQ(width, 33u);

    // Back in field mode the same write goes to the field's own list. The result may be
    // KIV_PROP_STORED or more, as every success is at least that.
    form.SetDisplayMode(KIV_DISPLAY_IN_FIELDS);
    EXPECT_GE(field.SetPropText(1, kLabel, "new"), KIV_PROP_STORED);
    EXPECT_EQ(Label(1), "new");
}

// A view that the field has no instance for can still be selected: the field is then not in the
// current view and its list has no current item. Going from view 1 to view 5 in each mode shows
// that the earlier selection does not linger.
TEST_F(FieldDisplay, SelectsTheCurrentViewInEitherMode)
{
    field.SetCurrentView(1);
    EXPECT_TRUE(field.IsInCurrentView());
    EXPECT_EQ(field.GetDispInstList().GetCurrentId(), 1u);
    field.SetCurrentView(5);
    EXPECT_FALSE(field.IsInCurrentView());
    EXPECT_EQ(field.GetDispInstList().GetCurrentItem(), nullptr);

    field.SetSchema(&form);
    form.SetDisplayMode(KIV_DISPLAY_IN_STORE);
    field.SetCurrentView(1);
    EXPECT_TRUE(field.IsInCurrentView());
    field.SetCurrentView(5);
    EXPECT_FALSE(field.IsInCurrentView());
}

}  // namespace kvffield_test

namespace kvffield_test {

// A field's own instances are made only when used: one without any copies as one without,
// and one with them copies them deeply.
TEST(FieldDisplayList, CopiesTheOwnInstancesOrTheirAbsence)
{
    CKivDataField with;
    ASSERT_TRUE(with.GetDispInstList().AddInstance(CKivDispInstStruct(1)));
    const CKivDataField without;
    // The const getter gives an empty list for a field without instances, so no null test is
    // needed.
    EXPECT_EQ(without.GetDispInstList().GetCount(), 0);

    CKivDataField copy(with);
    // View 2 is added to the copy alone. If the copy shared its list with the source, the source
    // would show it too.
    ASSERT_TRUE(copy.GetDispInstList().AddInstance(CKivDispInstStruct(2)));
    EXPECT_TRUE(copy.HasViewInstance(1));
    EXPECT_FALSE(with.HasViewInstance(2));

    // Assigning from a field without instances must remove both views, the copied one and the
    // added one.
    copy = without;
    EXPECT_FALSE(copy.HasViewInstance(1));
    EXPECT_EQ(copy.GetDispInstList().GetCount(), 0);
    std::unique_ptr<CKivBaseField> clone(with.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->HasViewInstance(1));
}

constexpr int kReaders = 4;

// Runs read(i) on kReaders threads that start it at once, and ends them all.
template <class Read>
void ReadAtOnce(Read read)
{
    std::atomic<int> waiting{kReaders};
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) {
            }
            read(i);
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
}

// Readers on several threads of a field that has no display instances of its own all see none,
// and reading makes nothing that they would race for.
TEST(FieldDisplayListReaders, ReadingOnSeveralThreadsAtOnceMakesNothing)
{
    // Every round takes a new field, because a part made on first use could be raced for only once
    // per field. Many rounds give the threads more chances to meet.
    for (int round = 0; round < 50; ++round) {
        const CKivDataField field;
        // Each thread writes to its own element, so the results need no lock. They are checked
        // after the join, on the test's own thread.
        int counts[kReaders] = {};
        bool found[kReaders] = {};
        ReadAtOnce([&](int i) {
            counts[i] = field.GetDispInstList().GetCount();
            found[i] = field.GetDispInstList().HasInstance(1);
        });
        for (int i = 0; i < kReaders; ++i) {
            EXPECT_EQ(counts[i], 0);
            EXPECT_FALSE(found[i]);
        }
    }
}

// The same for the parts that a field holds only once given, read through a const field: its
// default value and its permissions.
TEST(FieldDisplayListReaders, ReadingTheDefaultAndPermissionsOnSeveralThreadsMakesNothing)
{
    for (int round = 0; round < 50; ++round) {
        const CKivDataField data;
        // The reference to the base class is const, so the getters and the cast used below are the
        // const ones, which must not make the missing parts.
        const CKivBaseField& field = data;
        int permissions[kReaders] = {};
        uint32_t types[kReaders] = {};
        ReadAtOnce([&](int i) {
            permissions[i] = field.GetPermissions().GetCount();
            types[i] = field.AsDataField()->GetDefaultValue().GetDataType();
        });
        for (int i = 0; i < kReaders; ++i) {
            EXPECT_EQ(permissions[i], 0);
            // A default that was never given reads as a value of the null type, whichever thread
            // asks first.
            EXPECT_EQ(types[i], static_cast<uint32_t>(KIV_DATA_TYPE_NULL));
        }
    }
}
VORLIX_THREADED_SUITE(FieldDisplayListReaders);

}  // namespace kvffield_test
