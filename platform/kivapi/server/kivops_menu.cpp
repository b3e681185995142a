// The embedded servers' answers to the calls on character menus.

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kivapi/kivalloc.h"
#include "platform/kivapi/kivfree_util.h"
#include "platform/kivapi/kivcalls.h"
#include "platform/kivapi/kivcalls_menu.h"
#include "platform/kivapi/kivdatatype.h"
#include "platform/kivapi/server/kivembeddedcall.h"
#include "platform/kivapi/server/kivembeddedquery.h"

namespace {

// Null and empty names come out the same, as an empty text. ClientApiSetCharMenu builds on this: a
// new name that is null or empty means no renaming there.
std::string NameOf(const char* name)
{
    return name != nullptr ? KivEmbeddedText(name, KIV_NAME_SIZE) : std::string();
}

// The test is an upper bound, so it needs KIV_CHAR_MENU_DATA_DICTIONARY to stay the highest kind.
// A new kind above it needs the bound raised and a case of its own in CExpander::Expand.
bool IsMenuKind(const KivCharMenuStruct& menu)
{
    return menu.menuType <= KIV_CHAR_MENU_DATA_DICTIONARY;
}

// The time moves forward with each change, even when two fall in one second or the clock was set
// back: from a stored 1000, a change at clock 1000 or 900 gives 1001, and one at 1005 gives 1005.
void StampChange(CKivEmbeddedMenu& menu, const CKivControlStruct* control)
{
    menu.lastChangedUser = KivEmbeddedText(control->user, sizeof control->user);
    menu.changeTime = std::max<uint32_t>(menu.changeTime + 1, static_cast<uint32_t>(std::time(nullptr)));
}

// The parts of a set or create call that came in, laid over what the menu holds; false (with
// the reply's error) for a part that the server refuses.
struct CMenuParts
{
    // A null pointer marks a part that did not come in and leaves the menu's value alone. An empty
    // text did come in and clears the value.
    const uint32_t* refreshCode;
    const KivCharMenuStruct* definition;
    const char* helpText;
    const char* owner;
    const char* changeDiary;
};

// Refuses a definition of a kind the server does not know; else takes the parts into the menu,
// the definition first: when memory runs out copying it, the reply says so and the menu is as it
// was.
bool ApplyParts(const CMenuParts& parts, CKivEmbeddedMenu& menu, CKivEmbeddedReply& reply)
{
    if (parts.definition != nullptr) {
        if (!IsMenuKind(*parts.definition)) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_MENU, "menu kind " + std::to_string(parts.definition->menuType));
            return false;
        }
        if (!menu.definition.Set(*parts.definition)) {
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            return false;
        }
    }
    // The steps from here on have no refusal, so a call that ends in an error has ended above,
    // before these parts were touched.
    if (parts.refreshCode != nullptr) {
        menu.refreshCode = *parts.refreshCode;
    }
    if (parts.helpText != nullptr) {
        menu.helpText = parts.helpText;
    }
    if (parts.owner != nullptr) {
        menu.ownerUser = NameOf(parts.owner);
    }
    if (parts.changeDiary != nullptr) {
        menu.changeDiary = parts.changeDiary;
    }
    return true;
}

// An empty text is a success that leaves out as it was, which is null after the emptying in
// ClientApiGetCharMenu. False therefore means that memory ran out.
bool PutText(const std::string& text, char*& out)
{
    if (text.empty()) {
        return true;
    }
    out = KivApiStrDup(text.c_str());
    return out != nullptr;
}

// ---- expansion ----

// One item of an expanded list: a value, or a submenu with its own items.
struct CItem
{
    std::string label;
    std::string value;
    // Kept apart from the items, because a submenu may turn out empty and must still be answered
    // as a submenu and not as a value.
    bool submenu = false;
    std::vector<CItem> items{};
};

// An empty name, "@" and the control record's own server name, in upper or lower case, all mean
// this server.
bool SameServer(const char* named, std::size_t size, const CKivControlStruct* control)
{
    const std::string name = KivEmbeddedText(named, size);
    const std::string own = KivEmbeddedText(control->server, sizeof control->server);
    const auto lower = [](std::string text) {
        // The character goes in as unsigned because std::tolower is undefined for negative values
        // other than EOF, which a plain char can hold.
        std::transform(text.begin(), text.end(), text.begin(),
            [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    return name.empty() || name == "@" || lower(name) == lower(own);
}

std::string TextOf(const CKivEmbeddedProp& value)
{
    if (KivIsCharValueType(value.dataType)) {
        return value.text;
    }
    switch (value.dataType) {
    case KIV_DATA_TYPE_NULL:
        return "";
    // The stream leaves out trailing zeros that std::to_string would write: 0.5 comes out as 0.5
    // and not as 0.500000.
    case KIV_DATA_TYPE_REAL: {
        std::ostringstream text;
        text << value.real;
        return text.str();
    }
    // These types are read as unsigned, so a stored -1 comes out as 4294967295.
    case KIV_DATA_TYPE_ENUM:
    case KIV_DATA_TYPE_BITMASK:
    case KIV_DATA_TYPE_ULONG:
        return std::to_string(static_cast<uint32_t>(value.number));
    default:
        return std::to_string(value.number);
    }
}

std::string TextOf(const CKivEmbeddedValue& value)
{
    return value.dataType == KIV_DATA_TYPE_CHAR || value.dataType == KIV_DATA_TYPE_DIARY ? value.text
                                                                                         : std::to_string(value.number);
}

// The texts of the numbered parts (0: none), joined by blanks.
template <class Text>
std::string JoinLabels(const uint32_t (&numbers)[KIV_MENU_LABEL_COUNT], Text text)
{
    std::string label;
    // With the numbers 2, 0 and 3, and the texts Paris for 2 and North for 3, the label is "Paris
    // North". The blank depends on what stands before it: an empty first text adds none, an empty
    // one in the middle leaves two in a row.
    for (const uint32_t number : numbers) {
        if (number == 0) {
            continue;
        }
        if (!label.empty()) {
            label += ' ';
        }
        label += text(number);
    }
    return label;
}

// Turns a menu definition of whatever source into a flat or nested list of items. Expand picks the
// reader for the kind, and the readers append to the caller's vector. After a false the reply
// holds the error and the vector may hold items already read, so it has to be dropped. The object
// keeps references to the server and the reply and must not outlive the call.
class CExpander
{
public:
    CExpander(const CKivEmbeddedModel& server, const CKivControlStruct* control, CKivEmbeddedReply& reply)
        : m_server(server), m_control(control), m_reply(reply)
    {
    }

    // The items of the definition; false (with the reply's error) when it cannot be expanded.
    bool Expand(const KivCharMenuStruct& menu, std::vector<CItem>& out, int depth)
    {
        // The caller starts at 1 and List adds 1 per submenu, so KIV_MENU_MAX_DEPTH levels are
        // allowed, the outermost included. List is the one reader that recurses; the bound keeps a
        // deep or circular definition from exhausting the stack.
        if (depth > KIV_MENU_MAX_DEPTH) {
            return Refuse("submenus nested too deep");
        }
        switch (menu.menuType) {
        case KIV_CHAR_MENU_LIST:
            return List(menu.u.menuList, out, depth);
        case KIV_CHAR_MENU_QUERY:
            return Query(menu.u.query, out);
        case KIV_CHAR_MENU_FILE:
            return File(menu.u.file, out);
        case KIV_CHAR_MENU_SQL:
            return Sql(menu.u.sql, out);
        case KIV_CHAR_MENU_DATA_DICTIONARY:
            return DataDictionary(menu.u.dataDict, out);
        default:
            return Refuse("menu kind " + std::to_string(menu.menuType));
        }
    }

private:
    // Returns false so that a reader can report and leave in one statement.
    bool Refuse(const std::string& why)
    {
        m_reply.Error(KIV_EMBEDDED_MSG_CANNOT_EXPAND, why);
        return false;
    }

    bool OwnServer(const char* named, std::size_t size)
    {
        // Refuse runs when the names differ and not otherwise, so a match leaves the reply alone.
        return SameServer(named, size, m_control) || Refuse("server " + KivEmbeddedText(named, size));
    }

    bool List(const KivCharMenuList& list, std::vector<CItem>& out, int depth)
    {
        for (uint32_t i = 0; list.charMenuList != nullptr && i < list.numItems; ++i) {
            const KivCharMenuItemStruct& source = list.charMenuList[i];
            CItem item{KivEmbeddedText(source.label, sizeof source.label), {}};
            if (source.itemType == KIV_MENU_ITEM_VALUE) {
                item.value = source.u.value != nullptr ? source.u.value : "";
            } else if (source.itemType == KIV_MENU_ITEM_MENU) {
                item.submenu = true;
                // A submenu without a definition, or with one of kind KIV_CHAR_MENU_NONE, stays in
                // the list with no items. The same kind at the outermost level is refused by
                // Expand. An error in a submenu ends the whole expansion.
                if (source.u.childMenu != nullptr && source.u.childMenu->menuType != KIV_CHAR_MENU_NONE
                    && !Expand(*source.u.childMenu, item.items, depth + 1)) {
                    return false;
                }
            } else {
                // An item of another type is passed over without an error, so the answer can have
                // fewer items than the definition.
                continue;
            }
            out.push_back(std::move(item));
        }
        return true;
    }

    bool Query(const KivCharMenuQueryStruct& query, std::vector<CItem>& out)
    {
        if (!OwnServer(query.server, sizeof query.server)) {
            return false;
        }
        const std::string formName = KivEmbeddedText(query.form, sizeof query.form);
        const CKivEmbeddedForm* form = std::as_const(m_server).GetForms().Find(formName);
        if (form == nullptr) {
            m_reply.Error(KIV_MSG_NO_SUCH_FORM, formName);
            return false;
        }
        // The fields are checked before the query runs, so a wrong id is reported even when no
        // entry matches. An id of 0 marks an unused label position and is skipped; the value field
        // has no such exception.
        for (const uint32_t id : query.labelFields) {
            if (id != 0 && !KivEmbeddedCheckField(*form, id, m_reply)) {
                return false;
            }
        }
        if (!KivEmbeddedCheckField(*form, query.valueField, m_reply)) {
            return false;
        }
        std::vector<const CKivEmbeddedEntry*> entries;
        uint32_t matches = 0;
        const CKivEmbeddedQuery request{&query.qualifier, nullptr, 0, 0};
        if (!KivEmbeddedRunQuery(*form, request, entries, matches, m_reply)) {
            return false;
        }
        for (const CKivEmbeddedEntry* entry : entries) {
            out.push_back(CItem{JoinLabels(query.labelFields,
                                    [&](uint32_t id) { return TextOf(KivEmbeddedValueOf(*entry, id)); }),
                TextOf(KivEmbeddedValueOf(*entry, query.valueField))});
        }
        return true;
    }

    bool File(const KivCharMenuFileStruct& file, std::vector<CItem>& out)
    {
        const std::string path = file.fileName != nullptr ? file.fileName : "";
        std::ifstream in(path, std::ios::binary);
        if (path.empty() || !in) {
            return Refuse("file " + path);
        }
        // The buffer is one byte larger than the limit so that a file that is too large shows: a
        // file of exactly the limit reads in full and passes, a larger one fills the extra byte
        // and is refused.
        std::string text(KIV_EMBEDDED_MENU_FILE_LIMIT + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer ends the read with the end-of-file and fail bits set,
        // which is the normal case here; bad() alone tells a real read error.
        if (in.bad() || static_cast<std::size_t>(in.gcount()) > KIV_EMBEDDED_MENU_FILE_LIMIT) {
            return Refuse("file " + path);
        }
        // Cuts off the zero bytes that the read did not overwrite, which would otherwise end up in
        // the last line.
        text.resize(static_cast<std::size_t>(in.gcount()));
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // The file is opened as binary, so the carriage return of a Windows line end is still
            // there and has to go before the test for an empty line.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.empty()) {
                continue;
            }
            // The first tab parts label from value: "Open", a tab and "1" give the label Open and
            // the value 1. Further tabs stay in the value, and a line without a tab is both label
            // and value.
            const std::size_t tab = line.find('\t');
            out.push_back(tab == std::string::npos ? CItem{line, line}
                                                   : CItem{line.substr(0, tab), line.substr(tab + 1)});
        }
        return true;
    }

    bool Sql(const KivCharMenuSqlStruct& sql, std::vector<CItem>& out)
    {
        if (!OwnServer(sql.server, sizeof sql.server)) {
            return false;
        }
        CKivEmbeddedSqlRows rows;
        // The command is looked up as it stands; unlike in ClientApiSqlQuery, no prefix is taken
        // off first.
        if (sql.command == nullptr || !m_server.GetSqlAnswer(sql.command, rows)) {
            m_reply.Error(KIV_EMBEDDED_MSG_UNKNOWN_STATEMENT, "The server cannot run this statement");
            return false;
        }
        for (const std::vector<CKivEmbeddedValue>& row : rows) {
            // Columns count from 1, hence the subtraction. For a row of A and 7, column 2 gives 7,
            // while columns 0 and 3 give an empty text and do not read outside the row.
            const auto column = [&](uint32_t number) {
                return number >= 1 && number <= row.size() ? TextOf(row[number - 1]) : std::string();
            };
            out.push_back(CItem{JoinLabels(sql.labelColumns, column), column(sql.valueColumn)});
        }
        return true;
    }

    bool DataDictionary(const KivCharMenuDataDictStruct& dataDict, std::vector<CItem>& out)
    {
        if (!OwnServer(dataDict.server, sizeof dataDict.server)) {
            return false;
        }
        if (dataDict.subKind == KIV_MENU_DD_FORMS) {
            for (const CKivEmbeddedForm& form : m_server.GetForms().All()) {
                out.push_back(CItem{form.name, form.name});
            }
            return true;
        }
        if (dataDict.subKind != KIV_MENU_DD_FIELDS) {
            return Refuse("data-dictionary sub-kind " + std::to_string(dataDict.subKind));
        }
        const std::string formName = KivEmbeddedText(dataDict.u.text, sizeof dataDict.u.text);
        const CKivEmbeddedForm* form = std::as_const(m_server).GetForms().Find(formName);
        if (form == nullptr) {
            m_reply.Error(KIV_MSG_NO_SUCH_FORM, formName);
            return false;
        }
        // The label is the field's name and the value its id, so a choice from this menu yields
        // the id as text.
        for (const CKivEmbeddedField& field : form->fields) {
            out.push_back(CItem{field.name, std::to_string(field.id)});
        }
        return true;
    }

    const CKivEmbeddedModel& m_server;
    const CKivControlStruct* m_control;
    CKivEmbeddedReply& m_reply;
};

// The items as a list record of API blocks; false when memory runs out (what was made stays
// for the record's free routine).
bool PutItems(const std::vector<CItem>& items, KivCharMenuStruct& out)
{
    // No items still make a list, one without entries; the caller's record must be empty
    // beforehand, as its count is not written in that case.
    out.menuType = KIV_CHAR_MENU_LIST;
    if (items.empty()) {
        return true;
    }
    KivCharMenuList& list = out.u.menuList;
    list.charMenuList = KivApiNewArray<KivCharMenuItemStruct>(items.size());
    if (list.charMenuList == nullptr) {
        return false;
    }
    // The count is set before the items are filled, so that after a failure midway the free
    // routine covers the whole array. It needs the items not yet reached to be empty as they were
    // allocated.
    list.numItems = static_cast<uint32_t>(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        KivCharMenuItemStruct& item = list.charMenuList[i];
        KivEmbeddedPutText(items[i].label, item.label, sizeof item.label);
        if (!items[i].submenu) {
            item.itemType = KIV_MENU_ITEM_VALUE;
            if ((item.u.value = KivApiStrDup(items[i].value.c_str())) == nullptr) {
                return false;
            }
            continue;
        }
        item.itemType = KIV_MENU_ITEM_MENU;
        // The child record hangs on its item before it is filled, so whatever the recursion made
        // before a failure can still be reached from the outermost record.
        if ((item.u.childMenu = KivApiNew<KivCharMenuStruct>()) == nullptr || !PutItems(items[i].items, *item.u.childMenu)) {
            return false;
        }
    }
    return true;
}

} // namespace

int32_t ClientApiGetCharMenu(CKivControlStruct* control, const char* name, uint32_t* refreshCode,
    KivCharMenuStruct* menu, char** helpText, uint32_t* timestamp, char* owner, char* lastChangedBy,
    char** changeDiary, void* /*reserved*/, KivStatusList* status)
{
    KivEmptyRecords(refreshCode, menu, helpText, timestamp, changeDiary);
    KivEmbeddedEmptyNames({owner, lastChangedBy});
    const std::string wanted = NameOf(name);
    return KivEmbeddedRunOn("GetCharMenu", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        const CKivEmbeddedMenu* found = server.GetMenus().Find(wanted);
        if (found == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NO_MENU, wanted);
            return;
        }
        // The three parts that need memory come first, and a part that was not asked for counts as
        // done. The plain values follow once nothing can fail any more.
        const bool done = (menu == nullptr || found->definition.Put(*menu))
            && (helpText == nullptr || PutText(found->helpText, *helpText))
            && (changeDiary == nullptr || PutText(found->changeDiary, *changeDiary));
        if (!done) {
            ClientApiFreeCharMenu(menu, false);
            // Both texts are released and set to null, so the caller is left with no pointer to
            // freed memory.
            for (char** text : {helpText, changeDiary}) {
                if (text != nullptr) {
                    KivApiRelease(*text);
                    *text = nullptr;
                }
            }
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
            return;
        }
        if (refreshCode != nullptr) {
            *refreshCode = found->refreshCode;
        }
        if (timestamp != nullptr) {
            *timestamp = found->changeTime;
        }
        if (owner != nullptr) {
            KivEmbeddedPutText(found->ownerUser, owner, KIV_NAME_SIZE);
        }
        if (lastChangedBy != nullptr) {
            KivEmbeddedPutText(found->lastChangedUser, lastChangedBy, KIV_NAME_SIZE);
        }
    });
}

int32_t ClientApiSetCharMenu(CKivControlStruct* control, const char* storedName, const char* newName,
    const uint32_t* refreshCode, const KivCharMenuStruct* menu, const char* helpText, const char* owner,
    const char* changeDiary, KivStatusList* status)
{
    const std::string stored = NameOf(storedName);
    const std::string renamed = NameOf(newName);
    return KivEmbeddedRunOn("SetCharMenu", stored, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        CKivEmbeddedMenu* found = server.GetMenus().Find(stored);
        if (found == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_NO_MENU, stored);
            return;
        }
        // The new name is tested before the parts are applied, so a clash leaves the menu
        // unchanged. Naming the menu as it is already called is no clash and no renaming.
        if (!renamed.empty() && renamed != stored && server.GetMenus().Find(renamed) != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_MENU_EXISTS, renamed);
            return;
        }
        if (!ApplyParts(CMenuParts{refreshCode, menu, helpText, owner, changeDiary}, *found, reply)) {
            return;
        }
        StampChange(*found, control);
        // Renaming comes last: the lookup result is used up to here and is not touched once the
        // menu has moved to its new name.
        if (!renamed.empty() && renamed != stored) {
            server.GetMenus().Rename(stored, renamed);
        }
    });
}

int32_t ClientApiCreateCharMenu(CKivControlStruct* control, const char* name, uint32_t refreshCode,
    const KivCharMenuStruct* menu, const char* helpText, const char* owner, const char* changeDiary,
    KivStatusList* status)
{
    const std::string wanted = NameOf(name);
    return KivEmbeddedRunOn("CreateCharMenu", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (wanted.empty() || menu == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_BAD_MENU, wanted.empty() ? "no name" : "no definition");
            return;
        }
        if (server.GetMenus().Find(wanted) != nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_MENU_EXISTS, wanted);
            return;
        }
        // The menu is completed outside the server's store and put there at the end, so a refused
        // definition or a lack of memory leaves no trace of it.
        CKivEmbeddedMenu made{wanted};
        if (!ApplyParts(CMenuParts{&refreshCode, menu, helpText, owner, changeDiary}, made, reply)) {
            return;
        }
        // A missing and an empty owner are treated alike: the user who makes the call becomes the
        // owner.
        if (made.ownerUser.empty()) {
            made.ownerUser = KivEmbeddedText(control->user, sizeof control->user);
        }
        StampChange(made, control);
        server.GetMenus().Put(std::move(made));
    });
}

int32_t ClientApiDeleteCharMenu(CKivControlStruct* control, const char* name, uint32_t /*deleteOption*/,
    KivStatusList* status)
{
    const std::string wanted = NameOf(name);
    return KivEmbeddedRunOn("DeleteCharMenu", wanted, control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        // Remove itself tells whether there was a menu of this name, so no lookup is needed before
        // it.
        if (!server.GetMenus().Remove(wanted)) {
            reply.Error(KIV_EMBEDDED_MSG_NO_MENU, wanted);
        }
    });
}

int32_t ClientApiExpandCharMenu(CKivControlStruct* control, const KivCharMenuStruct* menu,
    KivCharMenuStruct* expanded, KivStatusList* status)
{
    KivEmptyRecords(expanded);
    return KivEmbeddedRun("ExpandCharMenu", control, status, [&](CKivEmbeddedModel& server, CKivEmbeddedReply& reply) {
        if (menu == nullptr) {
            reply.Error(KIV_EMBEDDED_MSG_CANNOT_EXPAND, "no definition");
            return;
        }
        std::vector<CItem> items;
        // The expansion first builds plain items and turns them into API blocks afterwards, so an
        // error while reading the sources leaves no API memory to free.
        if (!CExpander(server, control, reply).Expand(*menu, items, 1)) {
            return;
        }
        // With no record to fill, the expansion has still run, and its errors have reached the
        // reply.
        if (expanded != nullptr && !PutItems(items, *expanded)) {
            ClientApiFreeCharMenu(expanded, false);
            reply.Error(KIV_MSG_NO_MEMORY, "Out of memory");
        }
    });
}
