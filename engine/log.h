// Levelled, time-stamped, ANSI-coloured log lines on one output stream.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace yox::log {

enum class Level : int { DEBUG = 0, INFO = 1, WARN = 2, ERROR = 3 };

void set_level(Level level);
// The log keeps only the stream's address; the caller keeps the stream alive.
void set_output(std::ostream& stream);

void log_message(Level level, const std::string& message);
// The error line of a fatal error, flushed; it also goes to the standard error stream when
// the output is another stream, so that a redirected log cannot swallow it.
void log_fatal(const std::string& message);

void debug(const std::string& message);
void info(const std::string& message);
void warn(const std::string& message);
void error(const std::string& message);

template <typename... Args>
void warn(fmt::format_string<Args...> format, Args&&... args) {
    warn(fmt::format(format, std::forward<Args>(args)...));
}

template <typename... Args>
void error(fmt::format_string<Args...> format, Args&&... args) {
    error(fmt::format(format, std::forward<Args>(args)...));
}

// A 20-cell bar with the percentage and the label, at the information level.
void progress(float fraction, std::string label);

// Local wall-clock time of a moment given in nanoseconds since the epoch, as HH:MM:SS.mmm.
std::string format_time(std::int64_t unix_ns);
// The whole line, line feed included, that log_message writes at that moment.
std::string format_line(Level level, std::string_view message, std::int64_t unix_ns);

}  // namespace yox::log
