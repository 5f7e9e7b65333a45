// Whole configuration files of any bytes, then every getter on every key they hold.
// Protects against: reads past the loaded buffer (the file is not NUL-terminated and may hold
// NULs), a long line or number overflowing a parser, an integer conversion of an out-of-range
// number, huge allocations from a small file, exceptions escaping the map, strings or the log,
// and getters that disagree about the same value.
#include "engine/config.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "fuzz/support.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The keys a reader of the file would expect: the text before the first '=' of each line
// that is not a comment.
std::vector<std::string> keys_in(std::string_view text) {
    std::vector<std::string> keys;
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        const std::string_view line = fuzz::trim_blanks(text.substr(0, feed));
        const std::size_t equals = line.find('=');
        if (!line.empty() && line.front() != '#' && line.front() != ';' &&
            equals != std::string_view::npos && equals > 0)
            keys.emplace_back(fuzz::trim_blanks(line.substr(0, equals)));
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
    }
    return keys;
}

void check_getters(const std::string& key) {
    FUZZ_CHECK(yox::config::has(key));
    FUZZ_CHECK(yox::config::get_string(key).has_value());
    const auto as_bool = yox::config::get_bool(key);
    const auto as_int = yox::config::get_int(key);
    const auto as_float = yox::config::get_float(key);
    // A whole number is also a number, and the nearest float to it.
    if (as_int) FUZZ_CHECK(as_float && *as_float == static_cast<float>(*as_int));
    // "1" and "0" are both a flag and a number; no other number is a flag.
    if (as_bool && as_int) FUZZ_CHECK(*as_int == (*as_bool ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every line is logged; the log's formatting of odd bytes is part of what is read here.
    static std::ostream discard(nullptr);
    yox::log::set_output(discard);
    yox::log::set_level(yox::log::Level::DEBUG);

    yox::config::_shutdown();
    FUZZ_CHECK(yox::config::load(fuzz::write_temp_file(data, size)));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& key : keys_in(text)) check_getters(key);
    // A key no line names stays absent.
    FUZZ_CHECK(!yox::config::has("\n"));
    yox::config::_shutdown();
    return 0;
}
