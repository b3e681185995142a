/*
 * Builds two forms from constant field tables and puts them into the server's model. Each form's
 * name comes from a server information item, and its fields are the common object fields followed
 * by those of its own table. The items must therefore be set in the model before the forms are
 * put.
 */
#include "platform/kivapi/server/kivembeddeddist.h"

#include <span>

namespace {

// One row of the field tables; the name points to a literal, which lets the tables be constexpr.
struct CFieldDef
{
    uint32_t id;
    const char* name;
    uint32_t dataType;
};

// The fields of every object kept as an entry: creator, owner, last changed by, time of the
// change, change diary, help text and name.
constexpr CFieldDef kObjectFields[] = {
    {2, "Creator", KIV_DATA_TYPE_CHAR},
    {4, "Owner", KIV_DATA_TYPE_CHAR},
    {5, "Last Changed By", KIV_DATA_TYPE_CHAR},
    {6, "Modified Date", KIV_DATA_TYPE_TIME},
    {7, "Status", KIV_DATA_TYPE_ENUM},
    {8, "Name", KIV_DATA_TYPE_CHAR},
    {180, "Change Diary", KIV_DATA_TYPE_DIARY},
    {181, "Help Text", KIV_DATA_TYPE_CHAR},
};

constexpr CFieldDef kMappingFields[] = {
    {200, "To Form", KIV_DATA_TYPE_CHAR},
    {201, "To Server", KIV_DATA_TYPE_CHAR},
    {202, "From Form", KIV_DATA_TYPE_CHAR},
    {203, "From Server", KIV_DATA_TYPE_CHAR},
    {204, "Setting 204", KIV_DATA_TYPE_ENUM},
    {205, "Setting 205", KIV_DATA_TYPE_ENUM},
    {206, "Setting 206", KIV_DATA_TYPE_ENUM},
    {207, "Text 207", KIV_DATA_TYPE_CHAR},
    {208, "Setting 208", KIV_DATA_TYPE_ENUM},
    {209, "Text 209", KIV_DATA_TYPE_CHAR},
    {210, "Flag 210", KIV_DATA_TYPE_ENUM},
    {211, "Setting 211", KIV_DATA_TYPE_ENUM},
    {212, "Interval", KIV_DATA_TYPE_INTEGER},
    {213, "Flag 213", KIV_DATA_TYPE_ENUM},
    {214, "Flag 214", KIV_DATA_TYPE_ENUM},
    {215, "Text 215", KIV_DATA_TYPE_CHAR},
};

constexpr CFieldDef kPoolFields[] = {
    {277, "Flag 277", KIV_DATA_TYPE_ENUM},
};

// Appends in table order, so the order of calls decides the order of the form's fields. What a row
// does not give keeps the defaults of CKivEmbeddedField, such as option 2 (optional) and no length
// limit.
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
    // An item that is missing, is not character data or is empty ends the call quietly, as a form
    // can't be kept without a name.
    if (!model.GetInfoItem(item, name) || name.dataType != KIV_DATA_TYPE_CHAR || name.text.empty()) {
        return;
    }
    // The form starts with no entries and its entry numbering at 0.
    CKivEmbeddedForm form;
    form.name = name.text;
    AddFields(form, kObjectFields);
    AddFields(form, own);
    model.PutForm(form);
}

} // namespace

void KivEmbeddedPutDistributedForms(CKivEmbeddedModel& model)
{
    // The two calls do not depend on each other: if the first item names no form, the second form
    // is still put.
    PutForm(model, KIV_SERVER_INFO_DIST_MAP_FORM, kMappingFields);
    PutForm(model, KIV_SERVER_INFO_DIST_POOL_FORM, kPoolFields);
}
