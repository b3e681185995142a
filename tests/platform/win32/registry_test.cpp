/*
 * Exercises the registry calls and the text files that hold each root: user.reg, classes.reg and,
 * for the machine root, machine.reg. Some tests go through handles alone, while others copy,
 * damage or hand-write a hive file and check what the next call makes of it. A hive starts with a
 * header line and closes with END, which is how a file cut short is told from a whole one. The
 * last tests cover a concurrent reader, a second writing process and a file changed behind an open
 * handle.
 */
#include "platform/win32/winreg.h"

#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/threadedsuite.h"

#include <atomic>
#include <thread>
#include <vector>

namespace registry_test {

class RegistryTest : public SettingsTest {
protected:
    // Opens the key or creates it with its parents. A failure is reported but does not stop the
    // test, as a fatal check cannot be used in a function that returns a value; the caller then
    // gets a null handle. Otherwise the caller closes it.
    HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS) << path;
        return key;
    }

    // The size counts the closing NUL, as REG_SZ data includes it: "value" is stored as 6 bytes.
    static LONG SetText(HKEY key, const char* name, const std::string& text)
    {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }

    // For texts of up to 255 bytes. The buffer starts zeroed, so data stored without a NUL still
    // ends properly.
    static std::string QueryText(HKEY key, const char* name)
    {
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS)
            << name;
        return buffer;
    }
};

// One value as raw bytes, with any NULs that belong to the data.
struct StoredValue {
    const char* name;
    DWORD type;
    std::string bytes;
};

// Takes the length from the array type, so NULs inside the literal survive. "first\0second
// \"2\"\0" ends in two NULs, the written one and the literal's own, which is how a REG_MULTI_SZ
// list ends.
template <size_t N>
std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N);  // the literal's own NUL included
}

VORLIX_THREADED_SUITE(RegistryTest);

TEST_F(RegistryTest, EveryValueTypeSurvivesAReloadFromAnotherCopyOfTheFiles)
{
    // The data covers what a text file has to escape: quotes, backslashes, a line end, a control
    // byte and bytes above 127. The last row puts '=', a quote and a backslash into the name and
    // gives its type as a plain number.
    const std::vector<StoredValue> values = {
        {"Text", REG_SZ, Bytes("plain \"quoted\" C:\\dir\\file\n\ttab \x01 caf\xC3\xA9")},
        {"", REG_SZ, Bytes("default value")},
        {"Expand", REG_EXPAND_SZ, Bytes("%HOME%/kiv")},
        {"Multi", REG_MULTI_SZ, Bytes("first\0second \"2\"\0")},
        {"EmptyMulti", REG_MULTI_SZ, std::string("\0", 1)},
        {"Number", REG_DWORD, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"Blob", REG_BINARY, std::string("\x00\x01\xFE\xFF\x00", 5)},
        {"EmptyBlob", REG_BINARY, std::string()},
        {"name with = and \" and \\", 11, std::string("12345678", 8)},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users\\alice");
    for (const auto& value : values)
        ASSERT_EQ(RegSetValueExA(key, value.name, 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                                 static_cast<DWORD>(value.bytes.size())),
                  ERROR_SUCCESS)
            << value.name;
    RegCloseKey(key);
    // A key without values or subkeys has to reach the file too.
    Create(HKEY_CURRENT_USER, "Software\\Empty Key");

    // Only the files carry the data over.
    std::filesystem::copy(settings_, root_ / "copy");
    UseSettings(root_ / "copy");
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users\\alice", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    for (const auto& value : values) {
        // The size is both input and output, so it is set again for each value: capacity before
        // the call, stored length after it.
        DWORD type = 0, size = 64;
        BYTE data[64];
        ASSERT_EQ(RegQueryValueExA(key, value.name, nullptr, &type, data, &size), ERROR_SUCCESS) << value.name;
        EXPECT_EQ(type, value.type) << value.name;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), value.bytes) << value.name;
    }
    RegCloseKey(key);
    HKEY empty;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Empty Key", 0, KEY_READ, &empty), ERROR_SUCCESS);
    RegCloseKey(empty);
}

TEST_F(RegistryTest, KeyAndValueNamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users");
    ASSERT_EQ(SetText(key, "KIVPATH1", "/home/a"), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY other;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\melvane\\KIVUSER\\users", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &other, &disposition),
              ERROR_SUCCESS);
    // The path differs from the first one in case alone, so the call has to open the existing key
    // instead of adding a second.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(QueryText(other, "Kivpath1"), "/home/a");
    // Replaces the data under the old name; the enumeration below still shows the first spelling,
    // and index 1 is past the end because no second value appeared.
    ASSERT_EQ(SetText(other, "kivpath1", "/home/b"), ERROR_SUCCESS);

    char name[32];
    DWORD nameSize = sizeof name;
    ASSERT_EQ(RegEnumValueA(other, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "KIVPATH1");
    // The call before stored the name's length here, so the capacity has to be set again.
    nameSize = sizeof name;
    EXPECT_EQ(RegEnumValueA(other, 1, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(QueryText(other, "KIVPATH1"), "/home/b");
    RegCloseKey(other);

    nameSize = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(HKEY_CURRENT_USER, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Software");
}

TEST_F(RegistryTest, QueriesReportTheSizeTheyNeed)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software");
    ASSERT_EQ(SetText(key, "Name", "value"), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // A null data pointer asks for type and size alone: 5 characters and the NUL make 6.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    BYTE small[3];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    // When the buffer is too small, the size still reports the 6 bytes needed, so a caller can
    // allocate and ask again.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysAreDeletedOnlyWithoutSubkeysAndTheirHandlesThenFail)
{
    HKEY child = Create(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users\\alice");
    ASSERT_EQ(SetText(child, "LastPassword", "x"), ERROR_SUCCESS);
    HKEY users;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users", 0, KEY_ALL_ACCESS, &users),
              ERROR_SUCCESS);

    // Refused while the subkey alice exists.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(users, "ALICE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(users, "alice"), ERROR_FILE_NOT_FOUND);
    // The open handle outlives its key. The write reports the deletion and does not bring the key
    // back.
    EXPECT_EQ(SetText(child, "LastPassword", "y"), ERROR_KEY_DELETED);
    HKEY reopened;
    EXPECT_EQ(RegOpenKeyExA(users, "alice", 0, KEY_READ, &reopened), ERROR_FILE_NOT_FOUND);

    // A handle to a deleted key still has to be closed, and that works exactly once.
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(users), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EnumerationListsSubkeysByNameAndValuesInCreationOrder)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\List");
    // Created out of order, so the sorted list below cannot come from creation order. The values
    // in the next loop are unsorted for the opposite reason.
    for (const char* sub : {"beta", "Alpha", "gamma"})
        RegCloseKey(Create(key, sub));
    for (const char* value : {"z", "a", "m"})
        ASSERT_EQ(SetText(key, value, value), ERROR_SUCCESS);

    std::vector<std::string> subkeys, values;
    char name[16];
    DWORD size = sizeof name;
    for (DWORD i = 0; RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
        subkeys.push_back(name);
        // Without this the next call would see the length of the last name as its capacity, and a
        // longer name would end the loop early.
        size = sizeof name;
    }
    size = sizeof name;
    for (DWORD i = 0; RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; ++i) {
        values.push_back(name);
        size = sizeof name;
    }
    EXPECT_EQ(subkeys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));

    // "Alpha" needs 6 bytes with its NUL.
    size = 3;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AKeyOpenedForReadingCannotBeChanged)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Melvane\\Kiv System User\\alice"));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Melvane\\Kiv System User\\alice", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // The rights come from how the handle was opened, not from who created the key.
    EXPECT_EQ(SetText(key, "HomeDir", "/home/alice"), ERROR_ACCESS_DENIED);
    // HomeDir does not exist, so this result shows that access is checked before the value is
    // looked up.
    EXPECT_EQ(RegDeleteValueA(key, "HomeDir"), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TheThreeRootsAreSeparateHivesWithTheirOwnFiles)
{
    HKEY user = Create(HKEY_CURRENT_USER, "Software\\Shared");
    ASSERT_EQ(SetText(user, "Where", "user"), ERROR_SUCCESS);
    RegCloseKey(user);
    HKEY other;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Shared", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Software\\Shared", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
    // Creating a key without any value is enough to write the hive's file.
    HKEY classes = Create(HKEY_CLASSES_ROOT, ".htm");
    RegCloseKey(classes);
    EXPECT_TRUE(std::filesystem::exists(settings_ / "user.reg"));
    EXPECT_TRUE(std::filesystem::exists(settings_ / "classes.reg"));
    // Trying to open a key in the machine root found nothing and left no file behind.
    EXPECT_FALSE(std::filesystem::exists(settings_ / "machine.reg"));
}

TEST_F(RegistryTest, TheDefaultValueOfASubkeyReadsAsText)
{
    HKEY htm = Create(HKEY_CLASSES_ROOT, ".htm");
    // A null name means the key's default value.
    ASSERT_EQ(SetText(htm, nullptr, "htmlfile"), ERROR_SUCCESS);
    RegCloseKey(htm);
    RegCloseKey(Create(HKEY_CLASSES_ROOT, "htmlfile\\shell"));

    char text[32];
    LONG size = sizeof text;
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "htmlfile");
    // The size includes the NUL: 8 + 1.
    EXPECT_EQ(size, 9);
    size = sizeof text;
    // The key exists through its subkey but has no default value, which reads as an empty text and
    // not as an error. A key that does not exist fails, as the last query shows.
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "htmlfile", text, &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "");
    size = sizeof text;
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "nofile", text, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, AHiveCutShortIsRefusedAndNotOverwritten)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software");
    ASSERT_EQ(SetText(key, "Name", "value"), ERROR_SUCCESS);
    std::string text = ReadText(settings_ / "user.reg");
    ASSERT_EQ(text.substr(text.size() - 4), "END\n");
    // Drops the 4 bytes of "END\n"; every line before it is still well formed.
    std::string cut = text.substr(0, text.size() - 4);
    WriteText(settings_ / "user.reg", cut);

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
    // A write has to read the hive first. If it took the cut file for a whole one, it would save
    // the shortened content and lose the rest for good.
    EXPECT_EQ(SetText(key, "Other", "value"), ERROR_BADDB);
    EXPECT_EQ(ReadText(settings_ / "user.reg"), cut);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MalformedHivesAreRefusedWhole)
{
    struct Row {
        const char* what;
        std::string body;  // the lines between the header and END
    };
    // "k" followed by 512 times "\k" makes a path of 513 keys, one more than the limit.
    const std::string deep = [] {
        std::string path = "[k";
        for (int i = 0; i < 512; ++i)
            path += "\\k";
        return path + "]\n";
    }();
    // Each body breaks one rule of the format. For example 4294967296 is 2^32, one more than a
    // DWORD holds, and "n" and "N" are the same name because names compare without case.
    const std::vector<Row> rows = {
        {"unclosed header", "[Software\n"},
        {"cut escape in a key name", "[Soft%4]\n"},
        {"empty key name", "[Software\\\\Sub]\n"},
        {"unclosed text", "\"n\"=sz:\"abc\n"},
        {"cut escape in a text", "\"n\"=sz:\"a\\x4\"\n"},
        {"unknown escape", "\"n\"=sz:\"a\\q\"\n"},
        {"short dword", "\"n\"=dword:123\n"},
        {"odd hex", "\"n\"=binary:abc\n"},
        {"empty type number", "\"n\"=hex():00\n"},
        {"type number too large", "\"n\"=hex(4294967296):00\n"},
        {"unknown kind", "\"n\"=float:1.5\n"},
        {"value twice", "\"n\"=sz:\"a\"\n\"N\"=sz:\"b\"\n"},
        {"blank line", "\n"},
        {"deeper than 512 keys", deep},
    };
    for (const Row& row : rows) {
        // The fixture names the settings folder but does not create it; here no registry call has
        // written to it yet.
        std::filesystem::create_directories(settings_);
        WriteText(settings_ / "user.reg", "VORLIX REGISTRY 1\n" + row.body + "END\n");
        HKEY key = nullptr;
        // Most bodies have no Software key, so a reader that skipped the bad line would answer
        // ERROR_FILE_NOT_FOUND. ERROR_BADDB shows that the whole file was refused.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key), ERROR_BADDB) << row.what;
    }
}

// Tries the NUL as a percent escape in a key name, as a \x escape in a value name and as a raw
// byte. The raw one is added as a char, since a literal turned into a string would end there.
TEST_F(RegistryTest, AHiveNamingAKeyOrValueWithANulByteIsRefused)
{
    // No call could name them: enumerating would give names that no query finds.
    for (const std::string& body : {std::string("[Soft%00ware]\n"), std::string("\"a\\x00b\"=sz:\"v\"\n"),
                                   std::string("\"a") + '\0' + "b\"=sz:\"v\"\n"}) {
        std::filesystem::create_directories(settings_);
        WriteText(settings_ / "user.reg", "VORLIX REGISTRY 1\n" + body + "END\n");
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key), ERROR_BADDB) << body;
    }
}

TEST_F(RegistryTest, TextsGivenAsHexBytesKeepTheirBytesAndSurviveARewrite)
{
    std::filesystem::create_directories(settings_);
    // These texts do not have the usual single NUL at the end: 410042 has one in the middle, 4142
    // has none, and the list 6100 lacks its second one. Quoted text that implies a closing NUL
    // could not express them.
    WriteText(settings_ / "user.reg",
              "VORLIX REGISTRY 1\n[Software]\n\"Cut\"=hex(1):410042\n\"Bare\"=hex(2):4142\n\"List\"=hex(7):6100\nEND\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const struct {
        const char* name;
        std::string bytes;
    } expected[] = {
        {"Cut", std::string("A\0B", 3)},
        {"Bare", std::string("AB", 2)},
        {"List", std::string("a\0", 2)},
    };
    // The first pass reads the values as parsed from the text above, the second after SetText made
    // the library write the file itself.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& value : expected) {
            char buffer[16];
            DWORD size = sizeof buffer;
            ASSERT_EQ(RegQueryValueExA(key, value.name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
                      ERROR_SUCCESS)
                << value.name << " pass " << pass;
            EXPECT_EQ(std::string(buffer, size), value.bytes) << value.name << " pass " << pass;
        }
        // A rewrite of the hive must leave it readable with the same values.
        ASSERT_EQ(SetText(key, "Other", "value"), ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReadersNeverSeeAHalfWrittenHive)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software");
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The values grow from 100 to 10050 bytes over 20 names, so the file's size keeps changing
        // and a whole file is recognised by its first and last lines instead.
        for (int i = 0; i < 200; ++i)
            SetText(key, ("Value" + std::to_string(i % 20)).c_str(), std::string(100 + i * 50, 'x'));
        done = true;
    });
    int reads = 0, complete = 0;
    while (!done || reads == 0) {
        std::string text = ReadText(settings_ / "user.reg");
        if (text.empty())
            continue;  // not written yet
        ++reads;
        // Adds 1 when the text starts with the header and ends with the END line; rfind with
        // position 0 tests just the start.
        complete += text.rfind("VORLIX REGISTRY 1\n", 0) == 0 && text.size() >= 4 &&
                    text.compare(text.size() - 4, 4, "END\n") == 0;
    }
    // The thread uses key and done, so it has to end before the handle is closed and they go out
    // of scope.
    writer.join();
    EXPECT_EQ(complete, reads);
    EXPECT_EQ(LeftoverFiles(settings_), 0);
    RegCloseKey(key);
}

// Each write reads the hive under its lock file: two processes writing one hive at once lose
// none of each other's values.
TEST_F(RegistryTest, TwoProcessesWritingOneHiveLoseNoUpdate)
{
    constexpr int kWrites = 40;
    ASSERT_TRUE(InTwoProcesses([this](const std::string& writer) {
        // Runs in both processes, so each opens its own handle after the fork.
        HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
        bool ok = key != nullptr;
        for (int i = 0; ok && i < kWrites; ++i)
            ok = SetText(key, (writer + std::to_string(i)).c_str(), "x") == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok;
    }));
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
    DWORD count = 0;
    char name[32];
    // Counts by asking for rising indexes until a call fails; the size is reset each round because
    // the call overwrites it.
    for (DWORD size = sizeof name; RegEnumValueA(key, count, name, &size, nullptr, nullptr, nullptr, nullptr) ==
                                   ERROR_SUCCESS;
         size = sizeof name)
        ++count;
    EXPECT_EQ(count, 2u * kWrites);
    RegCloseKey(key);
}

// The hive is kept parsed between calls, yet a change of its file, even one written in place
// within the same second and of the same size, is seen by the next call.
TEST_F(RegistryTest, AChangedHiveFileIsReadAgain)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software");
    ASSERT_EQ(SetText(key, "Name", "aaaa"), ERROR_SUCCESS);
    EXPECT_EQ(QueryText(key, "Name"), "aaaa");
    std::string text = ReadText(settings_ / "user.reg");
    // Same length and written in place, so neither the file's size nor its name gives the change
    // away.
    text.replace(text.find("aaaa"), 4, "bbbb");
    WriteText(settings_ / "user.reg", text);
    EXPECT_EQ(QueryText(key, "Name"), "bbbb");
    std::filesystem::remove(settings_ / "user.reg");
    char buffer[8];
    DWORD size = sizeof buffer;
    // With the file gone the key is gone too, so the open handle reports a deleted key and not a
    // missing value.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_KEY_DELETED);
    RegCloseKey(key);
}

}  // namespace registry_test
