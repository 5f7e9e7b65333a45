/*
 * Tests for the settings loader. Each test points the log at a string stream, writes a file into a
 * scratch directory, and loads it through yox::config::load or _init. It then checks the values
 * read back through has and the get_ getters, and the exact log lines that loading produced. The
 * ConfigTest fixture clears the settings and the YOX_CONFIG variable before and after every test,
 * so no test sees another's keys. Parameterised suites cover how text is split into lines and how
 * the typed getters convert values. The other tests cover merging, unreadable, special, oversized
 * and faulting files, and start-up from the environment.
 */
#include "engine/config.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_faults.h"
#include "tests/support/scratch.h"
#include "tests/support/special_files.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// One log line reduced to its level name and message.
using LogEntry = std::pair<std::string, std::string>;

class ConfigTest : public testing::Test {
protected:
    // The variable and the settings are cleared before the log is rerouted, so each test starts
    // with no keys and an empty capture buffer, whatever ran earlier in the process.
    void SetUp() override {
        dir = test_support::scratch_dir() / "config";
        fs::create_directories(dir);
        unsetenv("YOX_CONFIG");
        yox::config::_shutdown();
        yox::log::set_output(captured);
    }
    // The log goes back to std::cerr before the settings are dropped and the directory removed, so
    // nothing later writes into this fixture's stream.
    void TearDown() override {
        yox::log::set_output(std::cerr);
        yox::config::_shutdown();
        unsetenv("YOX_CONFIG");
        fs::remove_all(dir);
    }
    // Writes in binary mode so that the \r\n pairs and NUL bytes of a case reach the loader
    // unchanged. It returns the full path, which warnings quote.
    std::string write_file(const std::string& name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Parses what was logged since the last call into level and message pairs, then empties the
    // stream so the next call sees only newer lines.
    std::vector<LogEntry> take_log() {
        std::vector<LogEntry> entries = test_support::log_entries(captured.str());
        captured.str("");
        return entries;
    }
    fs::path dir;
    std::ostringstream captured;
};

TEST_F(ConfigTest, FixtureFileGivesItsSettingsAndWarnings) {
    const std::string path = write_file("game.cfg",
                                        "# comment\r\n"                   // 1
                                        "  display.scale = 2\r\n"         // 2
                                        "\r\n"                            // 3
                                        "no equals sign here\r\n"         // 4
                                        "display.scale=3\r\n"             // 5
                                        "; another comment\r\n"           // 6
                                        "= orphan value\r\n"              // 7
                                        " \t \r\n"                        // 8
                                        "key=a=b\r\n"                     // 9
                                        "empty.value =\r\n"               // 10
                                        "note = 1 # not a comment\r\n"    // 11
                                        "\tinner key = two  words  \r\n"  // 12
                                        "last.line = tail");              // 13
    EXPECT_TRUE(yox::config::load(path));

    // Every stored line logs one INFO in file order, including both settings of display.scale; the
    // later value, 3, is the one kept.
    const std::vector<LogEntry> expected_log = {
        {"INFO ", "Config: display.scale = 2"},
        {"WARN ", path + ":4: ignoring line, use key = value"},
        {"INFO ", "Config: display.scale = 3"},
        {"WARN ", path + ":7: ignoring line, use key = value"},
        {"INFO ", "Config: key = a=b"},
        {"INFO ", "Config: empty.value = "},
        {"INFO ", "Config: note = 1 # not a comment"},
        {"INFO ", "Config: inner key = two  words"},
        {"INFO ", "Config: last.line = tail"},
    };
    EXPECT_EQ(take_log(), expected_log);

    const std::vector<std::pair<std::string, std::string>> settings = {
        {"display.scale", "3"},      {"key", "a=b"},
        {"empty.value", ""},         {"note", "1 # not a comment"},
        {"inner key", "two  words"}, {"last.line", "tail"},
    };
    for (const auto& [key, value] : settings) EXPECT_EQ(yox::config::get_string(key), value) << key;
    // Skipped and warned lines store nothing, and keys match exactly, never after trimming or
    // removing spaces.
    for (const char* absent :
         {"", "no equals sign here", "# comment", "key=a", "innerkey", "last.line "}) {
        EXPECT_FALSE(yox::config::has(absent)) << absent;
    }
    // An empty value still counts as a present key.
    EXPECT_TRUE(yox::config::has("empty.value"));
}

// One text case: a label for the test output, the raw file bytes, and every key and value the file
// must store.
struct TextCase {
    const char* what;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> settings;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.what; }

class ConfigText : public ConfigTest, public testing::WithParamInterface<TextCase> {};

// Each stored setting logs one INFO line, so an extra stored setting would show up here as an
// extra INFO line.
TEST_P(ConfigText, StoresExactlyTheseSettings) {
    const TextCase& c = GetParam();
    ASSERT_TRUE(yox::config::load(write_file("case.cfg", c.bytes)));
    for (const auto& [key, value] : c.settings)
        EXPECT_EQ(yox::config::get_string(key), value) << c.what;
    std::size_t info_lines = 0;
    for (const auto& [level, message] : take_log()) info_lines += level == "INFO ";
    EXPECT_EQ(info_lines, c.settings.size()) << c.what;
}

// Only a line feed ends a line: a lone \r stays inside the value, as does a NUL byte, while the
// final \r is not kept. The NUL case spells out its length, 14, because constructing from the bare
// literal would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConfigText,
    testing::Values(
        TextCase{"plain line feeds", "a = 1\nb = 2\n", {{"a", "1"}, {"b", "2"}}},
        TextCase{"carriage returns alone make one line", "a = 1\rb = 2\r", {{"a", "1\rb = 2"}}},
        TextCase{"a NUL byte ends nothing",
                 std::string("a = 1\0x\nb = 2\n", 14),
                 {{"a", std::string("1\0x", 3)}, {"b", "2"}}},
        TextCase{"an empty file", "", {}}, TextCase{"only a line feed", "\n", {}}));

// A second load keeps earlier keys and replaces the ones it repeats: b goes from 2 to 20, while a
// stays 1.
TEST_F(ConfigTest, SecondLoadAddsAndOverrides) {
    ASSERT_TRUE(yox::config::load(write_file("one.cfg", "a = 1\nb = 2\n")));
    ASSERT_TRUE(yox::config::load(write_file("two.cfg", "b = 20\nc = 30\n")));
    EXPECT_EQ(yox::config::get_string("a"), "1");
    EXPECT_EQ(yox::config::get_string("b"), "20");
    EXPECT_EQ(yox::config::get_string("c"), "30");
}

// rfind at position 0 tests for a prefix, leaving the system's error text after the colon
// unchecked.
TEST_F(ConfigTest, UnreadableFileWarnsOnceAndLoadsNothing) {
    const std::string path = (dir / "missing.cfg").string();
    EXPECT_FALSE(yox::config::load(path));
    const std::vector<LogEntry> log = take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, "WARN ");
    EXPECT_EQ(log[0].second.rfind("Could not read config " + path + ": ", 0), 0u) << log[0].second;
}

TEST_F(ConfigTest, MissingFileIsReportedAsMissingWithItsPath) {
    const std::string path = (dir / "missing.cfg").string();
    EXPECT_FALSE(yox::config::load(path));
    // The text after the colon is the standard message for a file that does not exist.
    const std::string expected = "Could not read config " + path + ": No such file or directory";
    EXPECT_EQ(take_log(), (std::vector<LogEntry>{{"WARN ", expected}}));
}

// What is no settings file is refused unread, at once, with the caller's defaults kept.
TEST_F(ConfigTest, RefusesSpecialAndHugeFilesWithoutReadingThem) {
    using test_support::Special;
    // Each entry is made by test_support::make_special at the given size. Both 2 GiB and 1 MiB
    // plus one byte are over the limit, while AFileOfExactlyTheLimitIsStillRead shows that exactly
    // 1 MiB passes.
    const struct {
        const char* name;
        Special kind;
        off_t size;
        const char* reason;
    } made[] = {
        {"fifo.cfg", Special::FIFO, 0, "not a regular file"},
        {"zero.cfg", Special::DEV_ZERO_LINK, 0, "not a regular file"},
        {"dir.cfg", Special::DIRECTORY, 0, "not a regular file"},
        {"sparse.cfg", Special::SPARSE, off_t{2} << 30, "larger than 1 MiB"},
        {"just-over.cfg", Special::SPARSE, (off_t{1} << 20) + 1, "larger than 1 MiB"},
    };
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto& m : made) {
        const std::string path = (dir / m.name).string();
        test_support::make_special(m.kind, path, m.size);
        cases.emplace_back(path, m.reason);
    }
    cases.emplace_back("/dev/zero", "not a regular file");
    cases.emplace_back("/dev/urandom", "not a regular file");
    // Each refusal must return false and log exactly one warning naming the path and the reason.
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        {
            const test_support::Deadline deadline(2);
            EXPECT_FALSE(yox::config::load(path));
        }
        EXPECT_EQ(
            take_log(),
            (std::vector<LogEntry>{{"WARN ", "Could not read config " + path + ": " + reason}}));
    }
}

// A read that fails or ends early loads nothing and tells why; one that comes in pieces
// loads the whole file.
TEST_F(ConfigTest, AReadFaultLoadsNothingAndSaysWhy) {
    using test_support::ReadFault;
    // The file is 12 bytes long, which the shrink messages quote as the expected total.
    const std::string path = write_file("game.cfg", "a = 1\nb = 2\n");
    const struct {
        const char* name;
        ReadFault (*fault)(const std::string& path);
        const char* reason;  // null: the file loads
    } cases[] = {
        {"failing", [](const std::string& p) { return ReadFault::failing(p, EIO); },
         "Input/output error"},
        {"ending early", [](const std::string& p) { return ReadFault::ending_after(p, 6); },
         "shrank while it was read: 6 of 12 bytes"},
        {"one byte short", [](const std::string& p) { return ReadFault::ending_after(p, 11); },
         "shrank while it was read: 11 of 12 bytes"},
        {"trickling", [](const std::string& p) { return ReadFault::trickling(p); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are cleared before each case, so an earlier case that loaded cannot hide a
        // later one that loads nothing.
        yox::config::_shutdown();
        const ReadFault fault = c.fault(path);
        EXPECT_EQ(yox::config::load(path), c.reason == nullptr);
        // Confirms that the fault was really applied, so a pass cannot come from an ordinary read.
        EXPECT_GT(fault.reads(), 0) << "the read was not intercepted";
        const std::vector<LogEntry> log = take_log();
        if (c.reason) {
            EXPECT_EQ(log, (std::vector<LogEntry>{
                               {"WARN ", "Could not read config " + path + ": " + c.reason}}));
            // Ending after 6 bytes still leaves a complete "a = 1" line, yet a must be absent: a
            // load stores all of a file or none of it.
            EXPECT_EQ(yox::config::get_string("a"), std::nullopt);
        } else {
            EXPECT_EQ(yox::config::get_string("b"), "2");
        }
    }
}

TEST_F(ConfigTest, AFileOfExactlyTheLimitIsStillRead) {
    std::string text = "a = 1\n";
    // Pads with spaces to exactly 1 << 20 = 1048576 bytes. The spaces form a second,
    // whitespace-only line, which stores nothing.
    text.resize(std::size_t{1} << 20, ' ');
    ASSERT_TRUE(yox::config::load(write_file("full.cfg", text)));
    EXPECT_EQ(yox::config::get_string("a"), "1");
}

TEST_F(ConfigTest, InitReadsTheFileNamedByTheEnvironment) {
    // This earlier load shows that _init starts from empty settings instead of adding to them.
    ASSERT_TRUE(yox::config::load(write_file("old.cfg", "stale = 1\n")));
    setenv("YOX_CONFIG", write_file("env.cfg", "display.vsync = on\n").c_str(), 1);
    // Discards the load's INFO line so that only _init's logging is compared.
    take_log();
    yox::config::_init();
    EXPECT_FALSE(yox::config::has("stale"));
    EXPECT_EQ(yox::config::get_bool("display.vsync"), true);
    EXPECT_EQ(take_log(), (std::vector<LogEntry>{{"INFO ", "Config: display.vsync = on"}}));
}

TEST_F(ConfigTest, InitWithoutAPathIsSilentAndEmpties) {
    // An unset and an empty YOX_CONFIG both count as no path: the old settings are dropped and
    // nothing at all is logged.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ASSERT_TRUE(yox::config::load(write_file("old.cfg", "stale = 1\n")));
        take_log();
        if (value)
            setenv("YOX_CONFIG", value, 1);
        else
            unsetenv("YOX_CONFIG");
        yox::config::_init();
        EXPECT_FALSE(yox::config::has("stale"));
        EXPECT_EQ(captured.str(), "");
    }
}

TEST_F(ConfigTest, InitWithAnUnreadablePathWarnsOnce) {
    // A path that names no file gives exactly one warning, with the same prefix as load's.
    setenv("YOX_CONFIG", (dir / "nowhere.cfg").string().c_str(), 1);
    yox::config::_init();
    const std::vector<LogEntry> log = take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].second.rfind("Could not read config ", 0), 0u);
}

TEST_F(ConfigTest, ShutdownForgetsEverything) {
    ASSERT_TRUE(yox::config::load(write_file("a.cfg", "a = 1\n")));
    yox::config::_shutdown();
    EXPECT_FALSE(yox::config::has("a"));
}

// A missing key gives an empty optional from every getter, without the warning that a rejected
// value would log.
TEST_F(ConfigTest, MissingKeyIsSilentForEveryGetter) {
    EXPECT_FALSE(yox::config::has("nope"));
    EXPECT_FALSE(yox::config::get_string("nope"));
    EXPECT_FALSE(yox::config::get_bool("nope"));
    EXPECT_FALSE(yox::config::get_int("nope"));
    EXPECT_FALSE(yox::config::get_float("nope"));
    EXPECT_EQ(captured.str(), "");
}

enum class Getter { BOOL, INT, FLOAT };

// expected also holds bool and int results as doubles, so one field serves all three getters; true
// compares as 1.
struct GetterCase {
    Getter getter;
    const char* value;
    std::optional<double> expected;  // no value: rejected with the getter's warning
};

// Names a case in test output by getter and value; the array index follows the order of Getter's
// enumerators.
void PrintTo(const GetterCase& c, std::ostream* os) {
    const char* names[] = {"bool", "int", "float"};
    *os << names[static_cast<int>(c.getter)] << " '" << c.value << "'";
}

class ConfigGetter : public ConfigTest, public testing::WithParamInterface<GetterCase> {};

TEST_P(ConfigGetter, ConvertsOrWarns) {
    const GetterCase& c = GetParam();
    // The value follows "k = ", so the empty-value cases store an empty string, which every getter
    // must reject.
    ASSERT_TRUE(yox::config::load(write_file("g.cfg", std::string("k = ") + c.value + "\n")));
    take_log();
    std::optional<double> got;
    const char* advice = "";
    switch (c.getter) {
        case Getter::BOOL:
            if (auto v = yox::config::get_bool("k")) got = *v;
            advice = "use true or false";
            break;
        case Getter::INT:
            if (auto v = yox::config::get_int("k")) got = *v;
            advice = "use a whole number";
            break;
        case Getter::FLOAT:
            if (auto v = yox::config::get_float("k")) got = *v;
            advice = "use a number";
            break;
    }
    EXPECT_EQ(got, c.expected) << c.value;
    const std::vector<LogEntry> log = take_log();
    if (c.expected) {
        EXPECT_TRUE(log.empty()) << c.value;
    } else {
        // The warning quotes the raw value and ends with advice that fits the getter.
        const std::string warning = std::string("Ignoring config k = ") + c.value + ", " + advice;
        EXPECT_EQ(log, (std::vector<LogEntry>{{"WARN ", warning}}));
    }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Booleans accept 1/0, true/false, yes/no and on/off in any letter case. Ints accept a signed
// decimal from -2147483648 to 2147483647, leading zeros included, and refuse hex, fractions,
// trailing text and 2147483648. Floats accept exponents, a bare leading dot and inf. They refuse
// 1e39, so an out-of-range value is not turned into infinity.
INSTANTIATE_TEST_SUITE_P(
    Values, ConfigGetter,
    testing::Values(GetterCase{Getter::BOOL, "1", 1}, GetterCase{Getter::BOOL, "TRUE", 1},
                    GetterCase{Getter::BOOL, "Yes", 1}, GetterCase{Getter::BOOL, "on", 1},
                    GetterCase{Getter::BOOL, "0", 0}, GetterCase{Getter::BOOL, "false", 0},
                    GetterCase{Getter::BOOL, "NO", 0}, GetterCase{Getter::BOOL, "Off", 0},
                    GetterCase{Getter::BOOL, "2", {}}, GetterCase{Getter::BOOL, "y", {}},
                    GetterCase{Getter::BOOL, "enabled", {}}, GetterCase{Getter::BOOL, "", {}},
                    GetterCase{Getter::BOOL, "\xc3\x9cN", {}}, GetterCase{Getter::INT, "+3", 3},
                    GetterCase{Getter::INT, "007", 7}, GetterCase{Getter::INT, "-12", -12},
                    GetterCase{Getter::INT, "2147483647", 2147483647},
                    GetterCase{Getter::INT, "-2147483648", -2147483648.0},
                    GetterCase{Getter::INT, "4.0", {}}, GetterCase{Getter::INT, "0x10", {}},
                    GetterCase{Getter::INT, "12abc", {}}, GetterCase{Getter::INT, "3000000000", {}},
                    GetterCase{Getter::INT, "2147483648", {}},
                    GetterCase{Getter::INT, "99999999999999999999", {}},
                    GetterCase{Getter::INT, "+", {}}, GetterCase{Getter::INT, "", {}},
                    GetterCase{Getter::INT, "1 2", {}}, GetterCase{Getter::FLOAT, "1e3", 1000},
                    GetterCase{Getter::FLOAT, "-2.5", -2.5}, GetterCase{Getter::FLOAT, "+.5", 0.5},
                    GetterCase{Getter::FLOAT, "inf", kInf}, GetterCase{Getter::FLOAT, "1.5x", {}},
                    GetterCase{Getter::FLOAT, "1e39", {}}, GetterCase{Getter::FLOAT, "abc", {}},
                    GetterCase{Getter::FLOAT, "", {}}, GetterCase{Getter::FLOAT, ".", {}}));

// A rejected value is not remembered: each call warns again, and the raw string stays readable.
TEST_F(ConfigTest, RejectedValueWarnsOnEveryCall) {
    ASSERT_TRUE(yox::config::load(write_file("r.cfg", "display.scale = big\n")));
    take_log();
    EXPECT_FALSE(yox::config::get_int("display.scale"));
    EXPECT_FALSE(yox::config::get_int("display.scale"));
    EXPECT_EQ(take_log().size(), 2u);
    EXPECT_EQ(yox::config::get_string("display.scale"), "big");
}

}  // namespace
