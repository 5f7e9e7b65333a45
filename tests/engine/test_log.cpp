/*
 * Checks the logger's line layout, its clock formatting, its level threshold, its format and
 * progress helpers, and the fatal-error exit path. Fixture tests point the log at a string stream
 * under a UTC clock, so a line built by format_line at time 0 matches the captured text once the
 * live clock is blanked. The abort tests run abort_on_error in a death-test child and inspect its
 * exit code, its standard error and, for the file sink, the file it leaves behind.
 */
#include "engine/log.h"
#include "engine/util.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using yox::log::Level;

// Times are Unix nanoseconds, so a millisecond is a million of them.
constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kSecond = 1000 * kMs;
// 2024-03-09 14:03:07 UTC.
constexpr std::int64_t kAfternoon = 1709992987 * kSecond;

// Fixes local time to UTC and captures the log; restores the defaults afterwards.
class LogTest : public testing::Test {
protected:
    // UTC fixes format_time's output whatever the machine's zone, and makes time 0 print as
    // 00:00:00.000, the value captured_at_midnight blanks the clock to.
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        yox::log::set_output(captured);
        yox::log::set_level(Level::INFO);
    }
    // Output and threshold are process-wide, so they go back to std::cerr and INFO for the next
    // test.
    void TearDown() override {
        yox::log::set_output(std::cerr);
        yox::log::set_level(Level::INFO);
    }
    // The captured text with the live clock reading blanked to 00:00:00.000.
    std::string captured_at_midnight() const { return test_support::blank_clock(captured.str()); }
    std::ostringstream captured;
};

// The level is an int so values outside the enum, such as 4 and -1, can be cast in.
struct LineCase {
    int level;
    const char* expected;
};

// gtest prints parameters through PrintTo, so a failing case is named by its level.
void PrintTo(const LineCase& c, std::ostream* os) { *os << "level " << c.level; }

class LogLine : public LogTest, public testing::WithParamInterface<LineCase> {};

// The 42 ms offset shows as .042; the line is clock, tag padded to five characters, then message,
// each with its own escape and reset sequences.
TEST_P(LogLine, IsLaidOutByteForByte) {
    const LineCase& c = GetParam();
    EXPECT_EQ(yox::log::format_line(static_cast<Level>(c.level), "Config: display.scale = 2",
                                    kAfternoon + 42 * kMs),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LogLine,
    testing::Values(LineCase{0,
                             "\x1b[2m[14:03:07.042]\x1b[0m \x1b[1m\x1b[96m[DEBUG]\x1b[0m "
                             "\x1b[96mConfig: display.scale = 2\x1b[0m\n"},
                    LineCase{1,
                             "\x1b[2m[14:03:07.042]\x1b[0m \x1b[1m\x1b[97m[INFO ]\x1b[0m "
                             "\x1b[97mConfig: display.scale = 2\x1b[0m\n"},
                    LineCase{2,
                             "\x1b[2m[14:03:07.042]\x1b[0m \x1b[1m\x1b[93m[WARN ]\x1b[0m "
                             "\x1b[93mConfig: display.scale = 2\x1b[0m\n"},
                    LineCase{3,
                             "\x1b[2m[14:03:07.042]\x1b[0m \x1b[1m\x1b[91m[ERROR]\x1b[0m "
                             "\x1b[91mConfig: display.scale = 2\x1b[0m\n"},
                    LineCase{4,
                             "\x1b[2m[14:03:07.042]\x1b[0m \x1b[1m\x1b[0m[?????]\x1b[0m "
                             "\x1b[0mConfig: display.scale = 2\x1b[0m\n"},
                    LineCase{-1,
                             "\x1b[2m[14:03:07.042]\x1b[0m \x1b[1m\x1b[0m[?????]\x1b[0m "
                             "\x1b[0mConfig: display.scale = 2\x1b[0m\n"}));

struct TimeCase {
    std::int64_t unix_ns;
    const char* expected;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.expected; }

class LogTime : public LogTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(LogTime, ShowsLocalTimeToTheMillisecond) {
    EXPECT_EQ(yox::log::format_time(GetParam().unix_ns), GetParam().expected);
}

// Milliseconds are truncated, not rounded: 999,999 ns past .999 still shows .999. 1709942400 s is
// midnight of the same day, 50,587 s (14:03:07) before kAfternoon, so one nanosecond earlier reads
// as the previous day's last millisecond.
INSTANTIATE_TEST_SUITE_P(Times, LogTime,
                         testing::Values(TimeCase{kAfternoon + 7 * kMs, "14:03:07.007"},
                                         TimeCase{kAfternoon + 999 * kMs + 999999, "14:03:07.999"},
                                         TimeCase{1709942400 * kSecond + kSecond, "00:00:01.000"},
                                         TimeCase{1709942400 * kSecond - 1, "23:59:59.999"}));

TEST_F(LogTest, TimeFollowsTheLocalZone) {
    setenv("TZ", "UTC-2", 1);  // POSIX sign: two hours east of UTC
    tzset();
    EXPECT_EQ(yox::log::format_time(kAfternoon), "16:03:07.000");
}

struct ThresholdCase {
    int threshold;
    int level;
    bool written;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) {
    *os << "threshold " << c.threshold << ", level " << c.level;
}

class LogThreshold : public LogTest, public testing::WithParamInterface<ThresholdCase> {};

// A line is written exactly when level >= threshold, with levels outside the enum compared as
// plain numbers.
TEST_P(LogThreshold, WritesLevelsAtOrAboveTheThreshold) {
    const ThresholdCase& c = GetParam();
    yox::log::set_level(static_cast<Level>(c.threshold));
    yox::log::log_message(static_cast<Level>(c.level), "hello");
    const std::string expected =
        c.written ? yox::log::format_line(static_cast<Level>(c.level), "hello", 0) : "";
    EXPECT_EQ(captured_at_midnight(), expected);
}

// Level 7 at threshold 1 is still written, -1 falls below every threshold, and threshold 4 hides
// even ERROR.
INSTANTIATE_TEST_SUITE_P(Matrix, LogThreshold,
                         testing::Values(ThresholdCase{1, 0, false}, ThresholdCase{1, 1, true},
                                         ThresholdCase{1, 3, true}, ThresholdCase{0, 0, true},
                                         ThresholdCase{3, 1, false}, ThresholdCase{3, 2, false},
                                         ThresholdCase{3, 3, true}, ThresholdCase{4, 3, false},
                                         ThresholdCase{1, 7, true}, ThresholdCase{1, -1, false}));

TEST_F(LogTest, LevelFunctionsWriteAtTheirLevel) {
    yox::log::set_level(Level::DEBUG);
    yox::log::debug("d");
    yox::log::info("i");
    yox::log::warn("w");
    yox::log::error("e");
    EXPECT_EQ(captured_at_midnight(), yox::log::format_line(Level::DEBUG, "d", 0) +
                                          yox::log::format_line(Level::INFO, "i", 0) +
                                          yox::log::format_line(Level::WARN, "w", 0) +
                                          yox::log::format_line(Level::ERROR, "e", 0));
}

// SetUp leaves the threshold at INFO, so a debug call writes nothing at all.
TEST_F(LogTest, DebugIsDroppedByDefault) {
    yox::log::debug("quiet");
    EXPECT_EQ(captured.str(), "");
}

// Placeholders are filled only when arguments follow; a lone string, literal or std::string, is
// written as is, braces and all.
TEST_F(LogTest, FormatOverloadsFillPlaceholdersAndPlainTextKeepsBraces) {
    yox::log::warn("Gamepad {} removed", 3u);
    yox::log::error("Mixer: {}", "no device");
    yox::log::warn("literal {} stays");
    yox::log::warn(std::string("and {0} here"));
    EXPECT_EQ(captured_at_midnight(),
              yox::log::format_line(Level::WARN, "Gamepad 3 removed", 0) +
                  yox::log::format_line(Level::ERROR, "Mixer: no device", 0) +
                  yox::log::format_line(Level::WARN, "literal {} stays", 0) +
                  yox::log::format_line(Level::WARN, "and {0} here", 0));
}

// The expected bar: 20 cells in brackets, the first full ones filled and the rest empty.
std::string bar(int full) {
    std::string cells;
    for (int i = 0; i < 20; ++i) cells += i < full ? "\u2588" : "\u2591";
    return "[" + cells + "]";
}

struct ProgressCase {
    float fraction;
    int full_cells;
    const char* percent_text;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.fraction; }

class LogProgress : public LogTest, public testing::WithParamInterface<ProgressCase> {};

TEST_P(LogProgress, DrawsTheBarAndPercent) {
    const ProgressCase& c = GetParam();
    yox::log::progress(c.fraction, "Loading sounds");
    // The percent is right-aligned to three characters and the bar gets fraction × 20 cells,
    // truncated: 0.01 gives 0.2, so no cell, and shows "  1"; 0.25 gives 5.
    const std::string message = bar(c.full_cells) + " " + c.percent_text + "% Loading sounds";
    EXPECT_EQ(captured_at_midnight(), yox::log::format_line(Level::INFO, message, 0));
}

// Both results are clamped differently: 1.5 fills all 20 cells yet shows 150, and -0.5 fills none
// yet shows -50.
INSTANTIATE_TEST_SUITE_P(
    Fractions, LogProgress,
    testing::Values(ProgressCase{0.5f, 10, " 50"}, ProgressCase{1.0f, 20, "100"},
                    ProgressCase{0.25f, 5, " 25"}, ProgressCase{0.01f, 0, "  1"},
                    ProgressCase{0.0f, 0, "  0"}, ProgressCase{1.5f, 20, "150"},
                    ProgressCase{-0.5f, 0, "-50"},
                    // Out of int's range the conversion saturates; NaN counts as nothing done.
                    ProgressCase{std::numeric_limits<float>::quiet_NaN(), 0, "  0"},
                    ProgressCase{1e30f, 20, "2147483647"},
                    ProgressCase{-std::numeric_limits<float>::infinity(), 0, "-2147483648"}));

TEST_F(LogTest, ProgressIsAnInformationLine) {
    // At WARN the progress line is dropped, which shows it is written at INFO.
    yox::log::set_level(Level::WARN);
    yox::log::progress(0.5f, "hidden");
    EXPECT_EQ(captured.str(), "");
}

// The error line of a message as the log writes it, from the level on.
std::string error_text(const std::string& message) {
    return "\x1b[1m\x1b[91m[ERROR]\x1b[0m \x1b[91m" + message + "\x1b[0m\n";
}

// Searching again from one past each match counts overlapping occurrences too.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Exactly once, so a line that reached standard error twice fails as surely as a missing one.
MATCHER_P(HasOnce, part, "contains " + testing::PrintToString(part) + " exactly once") {
    return count_of(arg, part) == 1;
}

// Where the log writes when the fatal error comes.
enum class Sink { STANDARD_ERROR, STANDARD_LOG, CAPTURE, FILE };

// Indexed by the enum's value, so the names must stay in the enum's order.
void PrintTo(Sink sink, std::ostream* os) {
    const char* names[] = {"std::cerr", "std::clog", "a log capture", "a file"};
    *os << names[static_cast<int>(sink)];
}

// The child has no display, so the error box returns at once.
void abort_headless(Sink sink, Level threshold, const std::string& message,
                    const std::string& file_path = "") {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Both live until the process ends inside abort_on_error.
    test_support::LogCapture capture;
    std::ofstream file;
    if (sink == Sink::STANDARD_ERROR) yox::log::set_output(std::cerr);
    if (sink == Sink::STANDARD_LOG) yox::log::set_output(std::clog);
    if (sink == Sink::FILE) {
        // Opening truncates the file, so a file left empty shows nothing was written in this run.
        file.open(file_path);
        yox::log::set_output(file);
    }
    yox::log::set_level(threshold);
    // Ends the child process; its exit is what EXPECT_EXIT observes.
    yox::util::abort_on_error(message);
}

// The exit status is -1 reduced to its low eight bits, hence 255; the braces in the message are
// printed literally.
TEST(AbortOnError, LogsAnErrorLineAndExitsWithMinusOne) {
    EXPECT_EXIT(abort_headless(Sink::STANDARD_ERROR, Level::INFO, "Missing texture {x}"),
                testing::ExitedWithCode(255),
                testing::HasSubstr(error_text("Missing texture {x}")));
}

// Threshold 4 is above ERROR, so the line is hidden yet the process still ends with the same code.
TEST(AbortOnError, StillExitsWhenTheThresholdHidesErrors) {
    EXPECT_EXIT(abort_headless(Sink::STANDARD_ERROR, static_cast<Level>(4), "silent end"),
                testing::ExitedWithCode(255), testing::Not(testing::HasSubstr("silent end")));
}

class FatalErrorSink : public testing::TestWithParam<Sink> {};

// A test that captures the log must still show why it ended.
TEST_P(FatalErrorSink, ReachesStandardErrorOnce) {
    // std::cerr and std::clog already write to standard error while a capture or a file does not;
    // in every case the line must appear there exactly once.
    const std::string path = test_support::scratch_path("fatal.log");
    EXPECT_EXIT(abort_headless(GetParam(), Level::INFO, "Sample not found: crate_open", path),
                testing::ExitedWithCode(255), HasOnce(error_text("Sample not found: crate_open")));
}

INSTANTIATE_TEST_SUITE_P(Outputs, FatalErrorSink,
                         testing::Values(Sink::STANDARD_ERROR, Sink::STANDARD_LOG, Sink::CAPTURE,
                                         Sink::FILE));

// The parent reads the file after the child exited, so the line must have been flushed before the
// process ended.
TEST(AbortOnError, TheLogFileKeepsTheLineThoughTheProcessEnds) {
    const std::string path = test_support::scratch_path("fatal.log");
    EXPECT_EXIT(abort_headless(Sink::FILE, Level::INFO, "WINDOW", path),
                testing::ExitedWithCode(255), testing::_);
    std::ifstream in(path);
    EXPECT_THAT(std::string(std::istreambuf_iterator<char>(in), {}), HasOnce(error_text("WINDOW")));
}

TEST(AbortOnError, TheThresholdHidesTheLineFromAFileAndFromStandardErrorAlike) {
    const std::string path = test_support::scratch_path("hidden.log");
    EXPECT_EXIT(abort_headless(Sink::FILE, static_cast<Level>(4), "silent end", path),
                testing::ExitedWithCode(255), testing::Not(testing::HasSubstr("silent end")));
    std::ifstream in(path);
    // Empty rather than missing: the child opened the file but the threshold kept the line out.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
}

}  // namespace
