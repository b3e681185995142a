// Files of the class library: text lines written and read back, opening as asked, and the
// failures that Open reports and the other operations throw.
#include "platform/mfc/afxfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/support/tempfolder.h"

namespace afxfile_test {

class CFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return temp_.File(name); }
    std::string Contents(const char* name) const { return ReadWholeFile(Path(name)); }
    void Write(const char* name, const std::string& text) const { WriteWholeFile(Path(name), text); }

    CTempFolder temp_{"vorlix-afxfile"};
    // Taken from temp_, so it must be declared after it.
    const std::filesystem::path folder_ = temp_.Path();
};

// The loop ends on the return value, not on an empty string, so blank lines are kept. The file is
// left at its end.
std::vector<std::string> Lines(CStdioFile& file) {
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line)) lines.push_back(line.str());
    return lines;
}

TEST_F(CFileTest, LinesReadBackWithoutTheirBreaks) {
    CStdioFile out;
    ASSERT_TRUE(out.Open(Path("KIV").c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    out.WriteString("#alpha KIV;NT;2020;;390600\n");
    out.WriteString("beta KIV\n\n");
    out.Close();
    // Line feeds are stored as written; text mode does not turn them into CR LF.
    EXPECT_EQ(Contents("KIV"), "#alpha KIV;NT;2020;;390600\nbeta KIV\n\n");

    Write("windows", "one\r\ntwo\r\n\r\nlast");
    struct Case {
        const char* file;
        std::vector<std::string> lines;
    } cases[] = {
        {"KIV", {"#alpha KIV;NT;2020;;390600", "beta KIV", ""}},
        {"windows", {"one", "two", "", "last"}},  // CR LF breaks, and a last line without one
    };
    for (const Case& c : cases) {
        CStdioFile in;
        // The separator may be the Windows one.
        std::string path = folder_.string() + "\\" + c.file;
        ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText)) << c.file;
        EXPECT_EQ(Lines(in), c.lines) << c.file;
        // The name is the part after the last separator, and here that separator is a backslash.
        EXPECT_STREQ(in.GetFileName(), c.file);
    }
}

TEST_F(CFileTest, TheReadAheadIsInvisibleToPositionsAndBytes) {
    Write("text", "first\nsecond\nthird\n");
    CStdioFile file(Path("text").c_str(), CFile::modeRead);
    // "first", "second" and "third" with their line feeds take 6, 7 and 6 bytes, 19 together.
    EXPECT_EQ(file.GetLength(), 19u);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    // Just past "first" and its line feed, although the reader may have fetched more of the file
    // ahead of time.
    EXPECT_EQ(file.GetPosition(), 6u);
    char bytes[6] = {};
    // Raw reads continue at the same logical position, 6, and must return bytes already read ahead
    // before going on in the file.
    EXPECT_EQ(file.Read(bytes, 6), 6u);
    EXPECT_EQ(std::string(bytes, 6), "second");
    // Six bytes before the end is offset 13, the start of "third". Anything read ahead from the
    // old position has to be dropped.
    file.Seek(-6, CFile::end);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "third");
    EXPECT_FALSE(file.ReadString(line));
}

// Writing "new" over "old" and its line feed replaces 3 of 4 bytes. The line feed survives unless
// the open emptied the file, which is how the cases are told apart.
TEST_F(CFileTest, CreatingEmptiesAFileUnlessToldToKeepIt) {
    struct Case {
        UINT flags;
        const char* after;
    } cases[] = {
        {CFile::modeCreate | CFile::modeWrite, "new"},
        {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, "new\n"},
        {CFile::modeWrite, "new\n"},
    };
    for (const Case& c : cases) {
        // Restored for each case, as the previous one changed the file.
        Write("file", "old\n");
        CStdioFile file;
        ASSERT_TRUE(file.Open(Path("file").c_str(), c.flags));
        file.WriteString("new");
        file.Close();
        EXPECT_EQ(Contents("file"), c.after) << std::hex << c.flags;
    }
}

// Given an exception object, Open fills it in and returns FALSE rather than throwing. Creating a
// file does not create its missing folder, so the second case fails like the first.
TEST_F(CFileTest, OpenReportsItsFailureInTheExceptionItIsGiven) {
    struct Case {
        std::string path;
        UINT flags;
        int cause;
        int error;
    } cases[] = {
        {Path("missing"), CFile::modeRead, CFileException::fileNotFound, ENOENT},
        {Path("missing/KIV"), CFile::modeCreate | CFile::modeWrite, CFileException::fileNotFound, ENOENT},
        {folder_.string(), CFile::modeWrite, CFileException::accessDenied, EISDIR},
    };
    for (const Case& c : cases) {
        CStdioFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(c.path.c_str(), c.flags, &error)) << c.path;
        EXPECT_EQ(error.m_cause, c.cause) << c.path;
        EXPECT_EQ(error.m_lOsError, c.error) << c.path;
        EXPECT_STREQ(error.m_strFileName, c.path.c_str());
        EXPECT_FALSE(file.IsOpen());
    }
    // A constructor has no result to return, so the same failure arrives as an exception.
    bool thrown = false;
    TRY {
        CStdioFile file(Path("missing").c_str(), CFile::modeRead);
    }
    CATCH(CFileException, e) {
        thrown = e->m_cause == CFileException::fileNotFound;
    }
    END_CATCH
    EXPECT_TRUE(thrown);
}

// A read or write that fails throws; the caller catches it and goes on.
TEST_F(CFileTest, ReadAndWriteErrorsAreThrown) {
    // The /dev/full device accepts an open but fails writes with ENOSPC, which maps to diskFull
    // without filling a real disk.
    struct Case {
        const char* what;
        std::string path;
        UINT flags;
        bool write;
        int cause;
    } cases[] = {
        {"a write to a full disk", "/dev/full", CFile::modeWrite, true, CFileException::diskFull},
        {"a read of a folder", folder_.string(), CFile::modeRead, false, CFileException::accessDenied},
        {"a write to a file opened for reading", Path("text"), CFile::modeRead, true, CFileException::invalidFile},
    };
    // The third case opens this file for reading, so it must exist before the loop.
    Write("text", "line\n");
    for (const Case& c : cases) {
        CStdioFile file;
        // All three opens have to succeed, even that of the folder, so that the failure comes from
        // the read or write itself.
        ASSERT_TRUE(file.Open(c.path.c_str(), c.flags)) << c.what;
        // Stays -1 if nothing is thrown, which matches none of the expected causes. The error
        // therefore has to surface in WriteString or ReadString, not later at closing.
        int cause = -1;
        TRY {
            CString line;
            if (c.write)
                file.WriteString("server KIV\n");
            else
                file.ReadString(line);
        }
        CATCH(CFileException, e) {
            cause = e->m_cause;
        }
        END_CATCH
        EXPECT_EQ(cause, c.cause) << c.what;
    }
}

}  // namespace afxfile_test
