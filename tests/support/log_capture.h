// The engine's log lines, caught while the capture lives. A fatal error still reaches the
// standard error stream, so a test that dies tells why.
#pragma once

#include "engine/log.h"

#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace test_support {

class LogCapture {
public:
    LogCapture() { yox::log::set_output(captured_); }
    ~LogCapture() { yox::log::set_output(std::cerr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages of the warnings since the last call, without time or colours.
    std::vector<std::string> take_warnings() {
        static const std::regex colour("\x1b\\[[0-9;]*m");
        static const std::regex warning(R"(^\[[^\]]*\] \[WARN \] (.*)$)");
        std::vector<std::string> messages;
        std::istringstream lines(captured_.str());
        for (std::string line; std::getline(lines, line);) {
            const std::string plain = std::regex_replace(line, colour, "");
            std::smatch match;
            if (std::regex_match(plain, match, warning)) messages.push_back(match[1]);
        }
        captured_.str("");
        return messages;
    }

private:
    std::ostringstream captured_;
};

}  // namespace test_support
