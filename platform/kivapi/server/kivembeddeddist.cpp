#include "platform/kivapi/server/kivembeddeddist.h"

#include <span>

namespace {

constexpr uint32_t kText = 4;
constexpr uint32_t kDiary = 5;
constexpr uint32_t kEnum = 6;
constexpr uint32_t kInteger = 2;
constexpr uint32_t kTime = 7;

struct CFieldDef
{
    uint32_t id;
    const char* name;
    uint32_t dataType;
};

// The fields of every object kept as an entry: creator, owner, last changed by, time of the
// change, change diary, help text and name.
constexpr CFieldDef kObjectFields[] = {
    {2, "Creator", kText},
    {4, "Owner", kText},
    {5, "Last Changed By", kText},
    {6, "Modified Date", kTime},
    {7, "Status", kEnum},
    {8, "Name", kText},
    {180, "Change Diary", kDiary},
    {181, "Help Text", kText},
};

constexpr CFieldDef kMappingFields[] = {
    {200, "To Form", kText},
    {201, "To Server", kText},
    {202, "From Form", kText},
    {203, "From Server", kText},
    {204, "Setting 204", kEnum},
    {205, "Setting 205", kEnum},
    {206, "Setting 206", kEnum},
    {207, "Text 207", kText},
    {208, "Setting 208", kEnum},
    {209, "Text 209", kText},
    {210, "Flag 210", kEnum},
    {211, "Setting 211", kEnum},
    {212, "Interval", kInteger},
    {213, "Flag 213", kEnum},
    {214, "Flag 214", kEnum},
    {215, "Text 215", kText},
};

constexpr CFieldDef kPoolFields[] = {
    {277, "Flag 277", kEnum},
};

void AddFields(CKivEmbeddedForm& form, std::span<const CFieldDef> fields)
{
    for (const CFieldDef& def : fields) {
        CKivEmbeddedField field;
        field.id = def.id;
        field.name = def.name;
        field.dataType = def.dataType;
        form.fields.push_back(field);
    }
}

void PutForm(CKivEmbeddedModel& model, uint32_t item, std::span<const CFieldDef> own)
{
    CKivEmbeddedValue name;
    if (!model.GetInfoItem(item, name) || name.dataType != kText || name.text.empty()) {
        return;
    }
    CKivEmbeddedForm form;
    form.name = name.text;
    AddFields(form, kObjectFields);
    AddFields(form, own);
    model.PutForm(form);
}

} // namespace

void KivEmbeddedPutDistributedForms(CKivEmbeddedModel& model)
{
    PutForm(model, 43, kMappingFields);
    PutForm(model, 127, kPoolFields);
}
