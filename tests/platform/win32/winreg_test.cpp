// The registry behaves as Windows' does where a host can tell: stored bytes, the size protocol of
// queries and enumerations, what opening with no subkey answers, bad paths, creation rights,
// deleting a key through its own handle, and the calls RegQueryInfoKey, RegSetValue and
// RegDeleteTree.
#include "platform/win32/winreg.h"

#include "tests/platform/win32/settings_test_support.h"

#include <cstring>

namespace winreg_test {

// The tests share these helpers and take the settings folder from SettingsTest. A handle from
// Create belongs to the test that asked for it, which closes it with RegCloseKey.
class RegistryConformance : public SettingsTest {
protected:
    // A failed creation is recorded with EXPECT, so the test goes on with a null handle instead of
    // stopping here. The same call opens a key that is already there, which lets a test create
    // "Software\\Gone\\Leaf" first and then fetch its parent "Software\\Gone".
    HKEY Create(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS) << path;
        return key;
    }

    // The bytes are followed by a byte that is not a NUL, so that texts keep exactly these bytes.
    static LONG Set(HKEY key, const char* name, DWORD type, const std::string& bytes)
    {
        // A std::string's own data ends in a NUL, which the registry would take in as the
        // terminator of a text. With "ab" the call gets size 2 and finds '#' at offset 2, so two
        // bytes are stored and not three.
        const std::string followed = bytes + '#';
        return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(followed.data()),
                              static_cast<DWORD>(bytes.size()));
    }

    // Every failure to open counts as absent, not just a missing key. The handle is closed again,
    // so the check leaves nothing open that could affect a later deletion.
    static bool Exists(HKEY root, const char* path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
};

// A marker that is neither null nor one of the handles used here. An output variable that still
// holds it after a call was not written to. It is compared and never passed on as a key.
HKEY const kPreserved = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x5A5A));

// Every type keeps exactly the bytes given, in this process and in another that reads the files.
TEST_F(RegistryConformance, ValuesKeepExactlyTheBytesGiven)
{
    // The readable forms sz: and multi_sz: stand for texts that end exactly as their type
    // requires; the other texts here fall back to hex with the type's number. "ok" with its NUL
    // becomes sz:"ok", while "ab" without one becomes hex(1):6162, so the lost terminator can be
    // told apart after a reload. Strings with inner NULs are built with an explicit length,
    // because the plain constructor would stop at the first NUL.
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
        const char* line;  // how the hive file holds it
    } cases[] = {
        {"Empty", REG_SZ, std::string(), "\"Empty\"=hex(1):\n"},
        {"NoNul", REG_SZ, "ab", "\"NoNul\"=hex(1):6162\n"},
        {"Inner", REG_SZ, std::string("ab\0cd", 5), "\"Inner\"=hex(1):6162006364\n"},
        {"InnerEnded", REG_SZ, std::string("ab\0cd\0", 6), "\"InnerEnded\"=hex(1):616200636400\n"},
        {"Plain", REG_SZ, std::string("ok\0", 3), "\"Plain\"=sz:\"ok\"\n"},
        {"Expand", REG_EXPAND_SZ, "%HOME%", "\"Expand\"=hex(2):25484f4d4525\n"},
        {"ListUnended", REG_MULTI_SZ, std::string("a\0b\0", 4), "\"ListUnended\"=hex(7):61006200\n"},
        {"List", REG_MULTI_SZ, std::string("a\0b\0\0", 5), "\"List\"=multi_sz:\"a\",\"b\"\n"},
        {"ListTwoNuls", REG_MULTI_SZ, std::string("\0\0", 2), "\"ListTwoNuls\"=hex(7):0000\n"},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Bytes");
    for (const auto& c : cases)
        ASSERT_EQ(Set(key, c.name, c.type, c.bytes), ERROR_SUCCESS) << c.name;
    RegCloseKey(key);
    // The text of the file is checked as well as the values read back, since a writer and a reader
    // that share a mistake would still agree with each other.
    const std::string hive = ReadText(settings_ / "user.reg");
    for (const auto& c : cases)
        EXPECT_NE(hive.find(c.line), std::string::npos) << c.line << hive;

    // Copying without options takes the files directly in the folder and not its subfolders. The
    // second pass reads from this new path, so its values have to come from the files.
    std::filesystem::copy(settings_, root_ / "copy");
    for (const auto& folder : {settings_, root_ / "copy"}) {
        // The key is opened after the switch, so that the handle belongs to the folder under test.
        // It is closed again at the end of the pass, before the next switch.
        UseSettings(folder);
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Bytes", 0, KEY_READ, &key), ERROR_SUCCESS);
        for (const auto& c : cases) {
            DWORD type = 0, size = 0;
            // A null buffer asks for type and size alone and succeeds. The size found here then
            // becomes the room for the second query.
            ASSERT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
            EXPECT_EQ(size, c.bytes.size()) << c.name;
            // A buffer of exactly the value's size holds it.
            std::string data(size, '#');
            // The size goes in as the room and comes back as the length. For the value "Empty" the
            // room is 0 and the pointer is not null, and the call must still succeed because there
            // is nothing to copy.
            EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size),
                      ERROR_SUCCESS)
                << c.name;
            EXPECT_EQ(type, c.type) << c.name;
            EXPECT_EQ(data, c.bytes) << c.name;
        }
        RegCloseKey(key);
    }
}

TEST_F(RegistryConformance, EnumerationReportsTypeAndSizeWhateverDoesNotFit)
{
    // The key holds a single value, so index 0 is the one being enumerated in every case.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Enum");
    ASSERT_EQ(Set(key, "Test", REG_SZ, std::string("foobar\0", 7)), ERROR_SUCCESS);
    // "Test" needs 5 bytes with its NUL and the data needs 7. Data that fits is written even when
    // the name does not: room 2 for the name still gives "foobar". The reverse does not hold,
    // because data room 2 leaves the name unwritten too, although 20 bytes were free for it. The
    // name size becomes 4, without the NUL, on success and otherwise stays what the caller gave.
    struct Case {
        const char* what;
        DWORD nameRoom;
        DWORD dataRoom;
        LONG result;
        DWORD nameSizeAfter;
        const char* nameAfter;
        const char* dataAfter;
    } cases[] = {
        {"both fit", 20, 20, ERROR_SUCCESS, 4, "Test", "foobar"},
        {"name too small", 2, 20, ERROR_MORE_DATA, 2, "xxxxxxxxxx", "foobar"},
        {"name without room for its NUL", 4, 20, ERROR_MORE_DATA, 4, "xxxxxxxxxx", "foobar"},
        {"data too small", 20, 2, ERROR_MORE_DATA, 20, "xxxxxxxxxx", "xxxxxxxxxx"},
        {"neither fits", 2, 2, ERROR_MORE_DATA, 2, "xxxxxxxxxx", "xxxxxxxxxx"},
    };
    for (const auto& c : cases) {
        // Both arrays are larger than the rooms announced to the call. The x's show whether
        // anything was written, and a write beyond the announced room would still land inside the
        // array and be seen.
        char name[32] = "xxxxxxxxxx";
        char data[32] = "xxxxxxxxxx";
        // Both sizes are read and written by the call, so they are set afresh for each case. The
        // type starts at 0 so that REG_SZ afterwards proves it was reported even when the call
        // returns ERROR_MORE_DATA.
        DWORD nameSize = c.nameRoom, dataSize = c.dataRoom, type = 0;
        EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize),
                  c.result)
            << c.what;
        EXPECT_EQ(type, REG_SZ) << c.what;
        // The full data size is reported whatever the result, so a caller can allocate and try
        // again.
        EXPECT_EQ(dataSize, 7u) << c.what;
        EXPECT_EQ(nameSize, c.nameSizeAfter) << c.what;
        EXPECT_STREQ(name, c.nameAfter) << c.what;
        EXPECT_STREQ(data, c.dataAfter) << c.what;
    }
    RegCloseKey(key);
}

// A text whose size leaves out the NUL right after it is stored with that NUL (Windows reads the
// byte after the size); other bytes after it, and other types, keep the size given.
TEST_F(RegistryConformance, ATextGivenWithoutItsTerminatorIsStoredWithIt)
{
    // Fifteen letters given as size 15 are stored as 16 bytes because a NUL follows them. In the
    // second case size 4 already covers the NUL, and the NUL that std::string keeps after its data
    // must not be added as a second one. An empty text stays at 0 bytes although a NUL follows. A
    // REG_MULTI_SZ of size 3 grows by one byte to 4, which ends its last text but does not add the
    // NUL that ends a list.
    struct Case {
        DWORD type;
        std::string buffer;  // what the call may read, the byte after the size included
        DWORD size;
        std::string stored;
    } cases[] = {
        {REG_SZ, std::string("fifteen letters\0", 16), 15, std::string("fifteen letters\0", 16)},
        {REG_SZ, std::string("abc\0", 4), 4, std::string("abc\0", 4)},
        {REG_SZ, "abcX", 3, "abc"},
        {REG_SZ, std::string("\0", 1), 0, ""},
        {REG_EXPAND_SZ, std::string("%A%\0", 4), 3, std::string("%A%\0", 4)},
        {REG_MULTI_SZ, std::string("a\0b\0", 4), 3, std::string("a\0b\0", 4)},
        {REG_BINARY, std::string("ab\0", 3), 2, "ab"},
        {REG_DWORD, std::string("\1\2\3\4\0", 5), 4, "\1\2\3\4"},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Unended");
    // The cases overwrite the same value, so a type or length left over from the previous case
    // would show up in the next one.
    for (const auto& c : cases) {
        // The buffer goes directly to RegSetValueExA and not through Set, whose added '#' would
        // hide the byte after the size that matters here.
        ASSERT_EQ(RegSetValueExA(key, "v", 0, c.type, reinterpret_cast<const BYTE*>(c.buffer.data()), c.size),
                  ERROR_SUCCESS);
        std::string data(64, '#');
        DWORD size = static_cast<DWORD>(data.size());
        ASSERT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size), ERROR_SUCCESS);
        // Cutting at the reported size compares length and content at once: a missing or surplus
        // NUL makes the strings differ.
        EXPECT_EQ(data.substr(0, size), c.stored) << c.type << " " << c.size;
    }
    RegCloseKey(key);
}

// A text stored without its terminator is read with one where the buffer has room for it; the
// size does not count it. Queries and enumerations alike.
TEST_F(RegistryConformance, ATextStoredWithoutItsTerminatorIsReadWithOneWhereThereIsRoom)
{
    // "abc" with room 4 yields the NUL at offset 3 while the size stays 3. With room 3 there is no
    // place for it, and the call still succeeds without it. A text stored with its NUL gets no
    // second one. An empty text leaves the buffer alone even with room 4, and binary data is never
    // ended.
    struct Case {
        DWORD type;
        std::string stored;
        DWORD room;
        std::string buffer;  // its first five bytes after the call
    } cases[] = {
        {REG_SZ, "abc", 4, std::string("abc\0#", 5)},
        {REG_SZ, "abc", 3, "abc##"},
        {REG_SZ, std::string("abc\0", 4), 5, std::string("abc\0#", 5)},
        {REG_EXPAND_SZ, "%A%", 8, std::string("%A%\0#", 5)},
        {REG_MULTI_SZ, std::string("a\0b", 3), 8, std::string("a\0b\0#", 5)},
        {REG_SZ, "", 4, "#####"},
        {REG_BINARY, "abc", 8, "abc##"},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Unended");
    for (const auto& c : cases) {
        // Set keeps the text unterminated in the store; otherwise the NUL seen later could have
        // come from the write instead of the read.
        ASSERT_EQ(Set(key, "v", c.type, c.stored), ERROR_SUCCESS);
        for (const bool enumerate : {false, true}) {
            // The string is longer than every room in the table, so the byte after the added NUL
            // can be checked: '#' there means the call wrote one NUL and no more.
            std::string data(16, '#');
            DWORD size = c.room;
            char name[8];
            DWORD nameSize = sizeof name;
            // Both calls get the same buffer and room and must agree. Index 0 finds "v" because
            // the cases keep replacing this one value of the key.
            const LONG result = enumerate ? RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr,
                                                          reinterpret_cast<BYTE*>(data.data()), &size)
                                          : RegQueryValueExA(key, "v", nullptr, nullptr,
                                                             reinterpret_cast<BYTE*>(data.data()), &size);
            EXPECT_EQ(result, ERROR_SUCCESS) << c.type << " " << c.room << " " << enumerate;
            EXPECT_EQ(size, c.stored.size()) << c.type << " " << c.room << " " << enumerate;
            EXPECT_EQ(data.substr(0, 5), c.buffer) << c.type << " " << c.room << " " << enumerate;
        }
    }
    RegCloseKey(key);
}

TEST_F(RegistryConformance, QueriesOfMissingValuesAndOfOneVariableForTypeAndSize)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Query");
    ASSERT_EQ(Set(key, "Name", REG_SZ, std::string("value\0", 6)), ERROR_SUCCESS);

    // A missing value leaves the size of a buffer as it was; without a buffer the size is 0.
    for (const bool withBuffer : {true, false}) {
        // Both variables start at values the call would not produce by chance, so a size that was
        // left alone and a size set to 0 can be told apart.
        DWORD size = 64, type = 99;
        char buffer[64] = "untouched";
        EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, withBuffer ? reinterpret_cast<BYTE*>(buffer) : nullptr,
                                   &size),
                  ERROR_FILE_NOT_FOUND);
        // With a buffer the size still describes the caller's room, 64, and can be used again for
        // the next query. Without one it has to say that there is nothing to allocate for.
        EXPECT_EQ(size, withBuffer ? 64u : 0u) << withBuffer;
        EXPECT_STREQ(buffer, "untouched");
    }

    char buffer[64];
    DWORD both = 0;
    // REG_SZ is 1 and the value takes 6 bytes, so the number left in the shared variable tells
    // which of the two was written last.
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &both, nullptr, &both), ERROR_SUCCESS);
    EXPECT_EQ(both, 6u) << "the size is written last";
    // Here the variable carries the room of 64 into the call. The room must be read before the
    // type is stored; otherwise the type's 1 would be taken as the room and the six bytes would
    // not fit.
    both = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &both, reinterpret_cast<BYTE*>(buffer), &both), ERROR_SUCCESS);
    EXPECT_EQ(both, 6u);
    EXPECT_STREQ(buffer, "value");
    RegCloseKey(key);
}

// RegOpenKey and RegOpenKeyEx differ in two places: the plain call accepts a null key with no name
// and answers null, and it gives a subkey's handle back as it is, while the Ex call refuses the
// first and makes a new handle for the second.
TEST_F(RegistryConformance, OpeningWithoutASubkeyAnswersTheKeyItself)
{
    HKEY sub = Create(HKEY_CURRENT_USER, "Software\\Open");
    enum class Call { Open, OpenEx };
    struct Case {
        const char* what;
        Call call;
        HKEY key;
        const char* subKey;
        LONG result;
        HKEY expected;  // kPreserved: the caller's value stays
    } cases[] = {
        {"root, null", Call::Open, HKEY_CURRENT_USER, nullptr, ERROR_SUCCESS, HKEY_CURRENT_USER},
        {"root, empty", Call::Open, HKEY_LOCAL_MACHINE, "", ERROR_SUCCESS, HKEY_LOCAL_MACHINE},
        {"subkey, empty", Call::Open, sub, "", ERROR_SUCCESS, sub},
        {"no key, null", Call::Open, nullptr, nullptr, ERROR_SUCCESS, nullptr},
        {"no key, a name", Call::Open, nullptr, "Software", ERROR_INVALID_HANDLE, kPreserved},
        {"Ex root, null", Call::OpenEx, HKEY_CURRENT_USER, nullptr, ERROR_SUCCESS, HKEY_CURRENT_USER},
        {"Ex root, empty", Call::OpenEx, HKEY_CLASSES_ROOT, "", ERROR_SUCCESS, HKEY_CLASSES_ROOT},
        {"Ex no key", Call::OpenEx, nullptr, "Software", ERROR_INVALID_HANDLE, kPreserved},
        {"Ex no key, null", Call::OpenEx, nullptr, nullptr, ERROR_INVALID_HANDLE, kPreserved},
    };
    for (const auto& c : cases) {
        // The marker is set again for each case, because a handle left from the previous one would
        // hide a call that wrote nothing.
        HKEY result = kPreserved;
        // The successful cases return the handle passed in and no new one, so nothing is closed
        // here. Closing the result of "subkey, empty" would close sub, which is still needed
        // below.
        LONG error = c.call == Call::Open ? RegOpenKeyA(c.key, c.subKey, &result)
                                          : RegOpenKeyExA(c.key, c.subKey, 0, KEY_READ, &result);
        EXPECT_EQ(error, c.result) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
    }
    // A subkey's handle opened again with RegOpenKeyEx is a handle of its own.
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(sub, "", 0, KEY_READ, &again), ERROR_SUCCESS);
    EXPECT_NE(again, sub);
    // Closing the second handle is separate from closing the first, so sub is still closed on its
    // own at the end.
    EXPECT_EQ(RegCloseKey(again), ERROR_SUCCESS);
    // Creation follows the same rule as opening: with no key to start from it fails and leaves the
    // output variable untouched.
    HKEY created = kPreserved;
    EXPECT_EQ(RegCreateKeyExA(nullptr, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(created, kPreserved);
    RegCloseKey(sub);
}

TEST_F(RegistryConformance, ALeadingBackslashIsABadPathBelowARealKey)
{
    // The keys exist beforehand, so a refusal in the table is due to the spelling of the path and
    // not to a missing key.
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Wine\\Test"));
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software"));
    RegCloseKey(Create(HKEY_CLASSES_ROOT, ".htm"));
    HKEY software = Create(HKEY_CURRENT_USER, "Software");
    // HKEY_CLASSES_ROOT is the exception that accepts a leading backslash: "\\.htm" opens ".htm".
    // A trailing backslash does no harm below HKEY_CURRENT_USER either.
    struct Case {
        HKEY key;
        const char* subKey;
        LONG result;
    } cases[] = {
        {HKEY_CURRENT_USER, "\\Software\\Wine\\Test", ERROR_BAD_PATHNAME},
        {HKEY_LOCAL_MACHINE, "\\Software", ERROR_BAD_PATHNAME},
        {software, "\\Wine", ERROR_BAD_PATHNAME},
        {HKEY_CLASSES_ROOT, "\\.htm", ERROR_SUCCESS},
        {HKEY_CURRENT_USER, "Software\\Wine\\Test\\", ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        // The handle starts as null so that it is closed only when the call really returned one;
        // half of the point is that refused calls return none.
        HKEY opened = nullptr;
        EXPECT_EQ(RegOpenKeyExA(c.key, c.subKey, 0, KEY_READ, &opened), c.result) << c.subKey;
        if (opened)
            RegCloseKey(opened);
        HKEY created = nullptr;
        // Creating must judge the path as opening does, or a path that cannot be opened would
        // quietly make a new key.
        EXPECT_EQ(RegCreateKeyExA(c.key, c.subKey, 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr), c.result)
            << c.subKey;
        if (created)
            RegCloseKey(created);
    }
    // "\\Wine" was tried below Software. A key of that name directly under the root would mean
    // that the backslash had been read as a jump back to the root.
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Wine"));
    RegCloseKey(software);
}

TEST_F(RegistryConformance, ASubkeyMayBeCreatedUnderAHandleWithoutCreateRights)
{
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\Parent"));
    // Neither access contains the right to create subkeys or the right to set values. The first
    // lack is tolerated and the second is enforced, as the checks below show.
    for (REGSAM access : {KEY_NOTIFY, KEY_READ}) {
        HKEY parent = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Parent", 0, access, &parent), ERROR_SUCCESS);
        HKEY child = nullptr;
        DWORD disposition = 0;
        // The name contains the access value, so the second pass makes a key of its own. With one
        // shared name it would open the first child, and the disposition would not be
        // REG_CREATED_NEW_KEY.
        const std::string name = "Child" + std::to_string(access);
        EXPECT_EQ(RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, &disposition),
                  ERROR_SUCCESS)
            << access;
        EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
        EXPECT_EQ(Set(child, "v", REG_DWORD, std::string(4, '\1')), ERROR_SUCCESS) << "the new handle has its own rights";
        // The parent's handle is still limited after the creation: the rights given to the child's
        // handle do not spread to it.
        EXPECT_EQ(Set(parent, "v", REG_DWORD, std::string(4, '\1')), ERROR_ACCESS_DENIED) << access;
        RegCloseKey(child);
        RegCloseKey(parent);
        EXPECT_TRUE(Exists(HKEY_CURRENT_USER, ("Software\\Parent\\" + name).c_str()));
    }
}

TEST_F(RegistryConformance, AnEmptySubkeyDeletesTheHandlesOwnKey)
{
    // Creating the leaf also creates "Software\\Gone" on the way, so the next line opens a key
    // that exists.
    HKEY leaf = Create(HKEY_CURRENT_USER, "Software\\Gone\\Leaf");
    HKEY gone = Create(HKEY_CURRENT_USER, "Software\\Gone");
    EXPECT_EQ(RegDeleteKeyA(gone, ""), ERROR_ACCESS_DENIED) << "it has a subkey";
    // Null and the empty string are not the same here: null is a wrong argument, while "" names
    // the handle's own key.
    EXPECT_EQ(RegDeleteKeyA(leaf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(leaf, ""), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\Gone\\Leaf"));
    // The handle outlives its key. Using it gives ERROR_KEY_DELETED instead of bringing the key
    // back, and it still has to be closed.
    EXPECT_EQ(Set(leaf, "v", REG_SZ, "x"), ERROR_KEY_DELETED);
    // The same call that was refused above succeeds now that the leaf is gone, even though the
    // handle to the leaf is still open.
    EXPECT_EQ(RegDeleteKeyA(gone, ""), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, "Software\\Gone"));
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software"));
    // A predefined root cannot be removed this way.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED);
    RegCloseKey(leaf);
    RegCloseKey(gone);
}

TEST_F(RegistryConformance, KeyInformationCountsSubkeysAndValues)
{
    // The longest entries are chosen so that the maxima can be told apart: "bartholomew" has 11
    // characters, "LastUserLoggedIn" has 16, and "/home/alice/kiv" takes 15 bytes plus its NUL.
    // Name lengths therefore leave the NUL out, while data sizes include it.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users");
    RegCloseKey(Create(key, "alice"));
    RegCloseKey(Create(key, "bartholomew"));
    ASSERT_EQ(Set(key, "USER1", REG_SZ, std::string("alice\0", 6)), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "LastUserLoggedIn", REG_DWORD, std::string(4, '\0')), ERROR_SUCCESS);
    ASSERT_EQ(Set(key, "KIVPATH1", REG_SZ, std::string("/home/alice/kiv\0", 16)), ERROR_SUCCESS);

    // The class buffer is filled beforehand so that an empty class has to be written. Create
    // passes no class, which is why the text is empty and both class sizes are 0.
    char keyClass[8] = "xxxxxxx";
    DWORD classSize = sizeof keyClass, subKeys = 99, maxSubKey = 99, maxClass = 99, values = 99, maxName = 99,
          maxData = 99, security = 99;
    FILETIME written{1, 1};
    ASSERT_EQ(RegQueryInfoKeyA(key, keyClass, &classSize, nullptr, &subKeys, &maxSubKey, &maxClass, &values, &maxName,
                               &maxData, &security, &written),
              ERROR_SUCCESS);
    EXPECT_STREQ(keyClass, "");
    EXPECT_EQ(classSize, 0u);
    EXPECT_EQ(subKeys, 2u);
    EXPECT_EQ(maxSubKey, 11u);
    EXPECT_EQ(maxClass, 0u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 16u);
    EXPECT_EQ(maxData, 16u);
    // Every output may be null except those the caller wants; here the number of subkeys is asked
    // for alone.
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    HKEY notify = nullptr;
    // A handle opened for notification lacks the right to query, so even a single count is
    // refused.
    ASSERT_EQ(RegOpenKeyExA(key, "alice", 0, KEY_NOTIFY, &notify), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryInfoKeyA(notify, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(notify);
    RegCloseKey(key);
}

TEST_F(RegistryConformance, SetValueWritesTheDefaultTextOfASubkey)
{
    // The last argument is no limit on the text: 0 here and 3 in the next call both store the
    // whole string up to its NUL. Missing keys along the path are created.
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, "htmlfile", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "htmlfile\\shell\\open\\command", REG_SZ, "\"/usr/bin/browser\" %1", 3),
              ERROR_SUCCESS);
    HKEY htm = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, ".htm", 0, KEY_ALL_ACCESS, &htm), ERROR_SUCCESS);
    // Without a subkey the handle's own default text is replaced, so ".htm" reads "other" further
    // down and not "htmlfile".
    EXPECT_EQ(RegSetValueA(htm, nullptr, REG_SZ, "other", 0), ERROR_SUCCESS);
    // REG_SZ is the one type taken by this call, and the text may not be null. Both refusals must
    // come before the subkey is created, which the check for "x" confirms.
    EXPECT_EQ(RegSetValueA(htm, "x", REG_DWORD, "1", 2), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueA(htm, "x", REG_SZ, nullptr, 0), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Exists(htm, "x"));
    RegCloseKey(htm);

    struct Case {
        const char* subKey;
        const char* text;
    } cases[] = {{".htm", "other"}, {"htmlfile\\shell\\open\\command", "\"/usr/bin/browser\" %1"}};
    for (const auto& c : cases) {
        char text[64];
        LONG size = sizeof text;
        EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, c.subKey, text, &size), ERROR_SUCCESS) << c.subKey;
        EXPECT_STREQ(text, c.text);
        // The size returned counts the NUL: "other" gives 6.
        EXPECT_EQ(size, static_cast<LONG>(std::strlen(c.text) + 1));
    }
}

TEST_F(RegistryConformance, DeleteTreeRemovesAKeyWithEverythingBelowIt)
{
    HKEY users = Create(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users");
    // One call creates three levels, which gives the deletion something nested to remove.
    // RegDeleteKey refuses a key that still has a subkey.
    RegCloseKey(Create(users, "alice\\deep\\deeper"));
    RegCloseKey(Create(users, "bob"));
    ASSERT_EQ(Set(users, "USER1", REG_SZ, "alice"), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteTreeA(users, "nobody"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(users, "alice"), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(users, "alice"));
    EXPECT_TRUE(Exists(users, "bob"));

    // Without a name the key is emptied and not removed: "bob" and the value USER1 go, and the
    // handle stays usable for the count that follows.
    EXPECT_EQ(RegDeleteTreeA(users, nullptr), ERROR_SUCCESS);
    DWORD subKeys = 99, values = 99;
    EXPECT_EQ(RegQueryInfoKeyA(users, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_TRUE(Exists(HKEY_CURRENT_USER, "Software\\Melvane\\KivUser\\Users"));
    // "bob" is already gone at this point, so ERROR_BAD_PATHNAME instead of ERROR_FILE_NOT_FOUND
    // shows that the spelling is judged before the key is looked up.
    EXPECT_EQ(RegDeleteTreeA(users, "\\bob"), ERROR_BAD_PATHNAME);
    RegCloseKey(users);
}

}  // namespace winreg_test
