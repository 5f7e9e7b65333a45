/*
 * Reads captured log text with regular expressions that are built once, as function statics, and
 * reused on every call. take_warnings strips the colour codes from each captured line, keeps the
 * messages of WARN lines and then empties the buffer. blank_clock gives the dimmed clock reading a
 * fixed value so log text can be compared. log_entries splits each line into its five-character
 * level name and its message.
 */
#include "tests/support/log_capture.h"

#include <regex>

namespace test_support {

std::vector<std::string> LogCapture::take_warnings() {
    static const std::regex colour("\x1b\\[[0-9;]*m");
    static const std::regex warning(R"(^\[[^\]]*\] \[WARN \] (.*)$)");
    std::vector<std::string> messages;
    std::istringstream lines(captured_.str());
    for (std::string line; std::getline(lines, line);) {
        const std::string plain = std::regex_replace(line, colour, "");
        std::smatch match;
        if (std::regex_match(plain, match, warning)) messages.push_back(match[1]);
    }
    // Emptying the buffer means the next call sees only warnings logged after this one.
    captured_.str("");
    return messages;
}

std::string blank_clock(const std::string& text) {
    static const std::regex clock("\x1b\\[2m\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\]");
    return std::regex_replace(text, clock, "\x1b[2m[00:00:00.000]");
}

std::vector<std::pair<std::string, std::string>> log_entries(const std::string& text) {
    static const std::regex line(
        "\x1b\\[1m\x1b\\[\\d+m\\[(.{5})\\]\x1b\\[0m \x1b\\[\\d+m([\\s\\S]*)\x1b\\[0m");
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream lines(text);
    for (std::string one; std::getline(lines, one);) {
        std::smatch match;
        // A search rather than a full match, so text before the bold level marker does not stop
        // the line from matching.
        if (std::regex_search(one, match, line))
            entries.emplace_back(match[1], match[2]);
        else
            entries.emplace_back("?", one);
    }
    return entries;
}

}  // namespace test_support
