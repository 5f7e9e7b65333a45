// One configuration value of any bytes, read back by every getter.
// Protects against: strtol/strtof reading past the value or stopping at an embedded NUL and
// calling the rest accepted, numbers past int or float range wrapping instead of being refused,
// trailing junk accepted as a number, and exceptions escaping the getters.
#include "engine/config.h"
#include "engine/internal.h"
#include "engine/log.h"
#include "fuzz/support.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// What a whole number should read as, by a second parser: from_chars takes no '+', so one
// in front of a digit is dropped.
std::optional<int> expected_int(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::ostream discard(nullptr);
    yox::log::set_output(discard);
    yox::log::set_level(yox::log::Level::DEBUG);

    // One line: the value ends at the first line feed.
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\n'));
    const std::string file = "key = " + std::string(bytes) + "\n";

    yox::config::_shutdown();
    const bool loaded = yox::config::load(
        fuzz::write_temp_file(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    // A file past the cap is refused whole.
    if (file.size() > yox::config::MAX_FILE_SIZE) {
        FUZZ_CHECK(!loaded && !yox::config::has("key"));
        return 0;
    }
    FUZZ_CHECK(loaded);
    const std::string_view value = fuzz::trim_blanks(bytes);
    FUZZ_CHECK(yox::config::has("key"));
    FUZZ_CHECK(yox::config::get_string("key") == std::string(value));

    FUZZ_CHECK(yox::config::get_int("key") == expected_int(value));

    const auto as_float = yox::config::get_float("key");
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Plain decimal text that a second parser reads as a normal float must read the same.
    if (error == std::errc() && end == value.data() + value.size() &&
        (parsed == 0.0f || std::isnormal(parsed)))
        FUZZ_CHECK(as_float && *as_float == parsed);
    if (as_float && std::isnan(*as_float))
        FUZZ_CHECK(value.find_first_of("nN") != std::string_view::npos);

    static_cast<void>(yox::config::get_bool("key"));
    yox::config::_shutdown();
    return 0;
}
