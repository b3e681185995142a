// Tracing into the host's profile: when it is off, how a run starts (old lines cleared up to a
// gap, timestamp written, level read), the numbering, and the method traces.
#include "foundation/ntrace.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "foundation/vorlixglobals.h"
#include "platform/mfc/afxapp.h"
#include "tests/platform/win32/settings_test_support.h"
#include "tests/support/testnames.h"

namespace ntrace_test {

// Writes a profile into the settings folder, which the first write makes.
void WriteProfile(const std::filesystem::path& file, const std::string& text)
{
    // An output file stream makes no folders, so without this the profile would never be written
    // and the trace would find no switch.
    std::filesystem::create_directories(file.parent_path());
    // Opening for writing drops the earlier content, so a second call in one test replaces the
    // whole profile. The temporary stream closes at the end of the statement, before anything
    // reads the file.
    std::ofstream(file, std::ios::binary) << text;
}

// The name matters: the tests write their profile as TraceTest.INI, and the two must agree for the
// trace to find its section.
class TraceApp : public CWinApp
{
public:
    TraceApp()
        : CWinApp("TraceTest")
    {
    }
};

// The values of the profile's "Debug" section that a case looks at; "-" for a missing value.
std::map<std::string, std::string> DebugValues(CWinApp& app)
{
    std::map<std::string, std::string> values;
    for (const char* key : {"1", "2", "3", "4", "5", "6"}) {
        // The default "-" tells a missing key from one that is there with an empty value.
        CString value = app.GetProfileString("Debug", key, "-");
        values[key] = value.str();
    }
    // The stamp depends on the clock, so only its presence is compared.
    values["Timestamp1"] = app.GetProfileString("Debug", "Timestamp1", "-") == "-" ? "-" : "set";
    return values;
}

// One run of a fresh trace object against a given profile. Both what the calls return and what the
// profile holds afterwards are compared.
struct TraceCase
{
    const char* name;
    const char* profile;  // the profile's text before the run
    bool profileName;     // the application has a profile name
    std::function<std::vector<int>(NTrace&)> run;  // the results of the trace calls
    std::vector<int> results;
    std::map<std::string, std::string> after;  // keys 1 to 6 and whether Timestamp1 is set
};

// Starts with every key missing and overlays the given ones, so a case names only what should be
// there and the rest is checked to be absent. The keys must be those DebugValues reads, since the
// two maps are compared whole.
std::map<std::string, std::string> Values(std::initializer_list<std::pair<const std::string, std::string>> set)
{
    std::map<std::string, std::string> values{{"1", "-"}, {"2", "-"}, {"3", "-"}, {"4", "-"},
                                              {"5", "-"}, {"6", "-"}, {"Timestamp1", "-"}};
    for (const auto& [key, value] : set) {
        values[key] = value;
    }
    return values;
}

const char kOldRun[] = "[Debug]\nTrace=1\n1=old one\n2=old two\n3=old three\n4=old four\n5=old five\n"
                       "Timestamp1=Mon Jan  1 00:00:00 2001\n";

// A result of 1 means the line was written, 0 that it was not. In the gap case the clear removes 1
// and 2 and stops at the missing 3, so 4 keeps "d". The level in the profile takes effect only
// after the first line: with Level=0 "first" is still written and "second" is not.
const TraceCase kCases[] = {
    {"switch missing", "[Debug]\n1=kept\n", true, [](NTrace& t) { return std::vector<int>{t.Trace("line", 1)}; },
     {0}, Values({{"1", "kept"}})},
    {"switch off", "[Debug]\nTrace=0\n", true, [](NTrace& t) { return std::vector<int>{t.Trace("line", 1)}; }, {0},
     Values({})},
    {"no profile name", "[Debug]\nTrace=1\n", false, [](NTrace& t) { return std::vector<int>{t.Trace("line", 1)}; },
     {0}, Values({})},
    {"first line clears the old run", kOldRun, true,
     [](NTrace& t) { return std::vector<int>{t.Trace("first", 1)}; }, {1}, Values({{"1", "first"}, {"Timestamp1", "set"}})},
    {"a gap stops the clear", "[Debug]\nTrace=1\n1=a\n2=b\n4=d\n", true,
     [](NTrace& t) { return std::vector<int>{t.Trace("first", 1), t.Trace("second", 1)}; }, {1, 1},
     Values({{"1", "first"}, {"2", "second"}, {"4", "d"}, {"Timestamp1", "set"}})},
    {"level read at the first line", "[Debug]\nTrace=1\nLevel=0\n", true,
     [](NTrace& t) { return std::vector<int>{t.Trace("first", 1), t.Trace("second", 1)}; }, {1, 0},
     Values({{"1", "first"}, {"Timestamp1", "set"}})},
    {"level mask filters lines", "[Debug]\nTrace=1\nLevel=1\n", true,
     [](NTrace& t) {
         // The first line passes because the profile's level is read along with it. Then 0x10 & 1
         // is 0, so "second" is dropped, and "third" takes number 2: a filtered line uses up no
         // number.
         return std::vector<int>{t.Trace("first", 0x10), t.Trace("second", 0x10), t.Trace("third", 0x1)};
     },
     {1, 0, 1}, Values({{"1", "first"}, {"2", "third"}, {"Timestamp1", "set"}})},
    {"numbers and texts", "[Debug]\nTrace=1\n", true,
     [](NTrace& t) { return std::vector<int>{t.Trace(42, 1), t.Trace(-7, 1), t.Trace(nullptr, 1)}; }, {1, 1, 0},
     Values({{"1", "42"}, {"2", "-7"}, {"Timestamp1", "set"}})},
    {"a host's clear starts a new run", "[Debug]\nTrace=1\n", true,
     [](NTrace& t) {
         std::vector<int> results{t.Trace("a", 1), t.Trace("b", 1)};
         t.Clear();
         results.push_back(t.Trace("c", 1));
         return results;
     },
     {1, 1, 1}, Values({{"1", "c"}, {"Timestamp1", "set"}})},
};

// SettingsTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base a second time.
class NTraceCaseTest : public SettingsTest, public ::testing::WithParamInterface<TraceCase>
{
};

TEST_P(NTraceCaseTest, RunsAsTheProfileSays)
{
    const TraceCase& c = GetParam();
    WriteProfile(settings_ / "TraceTest.INI", c.profile);
    TraceApp app;
    if (!c.profileName) {
        // The name is emptied before the trace object is made and used, so the switch in the file
        // on disk cannot turn it on.
        app.m_pszProfileName = "";
    }
    NTrace trace;
    EXPECT_EQ(c.run(trace), c.results);
    if (!c.profileName) {
        // DebugValues reads through the application, so the name has to be back before the profile
        // can be checked.
        app.m_pszProfileName = "TraceTest.INI";
    }
    EXPECT_EQ(DebugValues(app), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, NTraceCaseTest, ::testing::ValuesIn(kCases),
                         NameOfCase());

using NTraceTest = SettingsTest;

TEST_F(NTraceTest, WithoutAnApplicationNothingIsTraced)
{
    // No TraceApp is made here, so there is no profile to read a switch from.
    NTrace trace;
    EXPECT_EQ(trace.IsTracing(), 0);
    EXPECT_EQ(trace.Trace("line", NTRACE_LEVEL_ALL), 0);
}

TEST_F(NTraceTest, ASectionOfItsOwnAndAStartIndex)
{
    WriteProfile(settings_ / "TraceTest.INI", "[Mine]\nOn=1\n10=old\n11=old\n");
    TraceApp app;
    // The arguments are clear on first use, level, section, switch key and first index. The index
    // also names the stamp, hence Timestamp10.
    NTrace trace(1, NTRACE_LEVEL_ALL, "Mine", "On", 10);
    EXPECT_EQ(trace.Trace("ten", 1), 1);
    EXPECT_EQ(trace.Trace("eleven", 1), 1);
    EXPECT_EQ(app.GetProfileString("Mine", "10"), "ten");
    EXPECT_EQ(app.GetProfileString("Mine", "11"), "eleven");
    EXPECT_NE(app.GetProfileString("Mine", "Timestamp10"), "");

    // Without the clear on first use the old lines stay and the numbering starts anew.
    WriteProfile(settings_ / "TraceTest.INI", "[Mine]\nOn=1\n10=old\n12=old twelve\n");
    NTrace keeping(0, NTRACE_LEVEL_ALL, "Mine", "On", 10);
    EXPECT_EQ(keeping.Trace("new", 1), 1);
    EXPECT_EQ(app.GetProfileString("Mine", "10"), "new");
    EXPECT_EQ(app.GetProfileString("Mine", "12"), "old twelve");
}

TEST_F(NTraceTest, ACopyGoesOnWhereTheOriginalStood)
{
    WriteProfile(settings_ / "TraceTest.INI", "[Debug]\nTrace=1\n");
    TraceApp app;
    NTrace trace;
    trace.Trace("one", 1);
    NTrace copy(trace);
    EXPECT_EQ(copy.Trace("two", 1), 1);
    EXPECT_EQ(app.GetProfileString("Debug", "2"), "two");
    NTrace assigned(0, 0x2, "Other", "Switch", 5);
    assigned = copy;
    EXPECT_EQ(assigned.GetLevel(), copy.GetLevel());
    EXPECT_EQ(assigned.Trace("three", 1), 1);
    EXPECT_EQ(app.GetProfileString("Debug", "3"), "three");
}

TEST_F(NTraceTest, MethodTracesWriteEnterAndExitThroughTheGlobalTrace)
{
    WriteProfile(settings_ / "TraceTest.INI", "[Debug]\nTrace=1\n1=stale\n");
    TraceApp app;
    g_Trace.Clear();
    {
        NMethodTrace method("NAppEnvironment", "CAppEnv::GetListOfUsers", NTRACE_LEVEL_ALL);
        EXPECT_EQ(app.GetProfileString("Debug", "1"), "NAppEnvironment:CAppEnv::GetListOfUsers:Enter");
        EXPECT_EQ(method.Trace("inside", NTRACE_LEVEL_ALL), 1);
        NMethodTrace copy(method);
        EXPECT_EQ(app.GetProfileString("Debug", "3", "-"), "-") << "a copy writes nothing";
    }
    EXPECT_EQ(app.GetProfileString("Debug", "2"), "inside");
    EXPECT_EQ(app.GetProfileString("Debug", "3"), "NAppEnvironment:CAppEnv::GetListOfUsers:Exit");
    EXPECT_EQ(app.GetProfileString("Debug", "4"), "NAppEnvironment:CAppEnv::GetListOfUsers:Exit");
    EXPECT_EQ(app.GetProfileString("Debug", "5", "-"), "-");
    g_Trace.Clear();
}

} // namespace ntrace_test
