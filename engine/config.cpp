/*
 * Parses a text file of key = value lines into one process-wide sorted map of strings. The typed
 * getters parse the stored text on each call; a missing key gives nothing, and a malformed value
 * gives nothing with a warning. `_init` empties the map, then loads the file named by the
 * `YOX_CONFIG` environment variable when it is set and not empty. Later `load` calls merge into
 * the same map, a repeated key keeping its last value, and `_shutdown` empties it again.
 */
#include "engine/config.h"

#include "engine/internal.h"
#include "engine/log.h"
#include "engine/util.h"
#include "platform/sdl.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

namespace yox::config {
namespace {

// The transparent comparator allows lookups with string views as well as strings.
std::map<std::string, std::string, std::less<>> settings;

// These are the characters `isspace` accepts in the C locale, tested without consulting any
// locale.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

void parse_line(std::string_view raw, const std::string& path, int number) {
    const std::string_view line = trim(raw);
    // A line is a comment only when ';' or '#' is its first non-blank character; one later in the
    // line is part of the value.
    if (line.empty() || line.front() == ';' || line.front() == '#') return;
    const std::size_t equals = line.find('=');
    // Also rejects a line whose key is empty, such as "= 3" or "  = 3" once trimmed.
    if (equals == std::string_view::npos || equals == 0) {
        log::warn("{}:{}: ignoring line, use key = value", path, number);
        return;
    }
    // Only the first '=' splits the line, so a value may itself contain '=' and may be empty. A
    // key may contain inner spaces.
    const std::string key(trim(line.substr(0, equals)));
    const std::string value(trim(line.substr(equals + 1)));
    // A repeated key overwrites the earlier value, within one file and across loads.
    settings.insert_or_assign(key, value);
    log::info(fmt::format("Config: {} = {}", key, value));
}

// The text is taken by its size, so a stray NUL byte in the file ends nothing.
void parse(std::string_view text, const std::string& path) {
    // Line numbers count from 1 and appear only in warnings. Trimming removes the '\r' of a CRLF
    // ending.
    int number = 1;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        parse_line(text.substr(0, feed), path, number++);
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
    }
}

// The whole file, or nothing with the reason in SDL_GetError. The size is taken from the
// open file, so nothing can be swapped in between the check and the read.
std::optional<std::string> read_file(const std::string& path) {
    SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
    if (!stream) return std::nullopt;
    // A negative size, which SDL returns when it cannot tell the size, skips both branches and
    // leaves the result empty.
    const std::int64_t size = SDL_GetIOSize(stream);
    std::optional<std::string> text;
    if (size > static_cast<std::int64_t>(MAX_FILE_SIZE)) {
        SDL_SetError("larger than 1 MiB");
    } else if (size >= 0) {
        text.emplace(static_cast<std::size_t>(size), '\0');
        // A read that fails part way discards the partial text rather than parsing it.
        if (!util::read_whole(stream, *text)) text.reset();
    }
    SDL_CloseIO(stream);
    return text;
}

const std::string* find_value(const std::string& key) {
    const auto found = settings.find(key);
    return found == settings.end() ? nullptr : &found->second;
}

}  // namespace

// Clearing first means a repeated `_init` keeps no settings from the last run.
void _init() {
    settings.clear();
    const char* path = SDL_getenv("YOX_CONFIG");
    if (path && *path) load(path);
}

bool load(const std::string& path) {
    const std::optional<std::string> text = read_file(path);
    if (!text) {
        log::warn("Could not read config {}: {}", path, SDL_GetError());
        return false;
    }
    // Returns true even when every line was ignored; settings from earlier loads stay unless
    // overwritten.
    parse(*text, path);
    return true;
}

bool has(const std::string& key) { return find_value(key) != nullptr; }

std::optional<std::string> get_string(const std::string& key) {
    const std::string* value = find_value(key);
    if (!value) return std::nullopt;
    return *value;
}

std::optional<bool> get_bool(const std::string& key) {
    const std::string* value = find_value(key);
    if (!value) return std::nullopt;
    // The lowering is ASCII-only, so "TRUE" and "On" are accepted; blanks were already trimmed
    // during parsing.
    std::string lower = *value;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
    if (lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
    log::warn("Ignoring config {} = {}, use true or false", key, *value);
    return std::nullopt;
}

std::optional<int> get_int(const std::string& key) {
    const std::string* value = find_value(key);
    if (!value) return std::nullopt;
    const char* begin = value->c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    // The end must reach the end of the text, so "12abc" (stopping at 'a') and an empty value are
    // both rejected.
    const bool whole = !value->empty() && end == begin + value->size();
    // `ERANGE` catches overflow of `long` itself; the bounds check catches values that fit a
    // 64-bit `long` but not 32 bits.
    if (whole && errno != ERANGE && number >= INT32_MIN && number <= INT32_MAX) {
        return static_cast<int>(number);
    }
    log::warn("Ignoring config {} = {}, use a whole number", key, *value);
    return std::nullopt;
}

std::optional<float> get_float(const std::string& key) {
    const std::string* value = find_value(key);
    if (!value) return std::nullopt;
    const char* begin = value->c_str();
    char* end = nullptr;
    errno = 0;
    const float number = std::strtof(begin, &end);
    const bool whole = !value->empty() && end == begin + value->size();
    // `strtof` also accepts forms such as "inf", "nan" and hexadecimal floats, and these pass as
    // well.
    if (whole && errno != ERANGE) return number;
    log::warn("Ignoring config {} = {}, use a number", key, *value);
    return std::nullopt;
}

// Every getter returns nothing after this until settings are loaded again.
void _shutdown() { settings.clear(); }

}  // namespace yox::config
