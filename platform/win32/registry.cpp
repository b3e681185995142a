#include "platform/win32/winreg.h"

#include "platform/win32/w32util.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>

// A hive file is text:
//   VORLIX REGISTRY 1
//   [Software\Melvane]                 one header per key, "[]" for the hive's own values
//   "name"=sz:"text"                    sz, expand_sz: a quoted text
//   "list"=multi_sz:"a","b"             multi_sz: quoted texts separated by ","
//   "count"=dword:0000002a              dword: eight hex digits
//   "blob"=binary:00ff10                binary, hex(N) for any other type N: hex bytes
//   END
// Quoted texts escape '"', '\' and control bytes; key names escape '%' and control bytes as %XX.
// A text value whose bytes are not one text and its NUL (a list: texts, each with its NUL, and a
// last NUL) is written as hex(N), so that it reads back exactly as it was stored.
// A file without its END line was cut short and is refused as corrupt.

namespace {

constexpr const char* kHeader = "VORLIX REGISTRY 1";
constexpr const char* kTrailer = "END";
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxDepth = 512;

enum class Hive { ClassesRoot, CurrentUser, LocalMachine };

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;  // the bytes as a query returns them (texts with their NULs)
};

struct Key {
    std::string name;
    std::vector<Value> values;                  // in creation order
    std::vector<std::unique_ptr<Key>> subkeys;  // sorted by name without regard to case

    Key* FindSubkey(std::string_view wanted)
    {
        for (auto& sub : subkeys)
            if (w32::EqualNoCase(sub->name, wanted))
                return sub.get();
        return nullptr;
    }

    Key* AddSubkey(const std::string& subName)
    {
        auto key = std::make_unique<Key>();
        key->name = subName;
        std::string folded = w32::LowerCase(subName);
        auto at = std::find_if(subkeys.begin(), subkeys.end(),
                               [&](const auto& sub) { return w32::LowerCase(sub->name) > folded; });
        return subkeys.insert(at, std::move(key))->get();
    }

    Value* FindValue(std::string_view wanted)
    {
        for (auto& value : values)
            if (w32::EqualNoCase(value.name, wanted))
                return &value;
        return nullptr;
    }
};

using Path = std::vector<std::string>;

struct OpenKey {
    Hive hive;
    Path path;
    REGSAM access;
};

std::mutex g_lock;
std::map<uintptr_t, OpenKey> g_handles;
uintptr_t g_nextHandle = 0x100;

const char* HiveFile(Hive hive)
{
    switch (hive) {
    case Hive::ClassesRoot: return "classes.reg";
    case Hive::CurrentUser: return "user.reg";
    case Hive::LocalMachine: return "machine.reg";
    }
    return "";
}

// ---- text form -------------------------------------------------------------------------------

const char kHex[] = "0123456789abcdef";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

bool ReadQuoted(std::string_view line, size_t& pos, std::string& text)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    text.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case '"': text += '"'; break;
        case '\\': text += '\\'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'x': {
            if (pos + 2 >= line.size())
                return false;
            int high = HexDigit(line[pos + 1]), low = HexDigit(line[pos + 2]);
            if (high < 0 || low < 0)
                return false;
            text += static_cast<char>(high * 16 + low);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    return false;
}

std::string EscapeKeyName(std::string_view name)
{
    std::string out;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool UnescapeKeyName(std::string_view text, std::string& name)
{
    name.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return false;
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // No call can name a key whose name holds a NUL byte.
    return !name.empty() && name.size() <= kMaxKeyName && name.find('\0') == std::string::npos;
}

std::string HexBytes(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

bool ReadHexBytes(std::string_view text, std::string& bytes)
{
    if (text.size() % 2)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

// Values keep the bytes they were given. A text that is one text with its NUL is written in the
// file as sz (or expand_sz), a list of texts each with its NUL and one more NUL at the end as
// multi_sz; any other bytes of a text type are written as hex(N), so that they read back as given.
std::string SzData(std::string_view text)
{
    return std::string(text) + '\0';
}

std::vector<std::string> SplitMulti(std::string_view data)
{
    std::vector<std::string> texts;
    size_t pos = 0;
    while (pos < data.size()) {
        size_t end = data.find('\0', pos);
        if (end == std::string_view::npos)
            end = data.size();
        if (end == pos)
            break;
        texts.emplace_back(data.substr(pos, end - pos));
        pos = end + 1;
    }
    return texts;
}

std::string MultiData(const std::vector<std::string>& texts)
{
    std::string data;
    for (const auto& text : texts)
        data += text + '\0';
    return data + '\0';
}

bool IsOneText(std::string_view data)
{
    return !data.empty() && data.find('\0') == data.size() - 1;
}

bool IsTextList(std::string_view data)
{
    return MultiData(SplitMulti(data)) == data;
}

void AppendValue(std::string& out, const Value& value)
{
    AppendQuoted(out, value.name);
    out += '=';
    const bool text = (value.type == REG_SZ || value.type == REG_EXPAND_SZ) && IsOneText(value.data);
    const bool list = value.type == REG_MULTI_SZ && IsTextList(value.data);
    switch (text || list ? value.type : REG_NONE) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        out += value.type == REG_SZ ? "sz:" : "expand_sz:";
        AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
        break;
    case REG_MULTI_SZ: {
        out += "multi_sz:";
        bool first = true;
        for (const auto& text : SplitMulti(value.data)) {
            if (!first)
                out += ',';
            first = false;
            AppendQuoted(out, text);
        }
        break;
    }
    default:
        if (value.type == REG_DWORD && value.data.size() == 4) {
            DWORD number;
            std::memcpy(&number, value.data.data(), 4);
            char digits[9];
            std::snprintf(digits, sizeof digits, "%08x", number);
            out += "dword:";
            out += digits;
        } else if (value.type == REG_BINARY) {
            out += "binary:" + HexBytes(value.data);
        } else {
            out += "hex(" + std::to_string(value.type) + "):" + HexBytes(value.data);
        }
    }
    out += '\n';
}

void AppendKey(std::string& out, const Key& key, const std::string& path)
{
    if (!path.empty() || !key.values.empty())
        out += "[" + path + "]\n";
    for (const auto& value : key.values)
        AppendValue(out, value);
    for (const auto& sub : key.subkeys)
        AppendKey(out, *sub, path.empty() ? EscapeKeyName(sub->name) : path + "\\" + EscapeKeyName(sub->name));
}

bool ParseValue(std::string_view line, Value& value)
{
    size_t pos = 0;
    if (!ReadQuoted(line, pos, value.name) || value.name.size() > kMaxValueName || pos >= line.size() ||
        line[pos] != '=' || value.name.find('\0') != std::string::npos)
        return false;
    std::string_view rest = line.substr(pos + 1);
    size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return false;
    std::string_view kind = rest.substr(0, colon), payload = rest.substr(colon + 1);
    if (kind == "sz" || kind == "expand_sz") {
        std::string text;
        size_t at = 0;
        if (!ReadQuoted(payload, at, text) || at != payload.size() || text.find('\0') != std::string::npos)
            return false;
        value.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
        value.data = SzData(text);
        return true;
    }
    if (kind == "multi_sz") {
        std::vector<std::string> texts;
        size_t at = 0;
        while (at < payload.size()) {
            if (!texts.empty() && payload[at++] != ',')
                return false;
            std::string text;
            if (!ReadQuoted(payload, at, text) || text.empty() || text.find('\0') != std::string::npos)
                return false;
            texts.push_back(std::move(text));
        }
        value.type = REG_MULTI_SZ;
        value.data = MultiData(texts);
        return true;
    }
    if (kind == "dword") {
        std::string bytes;
        if (payload.size() != 8 || !ReadHexBytes(payload, bytes))
            return false;
        DWORD number = static_cast<DWORD>(std::stoul(std::string(payload), nullptr, 16));
        value.type = REG_DWORD;
        value.data.assign(reinterpret_cast<const char*>(&number), 4);
        return true;
    }
    if (kind == "binary") {
        value.type = REG_BINARY;
        return ReadHexBytes(payload, value.data);
    }
    if (kind.size() > 5 && kind.substr(0, 4) == "hex(" && kind.back() == ')') {
        std::string_view digits = kind.substr(4, kind.size() - 5);
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        unsigned long long type = std::stoull(std::string(digits));
        if (type > 0xFFFFFFFFull)
            return false;
        value.type = static_cast<DWORD>(type);
        std::string bytes;
        if (!ReadHexBytes(payload, bytes))
            return false;
        value.data = std::move(bytes);
        return true;
    }
    return false;
}

bool ParseHive(const std::string& text, Key& root)
{
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            return false;  // every line, the END line included, ends in a line feed
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.front() != kHeader || lines.back() != kTrailer)
        return false;
    Key* current = &root;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!line.empty() && line.front() == '[') {
            if (line.back() != ']')
                return false;
            std::string_view path = line.substr(1, line.size() - 2);
            current = &root;
            size_t depth = 0;
            while (!path.empty()) {
                size_t cut = path.find('\\');
                std::string name;
                if (!UnescapeKeyName(path.substr(0, cut), name) || ++depth > kMaxDepth)
                    return false;
                Key* next = current->FindSubkey(name);
                current = next ? next : current->AddSubkey(name);
                path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
            }
            continue;
        }
        Value value;
        if (!ParseValue(line, value) || current->FindValue(value.name))
            return false;
        current->values.push_back(std::move(value));
    }
    return true;
}

// ---- hives and handles ----------------------------------------------------------------------

// The parsed hives, each with the text and stamp of the file it was read from: an operation
// parses a hive again only when its file changed (or when a write in place could have gone
// unseen), so that a loop over a key's values or subkeys reads the file once.
struct CachedHive {
    bool valid = false;
    std::string path;
    bool exists = false;
    w32::FileStamp stamp;
    timespec readAt{};
    std::string text;
    Key root;
};

CachedHive g_hives[3];

std::string HivePath(Hive hive)
{
    return w32::SettingsFolder() + "/" + HiveFile(hive);
}

timespec Now()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// The hive as its file holds it now.
LONG LoadHive(Hive hive, Key*& root)
{
    CachedHive& cached = g_hives[static_cast<int>(hive)];
    const std::string path = HivePath(hive);
    root = &cached.root;
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return static_cast<LONG>(w32::ErrorFromErrno(errno));
        if (!cached.valid || cached.path != path || cached.exists) {
            cached = CachedHive{};
            cached.valid = true;
            cached.path = path;
        }
        return ERROR_SUCCESS;
    }
    const w32::FileStamp now{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    const bool same = cached.valid && cached.path == path && cached.exists;
    if (same && cached.stamp == now && !now.MayChangeUnseen(cached.readAt))
        return ERROR_SUCCESS;
    std::string text;
    w32::FileStamp stamp;
    const timespec readAt = Now();
    if (!w32::ReadWholeFile(path, text, &stamp))
        return errno == ENOENT ? ERROR_SUCCESS : static_cast<LONG>(w32::ErrorFromErrno(errno));
    if (!same || text != cached.text) {
        Key parsed;
        if (!ParseHive(text, parsed)) {
            cached.valid = false;
            return ERROR_BADDB;
        }
        cached.root = std::move(parsed);
        cached.text = std::move(text);
    }
    cached.valid = true;
    cached.path = path;
    cached.exists = true;
    cached.stamp = stamp;
    cached.readAt = readAt;
    return ERROR_SUCCESS;
}

LONG SaveHive(Hive hive, const Key& root)
{
    CachedHive& cached = g_hives[static_cast<int>(hive)];
    std::string text = std::string(kHeader) + "\n";
    AppendKey(text, root, "");
    text += std::string(kTrailer) + "\n";
    std::string folder = w32::EnsureSettingsFolder();
    w32::FileStamp stamp;
    const timespec writtenAt = Now();
    if (folder.empty() || !w32::WriteFileAtomically(folder + "/" + HiveFile(hive), text, 0600, &stamp)) {
        cached.valid = false;  // the parsed hive holds a change that its file does not
        return static_cast<LONG>(w32::ErrorFromErrno(errno ? errno : EACCES));
    }
    cached.exists = true;
    cached.stamp = stamp;
    cached.readAt = writtenAt;
    cached.text = std::move(text);
    return ERROR_SUCCESS;
}

bool SplitSubkey(LPCSTR subKey, Path& path)
{
    std::string_view rest = subKey ? subKey : "";
    while (!rest.empty()) {
        size_t cut = rest.find('\\');
        std::string_view part = rest.substr(0, cut);
        if (part.size() > kMaxKeyName)
            return false;
        if (!part.empty())
            path.emplace_back(part);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    return path.size() <= kMaxDepth;
}

bool IsRoot(HKEY key)
{
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// The keys a subkey names below key. A name that starts with a backslash is a bad path below a
// real key; the classes root, a merged view on Windows, takes it as relative.
LONG ParseSubkey(HKEY key, LPCSTR subKey, Path& path)
{
    if (subKey && subKey[0] == '\\' && key != HKEY_CLASSES_ROOT)
        return ERROR_BAD_PATHNAME;
    return SplitSubkey(subKey, path) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// The hive, path and access rights of a key handle (with the lock held).
LONG ResolveHandle(HKEY key, OpenKey& open)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE) {
        open.hive = key == HKEY_CLASSES_ROOT    ? Hive::ClassesRoot
                    : key == HKEY_CURRENT_USER ? Hive::CurrentUser
                                               : Hive::LocalMachine;
        open.path.clear();
        open.access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    auto found = g_handles.find(reinterpret_cast<uintptr_t>(key));
    if (found == g_handles.end())
        return ERROR_INVALID_HANDLE;
    open = found->second;
    return ERROR_SUCCESS;
}

Key* Walk(Key& root, const Path& path, size_t count)
{
    Key* key = &root;
    for (size_t i = 0; key && i < count; ++i)
        key = key->FindSubkey(path[i]);
    return key;
}

// One registry operation: resolves the handle, loads the hive and finds the handle's own key. An
// operation that may write holds the hive's lock file from before it reads the hive until it has
// written it, so that a write of another process in between cannot be lost.
enum class Access { Read, Write };

struct Operation {
    OpenKey open;
    Key* root = nullptr;
    Key* key = nullptr;
    std::optional<w32::FileLock> hiveLock;

    LONG Begin(HKEY handle, REGSAM needed, Access access = Access::Read)
    {
        if (LONG error = ResolveHandle(handle, open))
            return error;
        if ((open.access & needed) != needed)
            return ERROR_ACCESS_DENIED;
        if (access == Access::Write && !w32::EnsureSettingsFolder().empty())
            hiveLock.emplace(HivePath(open.hive));
        if (LONG error = LoadHive(open.hive, root))
            return error;
        key = Walk(*root, open.path, open.path.size());
        return key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    }

    LONG Save() { return SaveHive(open.hive, *root); }
};

HKEY AddHandle(const OpenKey& open)
{
    uintptr_t id = g_nextHandle;
    g_nextHandle += 4;
    g_handles[id] = open;
    return reinterpret_cast<HKEY>(id);
}

bool IsTextType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Copies a value's bytes into a caller's buffer of room bytes with the size protocol of the query
// calls. A text that was stored without its terminator gets one where the buffer has room for it,
// which the size does not count, as on Windows.
LONG CopyOut(const Value& value, LPBYTE data, LPDWORD dataSize, DWORD room)
{
    const std::string& bytes = value.data;
    if (data && !dataSize)
        return ERROR_INVALID_PARAMETER;
    if (!dataSize)
        return ERROR_SUCCESS;
    *dataSize = static_cast<DWORD>(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < bytes.size())
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    if (IsTextType(value.type) && !bytes.empty() && bytes.back() != '\0' && room > bytes.size())
        data[bytes.size()] = '\0';
    return ERROR_SUCCESS;
}

// Copies a name with the size protocol of the enumeration calls (sizes in characters).
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size)
{
    if (!buffer || !size)
        return ERROR_INVALID_PARAMETER;
    if (*size <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!key)
        return ERROR_INVALID_HANDLE;  // the caller's result stays as it was
    if (IsRoot(key) && (!subKey || !*subKey)) {
        *result = key;
        return ERROR_SUCCESS;
    }
    *result = nullptr;
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, 0))
        return error;
    Path sub;
    if (LONG error = ParseSubkey(key, subKey, sub))
        return error;
    if (!Walk(*op.key, sub, sub.size()))
        return ERROR_FILE_NOT_FOUND;
    OpenKey opened{op.open.hive, op.open.path, access};
    opened.path.insert(opened.path.end(), sub.begin(), sub.end());
    *result = AddHandle(opened);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    // No subkey answers the key itself, unchecked, as Windows does.
    if (!subKey || !*subKey) {
        *result = key;
        return ERROR_SUCCESS;
    }
    return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, const SECURITY_ATTRIBUTES*,
                     PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!key)
        return ERROR_INVALID_HANDLE;
    *result = nullptr;
    std::lock_guard lock(g_lock);
    Operation op;
    // Making a subkey needs no right on the parent's handle: a handle opened only for
    // notification may create one.
    if (LONG error = op.Begin(key, 0, Access::Write))
        return error;
    Path sub;
    if (LONG error = ParseSubkey(key, subKey, sub))
        return error;
    if (op.open.path.size() + sub.size() > kMaxDepth)
        return ERROR_INVALID_PARAMETER;
    // The hive changes only when the whole path can be made.
    Key* current = op.key;
    size_t existing = 0;
    for (Key* next; existing < sub.size() && (next = current->FindSubkey(sub[existing])); ++existing)
        current = next;
    const bool created = existing < sub.size();
    for (size_t i = existing; i < sub.size(); ++i)
        current = current->AddSubkey(sub[i]);
    if (created)
        if (LONG error = op.Save())
            return error;
    OpenKey opened{op.open.hive, op.open.path, access};
    opened.path.insert(opened.path.end(), sub.begin(), sub.end());
    *result = AddHandle(opened);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY key)
{
    if (IsRoot(key))
        return ERROR_SUCCESS;
    std::lock_guard lock(g_lock);
    return g_handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_QUERY_VALUE))
        return error;
    const Value* value = op.key->FindValue(name ? name : "");
    if (!value) {
        // Only a call without a buffer is told a size; the caller's room is left as it was.
        if (dataSize && !data)
            *dataSize = 0;
        return ERROR_FILE_NOT_FOUND;
    }
    // The room is read before the type is written: both may point at one variable.
    const DWORD room = dataSize ? *dataSize : 0;
    if (type)
        *type = value->type;
    return CopyOut(*value, data, dataSize, room);
}

LONG RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize)
{
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_QUERY_VALUE))
        return error;
    Path sub;
    if (LONG error = ParseSubkey(key, subKey, sub))
        return error;
    Key* target = Walk(*op.key, sub, sub.size());
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    std::string text = SzData("");
    if (const Value* value = target->FindValue("")) {
        if (value->type != REG_SZ && value->type != REG_EXPAND_SZ)
            return ERROR_INVALID_DATA;
        text = value->data;
        if (text.empty() || text.back() != '\0')
            text += '\0';
    }
    DWORD size = dataSize ? static_cast<DWORD>(*dataSize) : 0;
    LONG error = CopyOut(Value{"", REG_SZ, text}, reinterpret_cast<LPBYTE>(data), dataSize ? &size : nullptr, size);
    if (dataSize)
        *dataSize = static_cast<LONG>(size);
    return error;
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize)
        return ERROR_INVALID_PARAMETER;
    std::string valueName = name ? name : "";
    if (valueName.size() > kMaxValueName)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_SET_VALUE, Access::Write))
        return error;
    // A text whose size leaves out the terminator that follows it is stored with it, as Windows
    // stores it (it reads the byte after the size given).
    if (IsTextType(type) && dataSize > 0 && data[dataSize - 1] != 0 && data[dataSize] == 0)
        ++dataSize;
    std::string bytes(reinterpret_cast<const char*>(data), data ? dataSize : 0);
    if (Value* existing = op.key->FindValue(valueName)) {
        existing->type = type;
        existing->data = std::move(bytes);
    } else {
        op.key->values.push_back(Value{valueName, type, std::move(bytes)});
    }
    return op.Save();
}

LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD)
{
    if (type != REG_SZ || !data)
        return ERROR_INVALID_PARAMETER;
    HKEY target = key;
    if (subKey && *subKey)
        if (LONG error = RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                         &target, nullptr))
            return error;
    LONG error = RegSetValueExA(target, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                                static_cast<DWORD>(std::strlen(data) + 1));
    if (target != key)
        RegCloseKey(target);
    return error;
}

LONG RegDeleteValueA(HKEY key, LPCSTR name)
{
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_SET_VALUE, Access::Write))
        return error;
    auto& values = op.key->values;
    auto found = std::find_if(values.begin(), values.end(),
                              [&](const Value& value) { return w32::EqualNoCase(value.name, name ? name : ""); });
    if (found == values.end())
        return ERROR_FILE_NOT_FOUND;
    values.erase(found);
    return op.Save();
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, 0, Access::Write))
        return error;
    Path sub;
    if (LONG error = ParseSubkey(key, subKey, sub))
        return error;
    // An empty subkey names the handle's own key, which a root is not.
    Path full = op.open.path;
    full.insert(full.end(), sub.begin(), sub.end());
    if (full.empty())
        return ERROR_ACCESS_DENIED;
    Key* parent = Walk(*op.root, full, full.size() - 1);
    Key* target = parent ? parent->FindSubkey(full.back()) : nullptr;
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    if (!target->subkeys.empty())
        return ERROR_ACCESS_DENIED;
    std::erase_if(parent->subkeys, [&](const auto& entry) { return entry.get() == target; });
    return op.Save();
}

LONG RegDeleteTreeA(HKEY key, LPCSTR subKey)
{
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, 0, Access::Write))
        return error;
    Path sub;
    if (LONG error = ParseSubkey(key, subKey, sub))
        return error;
    if (sub.empty()) {
        // No subkey: the key stays, without its values and subkeys.
        if (op.key->values.empty() && op.key->subkeys.empty())
            return ERROR_SUCCESS;
        op.key->values.clear();
        op.key->subkeys.clear();
        return op.Save();
    }
    Key* parent = Walk(*op.key, sub, sub.size() - 1);
    Key* target = parent ? parent->FindSubkey(sub.back()) : nullptr;
    if (!target)
        return ERROR_FILE_NOT_FOUND;
    std::erase_if(parent->subkeys, [&](const auto& entry) { return entry.get() == target; });
    return op.Save();
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWriteTime)
{
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_ENUMERATE_SUB_KEYS))
        return error;
    if (index >= op.key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    if (LONG error = CopyName(op.key->subkeys[index]->name, name, nameSize))
        return error;
    if (keyClass && classSize && *classSize > 0) {
        keyClass[0] = '\0';
        *classSize = 0;
    }
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize)
{
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_QUERY_VALUE))
        return error;
    if (index >= op.key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& value = op.key->values[index];
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    // The type and the data's size are reported whatever does not fit; data that does not fit
    // leaves the name alone, and a name that does not fit still gets the data.
    const DWORD room = dataSize ? *dataSize : 0;
    if (type)
        *type = value.type;
    if (LONG error = CopyOut(value, data, dataSize, room))
        return error;
    return CopyName(value.name, name, nameSize);
}

LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                      LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    if (keyClass && !classSize)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(g_lock);
    Operation op;
    if (LONG error = op.Begin(key, KEY_QUERY_VALUE))
        return error;
    const Key& found = *op.key;
    auto assign = [](LPDWORD out, size_t number) {
        if (out)
            *out = static_cast<DWORD>(number);
    };
    size_t longestSubkey = 0, longestName = 0, longestData = 0;
    for (const auto& sub : found.subkeys)
        longestSubkey = std::max(longestSubkey, sub->name.size());
    for (const auto& value : found.values) {
        longestName = std::max(longestName, value.name.size());
        longestData = std::max(longestData, value.data.size());
    }
    // Keys have no class here.
    if (keyClass && *classSize > 0)
        keyClass[0] = '\0';
    assign(classSize, 0);
    assign(subKeys, found.subkeys.size());
    assign(maxSubKeyLength, longestSubkey);
    assign(maxClassLength, 0);
    assign(values, found.values.size());
    assign(maxValueNameLength, longestName);
    assign(maxValueLength, longestData);
    assign(securityDescriptorSize, 0);
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}
