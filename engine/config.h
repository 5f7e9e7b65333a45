// Optional user settings: key = value lines from the file named by YOX_CONFIG.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace yox::config {

// Far more than any settings file needs; a bigger one is a mistake, such as a device or a
// disk image named by accident, and is refused before any of it is read.
inline constexpr std::size_t MAX_FILE_SIZE = std::size_t{1} << 20;

// Adds the file's settings to those already held (a key read again takes the new value).
bool load(const std::string& path);
bool has(const std::string& key);
std::optional<std::string> get_string(const std::string& key);
std::optional<bool> get_bool(const std::string& key);
std::optional<int> get_int(const std::string& key);
std::optional<float> get_float(const std::string& key);

}  // namespace yox::config
