#include "platform/win32/winprofile.h"

#include "platform/utf8.h"
#include "platform/win32/w32util.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_lock;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// One line of a file: its text and the line end it had (empty for a last line without one).
struct IniLine {
    std::string text;
    std::string end;

    bool operator==(const IniLine&) const = default;
};

// The file's lines, each with its own line end ("\r\n", "\n" or "\r"), so that a rewrite changes
// only the lines it touches. New lines end in "\r\n", as Windows writes them.
struct IniFile {
    static constexpr std::string_view kEol = "\r\n";

    std::string bom;
    std::vector<IniLine> lines;

    // False when the file exists but cannot be read; a missing file is an empty one.
    bool Load(const std::string& path, bool* exists = nullptr)
    {
        std::string text;
        if (exists)
            *exists = false;
        if (!w32::ReadWholeFile(path, text))
            return errno == ENOENT || errno == ENOTDIR;
        if (exists)
            *exists = true;
        if (text.compare(0, kBom.size(), kBom) == 0) {
            bom = kBom;
            text.erase(0, kBom.size());
        }
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find_first_of("\r\n", pos);
            IniLine line;
            if (end == std::string::npos) {
                line.text = text.substr(pos);
                pos = text.size();
            } else {
                size_t endLength = text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
                line.text = text.substr(pos, end - pos);
                line.end = text.substr(end, endLength);
                pos = end + endLength;
            }
            lines.push_back(std::move(line));
        }
        return true;
    }

    // Puts a new line at index at; a last line without a line end gets one first.
    void Insert(size_t at, std::string text)
    {
        if (at > 0 && lines[at - 1].end.empty())
            lines[at - 1].end = kEol;
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), IniLine{std::move(text), std::string(kEol)});
    }

    bool Save(const std::string& path) const
    {
        std::string text = bom;
        for (const auto& line : lines)
            text += line.text + line.end;
        return w32::WriteFileAtomically(path, text, 0666);
    }

    // The name of a section header line.
    static bool SectionOf(std::string_view line, std::string_view& name)
    {
        line = Trim(line);
        if (line.empty() || line.front() != '[')
            return false;
        size_t close = line.find(']');
        name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return true;
    }

    // The key and value of an entry line; comments, headers and lines without "=" are none.
    static bool EntryOf(std::string_view line, std::string_view& key, std::string_view& value)
    {
        std::string_view name;
        std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';' || SectionOf(line, name))
            return false;
        size_t equals = trimmed.find('=');
        if (equals == std::string_view::npos)
            return false;
        key = Trim(trimmed.substr(0, equals));
        value = Trim(trimmed.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return true;
    }

    // The line range [begin, end) of the body of the first section of that name.
    bool FindSection(std::string_view wanted, size_t& begin, size_t& end) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view name;
            if (!SectionOf(lines[i].text, name) || !w32::EqualNoCase(name, wanted))
                continue;
            begin = i + 1;
            end = begin;
            while (end < lines.size() && !SectionOf(lines[end].text, name))
                ++end;
            return true;
        }
        return false;
    }

    bool FindValue(std::string_view section, std::string_view wanted, std::string& value) const
    {
        size_t begin, end;
        if (!FindSection(section, begin, end))
            return false;
        for (size_t i = begin; i < end; ++i) {
            std::string_view key, text;
            if (EntryOf(lines[i].text, key, text) && w32::EqualNoCase(key, wanted)) {
                value = text;
                return true;
            }
        }
        return false;
    }

    // The names of the sections, or of the keys of one section, each once.
    std::vector<std::string> Names(const char* section) const
    {
        std::vector<std::string> names;
        auto add = [&](std::string_view name) {
            if (std::none_of(names.begin(), names.end(), [&](const auto& known) { return w32::EqualNoCase(known, name); }))
                names.emplace_back(name);
        };
        size_t begin = 0, end = lines.size();
        if (section && !FindSection(section, begin, end))
            return names;
        for (size_t i = begin; i < end; ++i) {
            std::string_view name, value;
            if (!section && SectionOf(lines[i].text, name))
                add(name);
            else if (section && EntryOf(lines[i].text, name, value))
                add(name);
        }
        return names;
    }
};

// A name without a folder is a file in the settings folder, which a write creates when missing;
// no name at all is the Windows profile.
std::string ProfilePath(LPCSTR fileName, bool forWriting = false)
{
    std::string path = w32::PosixPath(fileName ? fileName : "win.ini");
    if (path.find('/') == std::string::npos)
        return (forWriting ? w32::EnsureSettingsFolder() : w32::SettingsFolder()) + "/" + path;
    return path;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A list of texts, each ended by a NUL and the list by a second NUL. A list that does not fit
// with room to spare is cut (without splitting a UTF-8 character), ended by two NULs, and
// counted as size - 2, as Windows counts a list it cut.
DWORD CopyList(const std::vector<std::string>& texts, LPSTR buffer, DWORD size)
{
    std::string list;
    for (const auto& text : texts)
        list += text + '\0';
    if (list.size() + 1 < size) {
        std::copy(list.begin(), list.end(), buffer);
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    size_t n = utf8::BoundaryAtOrBelow(list, size - 2);
    std::copy_n(list.begin(), n, buffer);
    buffer[n] = buffer[n + 1] = '\0';
    return static_cast<DWORD>(size - 2);
}

IniFile LoadForReading(LPCSTR fileName)
{
    IniFile file;
    std::lock_guard lock(g_lock);
    file.Load(ProfilePath(fileName));
    return file;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    IniFile file = LoadForReading(fileName);
    if (!section || !key)
        return CopyList(file.Names(section), buffer, size);
    std::string value;
    if (!file.FindValue(section, key, value)) {
        // Windows drops the blanks that end a default.
        value = defaultValue ? defaultValue : "";
        value.erase(value.find_last_not_of(' ') + 1);
    }
    return static_cast<DWORD>(w32::CopyText(value, buffer, size));
}

DWORD GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    return CopyList(LoadForReading(fileName).Names(nullptr), buffer, size);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    IniFile file = LoadForReading(fileName);
    std::vector<std::string> entries;
    size_t begin, end;
    if (section && file.FindSection(section, begin, end))
        for (size_t i = begin; i < end; ++i) {
            std::string_view key, value;
            if (IniFile::EntryOf(file.lines[i].text, key, value))
                entries.push_back(std::string(key) + "=" + std::string(value));
        }
    return CopyList(entries, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    const IniFile file = LoadForReading(fileName);
    std::string value;
    if (!section || !key) {
        // Windows reads the text as GetPrivateProfileString would, the list of the sections or of
        // the section's keys, and takes the number of its first name: 0 for most names.
        const std::vector<std::string> names = file.Names(section);
        if (names.empty())
            return static_cast<UINT>(defaultValue);
        value = names.front();
    } else if (!file.FindValue(section, key, value)) {
        return static_cast<UINT>(defaultValue);
    }
    // Digits beyond 32 bits wrap, as Windows reads them: "4294967297" is 1.
    size_t pos = 0;
    bool negative = false;
    if (pos < value.size() && (value[pos] == '-' || value[pos] == '+'))
        negative = value[pos++] == '-';
    UINT number = 0;
    for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos)
        number = number * 10u + static_cast<UINT>(value[pos] - '0');
    return negative ? 0u - number : number;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section && !key && !value)
        return TRUE;  // nothing is cached, so there is nothing to flush
    if (!section)
        return w32::Fail(ERROR_FILE_NOT_FOUND);
    std::string_view sectionName = Trim(section);
    std::string_view keyName = key ? Trim(key) : std::string_view();
    if (sectionName.empty() || HasLineBreak(sectionName) || sectionName.find(']') != std::string_view::npos ||
        (key && (keyName.empty() || HasLineBreak(keyName) || keyName.find('=') != std::string_view::npos ||
                 keyName.front() == '[' || keyName.front() == ';')) ||
        (value && HasLineBreak(value)))
        return w32::Fail(ERROR_INVALID_PARAMETER);

    std::lock_guard lock(g_lock);
    std::string path = ProfilePath(fileName, true);
    // Held from the read to the write, so that another process's write in between is not lost.
    w32::FileLock fileLock(path);
    IniFile file;
    bool exists = false;
    if (!file.Load(path, &exists))
        return w32::FailFromErrno();
    auto& lines = file.lines;
    const std::vector<IniLine> before = lines;
    size_t begin = 0, end = 0;
    bool found = file.FindSection(sectionName, begin, end);

    if (!key) {
        // Delete every section of that name with its entries.
        while (found) {
            lines.erase(lines.begin() + static_cast<ptrdiff_t>(begin - 1), lines.begin() + static_cast<ptrdiff_t>(end));
            found = file.FindSection(sectionName, begin, end);
        }
    } else if (!value) {
        if (found)
            for (size_t i = end; i-- > begin;) {
                std::string_view entryKey, entryValue;
                if (IniFile::EntryOf(lines[i].text, entryKey, entryValue) && w32::EqualNoCase(entryKey, keyName))
                    lines.erase(lines.begin() + static_cast<ptrdiff_t>(i));
            }
    } else if (!found) {
        file.Insert(lines.size(), "[" + std::string(sectionName) + "]");
        file.Insert(lines.size(), std::string(keyName) + "=" + value);
    } else {
        bool replaced = false;
        for (size_t i = begin; i < end && !replaced; ++i) {
            std::string_view entryKey, entryValue;
            if (IniFile::EntryOf(lines[i].text, entryKey, entryValue) && w32::EqualNoCase(entryKey, keyName)) {
                lines[i].text = std::string(entryKey) + "=" + value;
                replaced = true;
            }
        }
        if (!replaced) {
            size_t at = end;
            while (at > begin && Trim(lines[at - 1].text).empty())
                --at;
            file.Insert(at, std::string(keyName) + "=" + value);
        }
    }
    // A deletion from a missing file leaves an empty file, as on Windows.
    if ((lines != before || !exists) && !file.Save(path))
        return w32::FailFromErrno();
    return TRUE;
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size)
{
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, "win.ini");
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue)
{
    return GetPrivateProfileIntA(section, key, defaultValue, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileStringA(section, key, value, "win.ini");
}
