/*
 * Builds levelled log lines, each with a local time stamp and ANSI colours, and writes them to one
 * stream, which is standard error unless set_output replaces it. Lines below the current threshold
 * are dropped before any formatting. log_fatal also flushes its line and copies it to standard
 * error when the output is elsewhere. progress turns a fraction into a 20-cell bar at the
 * information level.
 */
#include "engine/log.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>

namespace yox::log {
namespace {

// Only the address is held. The stream set by set_output must outlive every later log call.
std::ostream* output = &std::cerr;
// INFO is the starting threshold, so debug lines are dropped until set_level lowers it.
Level current_level = Level::INFO;

enum AnsiCode : int {
    RESET = 0,
    BOLD = 1,
    DIM = 2,
    BRIGHT_RED = 91,
    BRIGHT_YELLOW = 93,
    BRIGHT_CYAN = 96,
    BRIGHT_WHITE = 97,
};

// For example, BRIGHT_RED, 91, gives the escape sequence ESC followed by "[91m".
std::string ansi_to_string(int code) { return fmt::format("\x1b[{}m", code); }

struct LevelStyle {
    const char* name;
    int colour;
};

LevelStyle style_of(Level level) {
    switch (level) {
        case Level::DEBUG:
            return {"DEBUG", BRIGHT_CYAN};
        case Level::INFO:
            return {"INFO ", BRIGHT_WHITE};
        case Level::WARN:
            return {"WARN ", BRIGHT_YELLOW};
        case Level::ERROR:
            return {"ERROR", BRIGHT_RED};
    }
    return {"?????", RESET};
}

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
int truncate_to_int(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is compared rather than INT_MAX, because a float cannot hold INT_MAX exactly. For
    // example, 3e9 gives INT_MAX.
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool passes_threshold(Level level) {
    // This relies on the levels being numbered in rising order, DEBUG 0 through ERROR 3.
    return static_cast<int>(level) >= static_cast<int>(current_level);
}

// std::clog shares std::cerr's buffer in some standard libraries and not in others.
bool is_standard_error(const std::ostream& stream) {
    return stream.rdbuf() == std::cerr.rdbuf() || stream.rdbuf() == std::clog.rdbuf();
}

std::int64_t now_unix_ns() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
}

}  // namespace

void set_level(Level level) { current_level = level; }

void set_output(std::ostream& stream) { output = &stream; }

std::string format_time(std::int64_t unix_ns) {
    // Both divisions truncate. For example, 1'234'567'890 ns gives seconds 1 and millis 1234 -
    // 1000 = 234.
    const std::int64_t seconds = unix_ns / 1000000000;
    const std::int64_t millis = unix_ns / 1000000 - seconds * 1000;
    const std::time_t as_time_t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char clock_text[16] = "";
    // If localtime_r fails, clock_text stays empty and only the ".mmm" part is printed.
    if (localtime_r(&as_time_t, &local))
        std::strftime(clock_text, sizeof clock_text, "%H:%M:%S", &local);
    return fmt::format("{}.{:03}", clock_text, millis);
}

std::string format_line(Level level, std::string_view message, std::int64_t unix_ns) {
    const LevelStyle style = style_of(level);
    const std::string colour = ansi_to_string(style.colour);
    const std::string reset = ansi_to_string(RESET);
    std::string line;
    line += ansi_to_string(DIM) + "[" + format_time(unix_ns) + "]" + reset + " ";
    line += ansi_to_string(BOLD) + colour + "[" + style.name + "]" + reset + " ";
    line += colour;
    line += message;
    line += reset + "\n";
    return line;
}

void log_message(Level level, const std::string& message) {
    if (!passes_threshold(level)) return;
    // Built whole and written in one insertion, so concurrent lines mix less readily.
    *output << format_line(level, message, now_unix_ns());
}

void log_fatal(const std::string& message) {
    if (!passes_threshold(Level::ERROR)) return;
    const std::string line = format_line(Level::ERROR, message, now_unix_ns());
    *output << line;
    // The process ends next: what a file stream still buffers would be lost.
    output->flush();
    if (!is_standard_error(*output)) std::cerr << line << std::flush;
}

void debug(const std::string& message) { log_message(Level::DEBUG, message); }
void info(const std::string& message) { log_message(Level::INFO, message); }
void warn(const std::string& message) { log_message(Level::WARN, message); }
void error(const std::string& message) { log_message(Level::ERROR, message); }

void progress(float fraction, std::string label) {
    // For example, 0.25 fills 5 of the 20 cells and shows 25%. A fraction above 1 fills every cell
    // and still shows its own percentage, such as 150%. A fraction below 0 leaves every cell
    // empty.
    const int filled = truncate_to_int(20.0f * fraction);
    std::string bar;
    for (int i = 0; i < 20; ++i) bar += i < filled ? "\u2588" : "\u2591";
    const int percent = truncate_to_int(100.0f * fraction);
    info(fmt::format("[{}] {:>3}% {}", bar, percent, label));
}

}  // namespace yox::log
