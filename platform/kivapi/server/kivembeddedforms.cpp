#include "platform/kivapi/server/kivembeddedforms.h"

#include <cstring>
#include <utility>

#include "platform/kivapi/kivalloc.h"

bool KivEmbeddedReadPropValue(const KivValueStruct& value, CKivEmbeddedProp& out)
{
    out.dataType = value.dataType;
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return true;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        // A null text is the null value, not an empty text.
        if (value.u.charVal == nullptr) {
            out.dataType = KIV_DATA_TYPE_NULL;
        } else {
            out.text = value.u.charVal;
        }
        return true;
    case KIV_DATA_TYPE_REAL:
        out.real = value.u.realVal;
        return true;
    case KIV_DATA_TYPE_COORDS:
        if (const KivCoordList* list = value.u.coordListVal; list != nullptr && list->coords != nullptr) {
            out.coords.assign(list->coords, list->coords + list->numItems);
        }
        return true;
    case KIV_DATA_TYPE_BYTES:
        if (const KivByteList* list = value.u.byteListVal; list != nullptr) {
            out.byteType = list->type;
            if (list->bytes != nullptr) {
                out.bytes.assign(list->bytes, list->bytes + list->numItems);
            }
        }
        return true;
    case KIV_DATA_TYPE_ATTACH:
    case KIV_DATA_TYPE_CURRENCY:
        return false;
    default:
        std::memcpy(&out.number, &value.u, sizeof out.number);
        return true;
    }
}

namespace {

bool PutCoords(const std::vector<KivCoordStruct>& coords, KivCoordList*& out)
{
    out = static_cast<KivCoordList*>(KivApiAlloc(sizeof(KivCoordList)));
    if (out == nullptr) {
        return false;
    }
    if (coords.empty()) {
        return true;
    }
    out->coords = static_cast<KivCoordStruct*>(KivApiAllocArray(coords.size(), sizeof(KivCoordStruct)));
    if (out->coords == nullptr) {
        return false;
    }
    std::memcpy(out->coords, coords.data(), coords.size() * sizeof(KivCoordStruct));
    out->numItems = static_cast<uint32_t>(coords.size());
    return true;
}

bool PutBytes(uint32_t type, const std::vector<unsigned char>& bytes, KivByteList*& out)
{
    out = static_cast<KivByteList*>(KivApiAlloc(sizeof(KivByteList)));
    if (out == nullptr) {
        return false;
    }
    out->type = type;
    if (bytes.empty()) {
        return true;
    }
    out->bytes = static_cast<unsigned char*>(KivApiAlloc(bytes.size()));
    if (out->bytes == nullptr) {
        return false;
    }
    std::memcpy(out->bytes, bytes.data(), bytes.size());
    out->numItems = static_cast<uint32_t>(bytes.size());
    return true;
}

} // namespace

bool KivEmbeddedPutPropValue(const CKivEmbeddedProp& prop, KivValueStruct& out)
{
    out.dataType = prop.dataType;
    switch (prop.dataType) {
    case KIV_DATA_TYPE_NULL:
        return true;
    case KIV_DATA_TYPE_CHAR:
    case KIV_DATA_TYPE_DIARY:
    case KIV_DATA_TYPE_DECIMAL:
    case KIV_DATA_TYPE_VIEW:
    case KIV_DATA_TYPE_DISPLAY:
        out.u.charVal = KivApiStrDup(prop.text.c_str());
        return out.u.charVal != nullptr;
    case KIV_DATA_TYPE_REAL:
        out.u.realVal = prop.real;
        return true;
    case KIV_DATA_TYPE_COORDS:
        return PutCoords(prop.coords, out.u.coordListVal);
    case KIV_DATA_TYPE_BYTES:
        return PutBytes(prop.byteType, prop.bytes, out.u.byteListVal);
    default:
        std::memcpy(&out.u, &prop.number, sizeof prop.number);
        return true;
    }
}

void CKivEmbeddedForms::AddForm(const std::string& name)
{
    CKivEmbeddedForm form;
    form.name = name;
    Put(form);
}

void CKivEmbeddedForms::Put(const CKivEmbeddedForm& form)
{
    if (CKivEmbeddedForm* held = Find(form.name)) {
        *held = form;
    } else {
        m_forms.push_back(form);
    }
}

std::vector<CKivEmbeddedForm> CKivEmbeddedForms::List() const
{
    return std::vector<CKivEmbeddedForm>(m_forms.begin(), m_forms.end());
}

bool CKivEmbeddedForms::HasForm(const std::string& name) const
{
    return Find(name) != nullptr;
}

std::string CKivEmbeddedForms::GetDefaultViewLabel(const std::string& form) const
{
    const CKivEmbeddedForm* found = Find(form);
    return found == nullptr ? std::string() : found->defaultViewLabel;
}

std::vector<CKivEmbeddedView> CKivEmbeddedForms::GetViews(const std::string& form) const
{
    const CKivEmbeddedForm* found = Find(form);
    return found == nullptr ? std::vector<CKivEmbeddedView>() : found->views;
}

std::size_t CKivEmbeddedForms::CountEntries(const std::string& form) const
{
    const CKivEmbeddedForm* found = Find(form);
    return found == nullptr ? 0 : found->entries.size();
}

CKivEmbeddedForm* CKivEmbeddedForms::Find(const std::string& name)
{
    return const_cast<CKivEmbeddedForm*>(std::as_const(*this).Find(name));
}

const CKivEmbeddedForm* CKivEmbeddedForms::Find(const std::string& name) const
{
    for (const CKivEmbeddedForm& form : m_forms) {
        if (form.name == name) {
            return &form;
        }
    }
    return nullptr;
}

bool KivEmbeddedReadProps(const KivPropList* list, std::vector<CKivEmbeddedProp>& out)
{
    out.clear();
    for (uint32_t i = 0; list != nullptr && list->props != nullptr && i < list->numItems; ++i) {
        CKivEmbeddedProp prop;
        prop.id = list->props[i].prop;
        if (!KivEmbeddedReadPropValue(list->props[i].value, prop)) {
            return false;
        }
        out.push_back(std::move(prop));
    }
    return true;
}

bool KivEmbeddedPutProps(const std::vector<CKivEmbeddedProp>& props, KivPropList* out)
{
    std::memset(out, 0, sizeof *out);
    if (props.empty()) {
        return true;
    }
    out->props = static_cast<KivPropStruct*>(KivApiAllocArray(props.size(), sizeof(KivPropStruct)));
    if (out->props == nullptr) {
        return false;
    }
    for (const CKivEmbeddedProp& prop : props) {
        KivPropStruct& entry = out->props[out->numItems++];
        entry.prop = prop.id;
        if (!KivEmbeddedPutPropValue(prop, entry.value)) {
            ClientApiFreePropList(out, false);
            return false;
        }
    }
    return true;
}
