#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kiventryid.h"
#include "objectmodel/values/kivfieldvalue.h"
#include "platform/kivapi/kivcalls_form.h"
#include "tests/support/kivembeddedfixture.h"
#include "tests/support/kivserverfixture.h"

// A field definition of the form call, without limits.
inline KivFieldDefStruct KivFieldDef(uint32_t id, const char* name, uint32_t dataType)
{
    KivFieldDefStruct field{};
    field.fieldId = id;
    std::strncpy(field.fieldName, name, sizeof field.fieldName - 1);
    field.dataType = dataType;
    return field;
}

// Makes a form on server "alpha" as user "demo"; the return code of the form call.
inline int32_t KivCreateForm(const char* name, std::vector<KivFieldDefStruct> fields)
{
    CKivControlStruct control{};
    std::strcpy(control.server, "alpha");
    std::strcpy(control.user, "demo");
    std::strcpy(control.password, "secret");
    KivFieldDefList list{static_cast<uint32_t>(fields.size()), fields.data()};
    KivStatusList status{};
    const int32_t code = ClientApiCreateSchema(&control, name, &list, &status);
    ClientApiFreeStatusList(&status, false);
    return code;
}

// A fixture with a logged-in server connection and a form "Ticket" made through the form
// call, with the fields:
//   2 Summary  character, at most 20 bytes
//   3 Priority integer from 0 to 9
//   4 Cost     real
//   5 Notes    diary
class CKivEntryFixture : public CKivServerFixture
{
protected:
    enum : uint32_t { kSummary = 2, kPriority = 3, kCost = 4, kNotes = 5 };

    void SetUp() override
    {
        CKivServerFixture::SetUp();
        CKivEmbeddedDirectory::Instance().ClearCallLog();
    }

    void PrepareServer(CKivEmbeddedServer&) override
    {
        std::vector<KivFieldDefStruct> fields = {
            KivFieldDef(kSummary, "Summary", KIV_DATA_TYPE_CHAR),
            KivFieldDef(kPriority, "Priority", KIV_DATA_TYPE_INTEGER),
            KivFieldDef(kCost, "Cost", KIV_DATA_TYPE_REAL),
            KivFieldDef(kNotes, "Notes", KIV_DATA_TYPE_DIARY),
        };
        fields[0].limit.dataType = KIV_DATA_TYPE_CHAR;
        fields[0].limit.u.charLimits.maxLength = 20;
        fields[1].limit.dataType = KIV_DATA_TYPE_INTEGER;
        fields[1].limit.u.intLimits = {0, 9};
        ASSERT_EQ(KivCreateForm("Ticket", fields), 0);
    }

    static CKivValueStruct Text(const char* text)
    {
        CKivValueStruct value;
        value.SetCharValue(text, false);
        return value;
    }

    static CKivValueStruct Integer(int32_t number)
    {
        CKivValueStruct value;
        value.SetIntegerValue(number);
        return value;
    }

    static CKivValueStruct Real(double number)
    {
        CKivValueStruct value;
        value.SetRealValue(number);
        return value;
    }

    static CKivFieldValueList Values(const std::vector<std::pair<uint32_t, CKivValueStruct>>& pairs)
    {
        CKivFieldValueList list;
        for (const auto& [id, value] : pairs) {
            EXPECT_TRUE(list.AddItem(CKivFieldValue(id, value)));
        }
        return list;
    }

    // Makes a ticket through the connection; its id.
    CKivEntryId Ticket(const char* summary, int32_t priority, double cost)
    {
        CKivEntryId id;
        CKivStatusList status;
        EXPECT_TRUE(m_server->CreateEntry(m_form,
            Values({{kSummary, Text(summary)}, {kPriority, Integer(priority)}, {kCost, Real(cost)}}), id, &status));
        return id;
    }

    const CKivNameType m_form{"Ticket"};
};
