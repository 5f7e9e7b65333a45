// The game's helpers: sound effects by key with the game's tuning, shadowed text by font key,
// texture sizes by key, and the best-score file.
#pragma once

#include "engine/color.h"
#include "engine/sound.h"
#include "engine/types.h"

#include <functional>
#include <string>

namespace audio {

// Plays the sample once, placed by the emitter's screen x, with the key's priority, pitch
// variance and music duck.
void play(const std::string& key, float volume, float x);
// Starts the sample looping at priority 1 with a short fade-in; the empty handle when it cannot
// start.
yox::sound::SoundHandle loop(const std::string& key, float volume, float x);

}  // namespace audio

namespace gfx {

// Text by font key with an opaque black shadow `offset` pixels down and right.
void text_shadow(const std::string& font, const std::string& text, const yox::Vec2<float>& position,
                 yox::Color color, yox::TextJustify justify, float offset);
// Size of the texture registered under the key.
yox::Vec2<float> get_texture_size(const std::string& key);

}  // namespace gfx

namespace highscore {

// The file's best score (a leading byte-order mark and white space allowed), or a better one
// this process could not store there. A missing file is 0; a file that cannot be read or
// holds no score is warned about once and is never written over.
int load();
// Stores the score, or a better one an earlier save could not store, when it beats the
// file's, read again under the file's lock so that another instance's better score is never
// undone. Warns with the path and the reason when the score cannot be stored; it is then
// tried again by the next save or retry.
void save(int score);
// Stores the best that an earlier save could not, if there is one.
void retry();

}  // namespace highscore

// Seams for tests, so that the world runs without a mixer, a renderer or loaded assets.
// Nothing in the shipped program sets them.
namespace audio::testing {

struct Backend {
    std::function<yox::sound::SoundHandle(const std::string& key, float x,
                                          const yox::sound::PlayOptions& options)>
        play_at;
    std::function<void(yox::sound::Bus bus, float level, float hold, float ramp)> duck;
};

void set_backend(Backend backend);
void reset_backend();

}  // namespace audio::testing

namespace gfx::testing {

void set_texture_sizes(std::function<yox::Vec2<float>(const std::string& key)> sizes);
// Every text goes to the sink instead of the renderer.
void set_text_sink(std::function<void(const std::string& font, const std::string& text,
                                      const yox::Vec2<float>& position, yox::Color color,
                                      yox::TextJustify justify, float offset)>
                       sink);
void reset();

}  // namespace gfx::testing
