// The engine's log lines, caught while the capture lives. A fatal error still reaches the
// standard error stream, so a test that dies tells why. The readers of the lines are compiled
// once, in log_capture.cpp: the regular expressions are costly to build in every test.
#pragma once

#include "engine/log.h"

#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

class LogCapture {
public:
    LogCapture() { yox::log::set_output(captured_); }
    ~LogCapture() { yox::log::set_output(std::cerr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages of the warnings since the last call, without time or colours.
    std::vector<std::string> take_warnings();

private:
    std::ostringstream captured_;
};

// The log text with every live clock reading blanked to 00:00:00.000.
std::string blank_clock(const std::string& text);

// Each line of the log text as its level name and message; a line that is not a log line
// comes as "?" and the whole line.
std::vector<std::pair<std::string, std::string>> log_entries(const std::string& text);

}  // namespace test_support
