#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objectmodel/core/kvfcursor.h"
#include "objectmodel/objects/kvfmenuline.h"
#include "platform/kivapi/kivrec_menu.h"

// Character-menu records for tests: an owner that frees its record, menu lines read into one,
// and a sample body of each kind written as the line writer writes it.
namespace menutest {

// A zeroed record, freed with its contents when the owner goes.
class CRecord
{
public:
    CRecord() { std::memset(static_cast<void*>(&m_record), 0, sizeof m_record); }
    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;
    ~CRecord() { ClientApiFreeCharMenu(&m_record, false); }

    KivCharMenuStruct* Get() { return &m_record; }
    const KivCharMenuStruct* Get() const { return &m_record; }
    KivCharMenuStruct* operator->() { return &m_record; }
    KivCharMenuStruct& operator*() { return m_record; }

private:
    KivCharMenuStruct m_record;
};

// One line in a block of exactly its size, so that a read past its end shows under the
// sanitizers.
inline int DecodeExact(const std::string& line, CKivMenuLineStack& stack, uint32_t version = 0)
{
    const std::unique_ptr<char[]> bytes(new char[line.size() + 1]);
    std::memcpy(bytes.get(), line.data(), line.size());
    CKivTextCursor cursor(bytes.get(), line.size());
    return DecodeMenuLine(cursor, stack, version);
}

// Decodes the lines in order into the record; the first failure's code, or 0.
inline int DecodeLines(const std::vector<std::string>& lines, KivCharMenuStruct* record, uint32_t version = 0)
{
    CKivMenuLineStack stack(record);
    for (const std::string& line : lines) {
        const int result = DecodeExact(line, stack, version);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

// The lines that the writer gives for the record at the format version (empty when it gives none).
inline std::vector<std::string> Lines(const KivCharMenuStruct& record, uint32_t version = 0)
{
    std::vector<std::string> lines;
    // A writer that fails gives no lines, which is what its tests compare.
    if (!EncodeMenuLines(record, lines, version))
        lines.clear();
    return lines;
}

struct CSample
{
    const char* name;
    uint32_t kind;
    std::vector<std::string> lines;
};

// A body of each kind, in the writer's own form: a list with a submenu, a query on a form of
// the server ("@") with a qualifier "field 7 = 'open'", a file, a statement over two lines,
// a definition with both lists and a reference, and both data-dictionary sub-kinds.
inline std::vector<CSample> Samples()
{
    return {
        {"list", KIV_CHAR_MENU_LIST,
            {"0\\1\\5\\Fruit\\", "1\\1\\5\\Apple\\2\\ap", "1\\1\\4\\Pear\\2\\pe", "0\\1\\3\\Nut\\6\\walnut"}},
        {"query", KIV_CHAR_MENU_QUERY,
            {"0\\2\\6\\Orders\\1\\@\\8,9,0,0,-1\\1\\1\\4\\1\\1\\7\\2\\4\\4\\open\\"}},
        {"file", KIV_CHAR_MENU_FILE, {"0\\3\\1\\13\\/tmp/menu.txt"}},
        {"sql", KIV_CHAR_MENU_SQL, {"0\\4\\5\\alpha\\1,2,0,0,0\\1\\26\\select a, b\x01" "from t where 1"}},
        {"defined", KIV_CHAR_MENU_DEFINED,
            {"0\\5\\4\\Main\\11\\1\\7\\4\\2\\ab\\\\2\\0\\\\12\\1\\1\\5\\3\\536\\\\4\\note\\3\\Sub\\"}},
        {"forms", KIV_CHAR_MENU_DATA_DICTIONARY, {"0\\6\\0\\\\1\\2\\1\\3\\1\\"}},
        {"fields", KIV_CHAR_MENU_DATA_DICTIONARY, {"0\\6\\5\\alpha\\1\\2\\2\\3\\6\\Orders\\"}},
    };
}

} // namespace menutest
