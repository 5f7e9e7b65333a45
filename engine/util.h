// The fatal-error path and small measuring helpers beside the text-size cache.
#pragma once

#include "engine/types.h"
#include "platform/sdl.h"

#include <memory>
#include <string>
#include <string_view>

namespace yox::util {

// Logs the message as an error, on the standard error stream too whatever the log's output,
// shows it in a modal box and ends the process with status -1.
[[noreturn]] void abort_on_error(const std::string& message);

// (0, 0) when SDL cannot tell, for instance for a null texture.
Vec2<float> get_texture_size(const std::shared_ptr<SDL_Texture>& texture);
int get_font_height(const std::shared_ptr<TTF_Font>& font);
// Measured once per font, text and font generation, then served from a 512-entry cache.
Vec2<int> get_text_size(const std::shared_ptr<TTF_Font>& font, std::string_view text);
// Also releases the fonts that only the cache's keys still held.
void clear_text_size_cache();
bool open_url(const std::string& url);
// Fills `data`, sized to what the stream's file holds, from the stream; false with the reason
// in SDL_GetError when the read fails or ends early, so that a cut file never passes for a
// shorter one.
bool read_whole(SDL_IOStream* stream, std::string& data);

}  // namespace yox::util
