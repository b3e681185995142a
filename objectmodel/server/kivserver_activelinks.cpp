// Active links read in bulk: whole definitions, and their help texts.

#include "objectmodel/server/kivserver_activelinks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/core/kvfmemory.h"
#include "objectmodel/definitions/kvfrule.h"
#include "objectmodel/server/kivcallbracket.h"
#include "objectmodel/server/kivserver.h"
#include "objectmodel/values/kvfvalue.h"
#include "objectmodel/values/kvfvaluelist.h"
#include "platform/kivapi/kivcalls_activelink.h"
#include "platform/ncmn/osutil.h"

namespace {

// Turns the server's parallel answer lists for active links into link objects, or into one help
// text per name. The full read collects its lists through one API call into a holder that releases
// them, takes the shortest data list as the limit and builds a link for each entry that exists.
// The help text read asks for stored object values first; when that fails or a value is absent or
// null, a second call fetches the links' own texts, which are matched by name.
constexpr uint32_t kActiveLinkObjectKind = 3;

// The outputs of one multiple read, each released with its free routine when this goes.
struct CMultipleRead
{
    CKivApiResult<KivBooleanList, ClientApiFreeBooleanList> exist;
    CKivApiResult<KivNameList, ClientApiFreeNameList> names;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> orders;
    CKivApiResult<KivWorkflowConnectList, ClientApiFreeWorkflowConnectList> forms;
    CKivApiResult<KivInternalIdListList, ClientApiFreeInternalIdListList> groups;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> masks;
    CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList> controlFields;
    CKivApiResult<KivInternalIdList, ClientApiFreeInternalIdList> focusFields;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> enables;
    CKivApiResult<KivQualifierList, ClientApiFreeQualifierList> qualifiers;
    CKivApiResult<KivActiveLinkActionListList, ClientApiFreeActionListList> actions;
    CKivApiResult<KivActiveLinkActionListList, ClientApiFreeActionListList> elseActions;
    CKivApiResult<KivTextList, ClientApiFreeTextList> helpTexts;
    CKivApiResult<KivTimestampList, ClientApiFreeTimestampList> timestamps;
    CKivApiResult<KivNameList, ClientApiFreeNameList> owners;
    CKivApiResult<KivNameList, ClientApiFreeNameList> lastChangedBy;
    CKivApiResult<KivTextList, ClientApiFreeTextList> diaries;
    CKivApiResult<KivUnsignedIntList, ClientApiFreeUnsignedIntList> errorOptions;
    CKivApiResult<KivNameList, ClientApiFreeNameList> errorNames;
    CKivApiResult<KivPropListList, ClientApiFreePropListList> props;

    // The entries that every list holds: a short list bounds them all.
    uint32_t Count()
    {
        // The name list sets the starting limit and the other lists can only lower it; a null
        // array counts as zero entries whatever its numItems says. With 5 names, 5 orders and 3
        // help texts the result is 3. BuildActiveLink indexes these lists unchecked, so a list
        // added to the read needs its own bound here.
        uint32_t count = names->nameList != nullptr ? names->numItems : 0;
        const auto bound = [&](uint32_t items, const void* array) {
            count = std::min(count, array != nullptr ? items : 0u);
        };
        bound(orders->numItems, orders->intList);
        bound(forms->numItems, forms->workflowConnectList);
        bound(groups->numItems, groups->idListList);
        bound(masks->numItems, masks->intList);
        bound(controlFields->numItems, controlFields->internalIdList);
        bound(focusFields->numItems, focusFields->internalIdList);
        bound(enables->numItems, enables->intList);
        bound(qualifiers->numItems, qualifiers->qualifierList);
        bound(actions->numItems, actions->actionListList);
        bound(elseActions->numItems, elseActions->actionListList);
        bound(helpTexts->numItems, helpTexts->textList);
        bound(timestamps->numItems, timestamps->timestampList);
        bound(owners->numItems, owners->nameList);
        bound(lastChangedBy->numItems, lastChangedBy->nameList);
        bound(diaries->numItems, diaries->textList);
        bound(errorOptions->numItems, errorOptions->intList);
        bound(errorNames->numItems, errorNames->nameList);
        bound(props->numItems, props->propListList);
        return count;
    }

    // Whether entry i names a link the server holds; without flags every entry does.
    bool Exists(uint32_t i)
    {
        // Only a zero flag at a valid index excludes an entry: with flags {1, 0}, entry 1 is left
        // out, while entry 2, past the end of the flags, counts as existing.
        return exist->booleanList == nullptr || i >= exist->numItems || exist->booleanList[i] != 0;
    }
};

// strnlen stops at the array's size, so a name that fills it without a terminator is still read
// within bounds. The result is a copy that outlives the API lists.
std::string FixedName(const KivNameType& name)
{
    return std::string(name, strnlen(name, sizeof(KivNameType)));
}

// Active link i of the read; false when a part cannot be taken.
bool BuildActiveLink(CMultipleRead& read, uint32_t i, CKivActiveLink& link)
{
    // Requires i below read.Count(), as the lists are not checked again here. On false the link is
    // left partly filled and the caller has to discard it.
    const std::string name = FixedName(read.names->nameList[i]);
    link.SetName(name.c_str());
    link.SetStoredName(name.c_str());
    // An order beyond the range is reported and leaves the link's default order.
    static_cast<void>(link.SetOrder(read.orders->intList[i]));
    link.SetExecuteMaskBits(read.masks->intList[i], true);
    // Only the low byte of the server's value is kept: 1 stays 1, and 0x101 also becomes 1.
    link.SetEnable(static_cast<unsigned char>(read.enables->intList[i] & 0xFF));
    link.SetFocusFieldId(read.focusFields->internalIdList[i]);
    link.SetControlFieldId(read.controlFields->internalIdList[i]);
    if (!link.GetGroupList().SetFromApi(read.groups->idListList[i])) {
        return false;
    }
    if (!link.SetFormList(read.forms->workflowConnectList[i])) {
        return false;
    }
    CKivQualifierStruct qualifier;
    if (!qualifier.SetFromApi(&read.qualifiers->qualifierList[i])) {
        return false;
    }
    link.SetQualifier(qualifier);
    // Makes an action object from each record of one link and hands it to out, in record order. A
    // null array means no actions and succeeds; a refused Adopt stops the loop.
    const auto take = [](const KivActiveLinkActionList& records, CKivActionList& out) {
        for (uint32_t a = 0; records.actionList != nullptr && a < records.numItems; ++a) {
            if (!out.Adopt(KivNew<CKivActionStruct>(&records.actionList[a]))) {
                return false;
            }
        }
        return true;
    };
    if (!take(read.actions->actionListList[i], link.GetIfActions())
        || !take(read.elseActions->actionListList[i], link.GetElseActions())) {
        return false;
    }
    const char* help = read.helpTexts->textList[i];
    link.SetText(CGNString(help != nullptr ? help : ""));
    CKivObjectInfo& info = link.GetObjectInfo();
    info.SetUserName1(FixedName(read.owners->nameList[i]).c_str());
    info.SetTimestamp(read.timestamps->timestampList[i]);
    info.SetUserName2(FixedName(read.lastChangedBy->nameList[i]).c_str());
    if (!info.SetChangeDiary(read.diaries->textList[i])) {
        return false;
    }
    link.SetErrorHandler(read.errorOptions->intList[i], FixedName(read.errorNames->nameList[i]).c_str());
    CKivPropList props;
    if (props.SetFromApi(read.props->propListList[i]) == nullptr) {
        return false;
    }
    link.SetProperties(props);
    return true;
}

} // namespace

// Entry i of the answer becomes a link unless its flag is zero. With three entries and flags {1,
// 0, 1}, out ends with two links, so a position in out need not match one in names. A failed build
// or append also drops the links already made.
bool CKivServerActiveLinksPart::GetMultipleActiveLinks(KivNameList* names, CKivActiveLinkList& out, bool* outOfMemory,
    uint32_t changedSince)
{
    CKivServer& server = KivServerOf(*this);
    if (outOfMemory != nullptr) {
        *outOfMemory = false;
    }
    // The caller's list is this method's to release, whatever happens.
    struct CReleaseNames
    {
        KivNameList* list;
        ~CReleaseNames() { ClientApiFreeNameList(list, false); }
    } releaseNames{names};
    CMultipleRead read;
    // The outputs are matched to the API's parameters by position, and neighbours such as control
    // and focus fields, or owners and last changers, share a type. A swapped pair would compile
    // and silently mix up the data.
    const int32_t code = KivCallApi(CKivStatusTarget::LastStatus(server), [&](KivStatusList* status) {
        return ClientApiGetMultipleActiveLinks(&server.m_control, changedSince, names, read.exist.Get(), read.names.Get(),
            read.orders.Get(), read.forms.Get(), read.groups.Get(), read.masks.Get(), read.controlFields.Get(),
            read.focusFields.Get(), read.enables.Get(), read.qualifiers.Get(), read.actions.Get(),
            read.elseActions.Get(), read.helpTexts.Get(), read.timestamps.Get(), read.owners.Get(),
            read.lastChangedBy.Get(), read.diaries.Get(), read.errorOptions.Get(), read.errorNames.Get(),
            read.props.Get(), status);
    });
    // A warning counts as a failure.
    if (code != 0) {
        return false;
    }
    out.Free();
    const uint32_t count = read.Count();
    for (uint32_t i = 0; i < count; ++i) {
        if (!read.Exists(i)) {
            continue;
        }
        // The unique_ptr owns the link until AddItem succeeds; release() then leaves it to the
        // list. Releasing it before the append would leak the link when AddItem fails.
        std::unique_ptr<CKivActiveLink> link(KivNew<CKivActiveLink>());
        if (link == nullptr || !BuildActiveLink(read, i, *link) || !out.AddItem(link.get())) {
            out.Free();
            if (outOfMemory != nullptr) {
                *outOfMemory = true;
            }
            return false;
        }
        link.release();
    }
    return true;
}

// If only B of the names A, B and C has a null stored value, the second read still asks for all
// three. A and C keep their stored texts when these are not empty, and B gets its own text from
// the map. Each name adds exactly one entry to out.
bool CKivServerActiveLinksPart::GetActiveLinkHelpTexts(const CGNStringList& names, CGNStringList& out, CKivStatusList* status)
{
    CKivServer& server = KivServerOf(*this);
    OSKeepAwake awake(1);
    // out is emptied before names is read, so the two must not be the same list.
    out.Free();
    const int count = names.GetCount();
    std::vector<KivObjectValueKey> keyRecords(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::snprintf(keyRecords[i].keyText, KIV_NAME_SIZE, "%s", names.GetItem(i)->CStr());
        keyRecords[i].kind = kActiveLinkObjectKind;
    }
    // The key list only points into keyRecords, so the vector must stay alive and unresized until
    // the call is done.
    const KivObjectValueKeyList keys{static_cast<uint32_t>(count), keyRecords.empty() ? nullptr : keyRecords.data()};
    CKivValueList values;
    bool allUsable = false;
    {
        CKivApiResult<KivTimestampList, ClientApiFreeTimestampList> timestamps;
        // Values are matched to names by position, so their numbers have to be equal. The
        // timestamps are not read; they are released at the end of this block.
        allUsable = server.GetObjectValueList(&keys, values, timestamps.Get(), status, true) && values.GetCount() == count;
        for (int i = 0; allUsable && i < count; ++i) {
            const CKivValueStruct* value = values.GetItem(i);
            allUsable = value != nullptr && !value->IsNull();
        }
    }

    // The links' own help texts, by the names the server answered them under, so that a
    // name it leaves out cannot shift the others onto the wrong links.
    std::map<std::string, std::string> ownTexts;
    bool asked = false;
    int32_t code = 0;
    if (!allUsable && count > 0) {
        std::vector<KivNameType> packed(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            std::snprintf(packed[i], KIV_NAME_SIZE, "%s", names.GetItem(i)->CStr());
        }
        const KivNameList wanted{static_cast<uint32_t>(count), packed.data()};
        CKivApiResult<KivNameList, ClientApiFreeNameList> answered;
        CKivApiResult<KivTextList, ClientApiFreeTextList> helpTexts;
        asked = true;
        code = KivCallApi(status, [&](KivStatusList* apiStatus) {
            return ClientApiGetMultipleActiveLinks(&server.m_control, 0, &wanted, nullptr, answered.Get(), nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, helpTexts.Get(), nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, apiStatus);
        });
        // Text i belongs to name i, so both arrays must be there and the shorter one sets the
        // limit.
        const uint32_t answers = answered->nameList != nullptr && helpTexts->textList != nullptr
            ? std::min(answered->numItems, helpTexts->numItems)
            : 0;
        for (uint32_t i = 0; i < answers; ++i) {
            const char* text = helpTexts->textList[i];
            // emplace keeps the first text if the server answers the same name twice.
            ownTexts.emplace(FixedName(answered->nameList[i]), text != nullptr ? text : "");
        }
    }

    for (int i = 0; i < count; ++i) {
        const CKivValueStruct* value = values.GetItem(i);
        // A missing value is treated like a null one: both lead to the link's own text, or to the
        // empty text when the map lacks the name.
        const uint32_t type = value != nullptr ? value->GetDataType() : KIV_DATA_TYPE_NULL;
        if (type == KIV_DATA_TYPE_CHAR && !value->GetTextRef().IsEmpty()) {
            out.AddItem(value->GetTextRef().CStr());
        } else if (type == KIV_DATA_TYPE_NULL || type == KIV_DATA_TYPE_CHAR) {
            const auto own = ownTexts.find(names.GetItem(i)->CStr());
            out.AddItem(own != ownTexts.end() ? own->second.c_str() : "");
        } else {
            out.AddItem("");
        }
    }
    // When the second read ran, its code alone decides: 0 and 1 pass, 2 and above fail, with out
    // already filled. A failure of the first read does not by itself make the result false.
    return !asked || code < 2;
}
