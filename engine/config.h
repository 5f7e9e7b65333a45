// Optional user settings: key = value lines from the file named by YOX_CONFIG.
#pragma once

#include <optional>
#include <string>

namespace yox::config {

// Start-up hook: forgets all settings, then loads YOX_CONFIG's file when the variable is set.
void _init();
// Adds the file's settings to those already held (a key read again takes the new value).
bool load(const std::string& path);
bool has(const std::string& key);
std::optional<std::string> get_string(const std::string& key);
std::optional<bool> get_bool(const std::string& key);
std::optional<int> get_int(const std::string& key);
std::optional<float> get_float(const std::string& key);
void _shutdown();

}  // namespace yox::config
