// Reading, saving and fetching the attributes of applications on a server.

#include <algorithm>
#include <iterator>

#include "objectmodel/objects/kivapplication.h"
#include "platform/ncmn/gnassert.h"

namespace {

// Report lines of the localized and fetching byte getters, by column 0 and 3.
constexpr int kLocalizedReportLines[2] = {1529, 1726};
constexpr int kFetchReportLines[2] = {1606, 1800};

// Kinds of an application's values among the server's object values.
constexpr uint32_t kFirstBytesKind = 11;
constexpr uint32_t kImageBytesKind = 12;
constexpr uint32_t kSecondBytesKind = 13;

// What a partial read asks for: everything but the slots' byte lists.
constexpr uint32_t kPartialTypes[] = {2, 32768, 32769, 32770, 32771, 32772, 32773, 32788, 32775, 32777, 32778,
    32779, 32780, 32782, 32806, 32803, 32811, 32808, 32816, 32813, 32821, 32818, 32804, 32809, 32814, 32819, 32823,
    32824, 32825, 32826, 32827, 32835, 32839, 32831};

int ColumnIndex(int column)
{
    return column == 0 ? 0 : 1;
}

// The byte list that the server keeps localized for the application; false when none.
bool GetLocalizedBytes(CKivServer* server, const char* name, uint32_t kind, CKivByteList& out)
{
    CKivValueStruct value;
    CKivStatusList status;
    uint32_t number = 0;
    if (!CKivContainer::GetObjectValueOf(server, name, kind, &number, &status, value)
        || value.GetDataType() != KIV_DATA_TYPE_BYTES) {
        return false;
    }
    value.GetByteList(out);
    return true;
}

} // namespace

bool CKivApplication::LoadFromServer(CKivServer* server, const char* name, CKivStatusList* status)
{
    m_decoded = false;
    if (!CKivContainer::LoadFromServer(name, kKivRefAll, server, status)) {
        return false;
    }
    // Only a read that came back holds every slot attribute the server has.
    m_firstFetched.fill(true);
    m_secondFetched.fill(true);
    return true;
}

bool CKivApplication::LoadFromServerPartial(CKivServer* server, const char* name, CKivStatusList* status)
{
    uint32_t types[std::size(kPartialTypes)];
    std::copy(std::begin(kPartialTypes), std::end(kPartialTypes), types);
    const KivUnsignedIntList filter{static_cast<uint32_t>(std::size(types)), types};
    const bool loaded = CKivContainer::LoadFromServer(name, &filter, server, status);
    m_decoded = false;
    return loaded;
}

bool CKivApplication::SaveToServer(CKivServer* server, CKivStatusList* status, bool create)
{
    EnsureDecoded();
    EncodePermissionLists();
    GiveReferencesPermissionGroups();
    return CKivContainer::SaveToServer(server, status, create);
}

const CGNString& CKivApplication::GetLocalizedLabel(const char* name, CKivServer* server, CKivStatusList* status)
{
    uint32_t number = 0;
    return CKivContainer::GetLocalizedLabel(name, server, &number, status);
}

bool CKivApplication::GetImageBytes(CKivByteList& out, CKivServer* server) const
{
    return GetLocalizedBytes(server, GetName(), kImageBytesKind, out) || GetAttributeBytes(kKivAppImageBytes, out);
}

bool CKivApplication::GetLocalizedSlotBytes(CKivServer* server, CKivByteList& out, int slot, int column) const
{
    const uint32_t code = column == 0 || column == 3 ? GetSlotCode(slot, column) : 0;
    if (code == 0) {
        return false;
    }
    const uint32_t kind = column == 0 ? kFirstBytesKind : kSecondBytesKind;
    if (server != nullptr && GetLocalizedBytes(server, GetName(), kind, out)) {
        return true;
    }
    return CopySlotBytes(GetReferenceList().FindType(code), kLocalizedReportLines[ColumnIndex(column)], out);
}

bool CKivApplication::FetchSlotBytes(CKivServer* server, CKivByteList& out, bool* fromLocalized, int slot, int column)
{
    if (fromLocalized != nullptr) {
        *fromLocalized = false;
    }
    bool* fetched = FetchFlag(slot, column);
    if (fetched == nullptr) {
        return false;
    }
    // The permission lists stay as they are: a fetch adds a slot attribute and nothing else.
    const uint32_t kind = column == 0 ? kFirstBytesKind : kSecondBytesKind;
    if (server != nullptr && GetLocalizedBytes(server, GetName(), kind, out)) {
        if (fromLocalized != nullptr) {
            *fromLocalized = true;
        }
        return true;
    }
    const uint32_t code = GetSlotCode(slot, column);
    // A reference that the application holds is never asked for again.
    if (!*fetched && !HasAttribute(code) && server != nullptr && AddReferenceFromServer(server, code)) {
        *fetched = true;
    }
    const CKivReferenceItem* item = GetReferenceList().FindType(code);
    if (item != nullptr) {
        *fetched = true;
    }
    return CopySlotBytes(item, kFetchReportLines[ColumnIndex(column)], out);
}

bool CKivApplication::HasFirstSlotBytes(CKivServer* server)
{
    const uint32_t bytesCode = GetSlotCode(0, 0);
    if (IsSlotFetched(0, 0)) {
        return HasAttribute(bytesCode);
    }
    if (HasAttribute(GetSlotCode(0, 2)) && AddReferenceFromServer(server, bytesCode)) {
        m_firstFetched[0] = true;
        return true;
    }
    return false;
}
