/*
 * Gives the game narrow routes to sound, text drawing, texture sizes and the high-score save.
 * Sound, text and size calls go to the engine unless a replacement has been set through the
 * testing namespaces. audio::play applies per-key tuning for pitch variance, priority and music
 * ducking. audio::loop starts a looping voice and returns its handle. highscore reads and writes
 * one decimal number in a save file.
 */
#include "game/globals.h"

#include "game/content.h"
#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/util.h"

#include <sstream>
#include <utility>

namespace {

// An effect's tuning by key; a key the game does not list plays untuned.
content::SoundEffect tuning_for(const std::string& key) {
    // Linear search over SOUND_EFFECTS; the first matching key wins, and no match gives a
    // default-built SoundEffect.
    for (const content::SoundEffect& effect : content::SOUND_EFFECTS)
        if (key == effect.key) return effect;
    return {};
}

audio::testing::Backend sound_backend;

std::function<yox::Vec2<float>(const std::string&)> texture_sizes;
std::function<void(const std::string&, const std::string&, const yox::Vec2<float>&, yox::Color,
                   yox::TextJustify, float)>
    text_sink;

// The one way a game sound reaches the registry and the mixer.
yox::sound::SoundHandle play_sample(const std::string& key, float x,
                                    const yox::sound::PlayOptions& options) {
    // A set replacement receives the key, x and options unchanged, and the engine is not called.
    if (sound_backend.play_at) return sound_backend.play_at(key, x, options);
    return yox::sound::play_at(yox::assets::get_sample(key), x, options);
}

void duck_music(float level, float hold, float ramp) {
    if (sound_backend.duck) {
        sound_backend.duck(yox::sound::Bus::MUSIC, level, hold, ramp);
        return;
    }
    yox::sound::duck(yox::sound::Bus::MUSIC, level, hold, ramp);
}

constexpr const char* SAVE_ORGANISATION = "quillora";
constexpr const char* SAVE_APPLICATION = "varnok";
constexpr const char* SAVE_FILE = "highscore.txt";

}  // namespace

namespace audio {

void play(const std::string& key, float volume, float x) {
    const content::SoundEffect tuning = tuning_for(key);
    yox::sound::PlayOptions options;
    options.volume = volume;
    options.pan = 0.0f;
    options.loop = false;
    options.pitch = 1.0f;
    options.pitch_variance = tuning.pitch_variance;
    options.volume_variance = 0.0f;
    options.bus = yox::sound::Bus::SFX;
    options.priority = tuning.priority;
    options.fade_in = 0.0f;
    // Audible range 100 to 1000 with the inverse model; loop uses the same values.
    options.attenuation = {100.0f, 1000.0f, yox::sound::AttenuationModel::INVERSE};
    play_sample(key, x, options);
    // The music ducks even when the sound found no voice.
    if (tuning.duck_level < 1.0f) duck_music(tuning.duck_level, tuning.duck_hold, 0.2f);
}

// Priority 1 and a 0.05 s fade-in; the handle is returned so the caller can control the voice
// later.
yox::sound::SoundHandle loop(const std::string& key, float volume, float x) {
    yox::sound::PlayOptions options;
    options.volume = volume;
    options.pan = 0.0f;
    options.loop = true;
    options.pitch = 1.0f;
    options.pitch_variance = 0.0f;
    options.volume_variance = 0.0f;
    options.bus = yox::sound::Bus::SFX;
    options.priority = 1;
    options.fade_in = 0.05f;
    options.attenuation = {100.0f, 1000.0f, yox::sound::AttenuationModel::INVERSE};
    return play_sample(key, x, options);
}

}  // namespace audio

namespace gfx {

void text_shadow(const std::string& font, const std::string& text, const yox::Vec2<float>& position,
                 yox::Color color, yox::TextJustify justify, float offset) {
    if (text_sink) {
        text_sink(font, text, position, color, justify, offset);
        return;
    }
    // The shadow is black and shifted by offset on both axes, down and to the right.
    yox::draw::text_shadow(yox::assets::get_font(font), text, position, color,
                           yox::Color{0, 0, 0, 255}, {offset, offset}, justify);
}

yox::Vec2<float> get_texture_size(const std::string& key) {
    if (texture_sizes) return texture_sizes(key);
    return yox::util::get_texture_size(yox::assets::get_texture(key));
}

}  // namespace gfx

namespace highscore {

int load() {
    // An empty or non-numeric save reads as 0.
    std::istringstream in(yox::assets::read_save(SAVE_ORGANISATION, SAVE_APPLICATION, SAVE_FILE));
    int value = 0;
    // On overflow the extraction stores the limit and fails; the failure is what counts.
    if (!(in >> value)) return 0;
    // A negative stored score also reads as 0.
    return value < 0 ? 0 : value;
}

void save(int score) {
    yox::assets::write_save(SAVE_ORGANISATION, SAVE_APPLICATION, SAVE_FILE, std::to_string(score));
}

}  // namespace highscore

namespace audio::testing {

// Replaces the whole backend; an empty member falls through to the engine, and reset_backend
// restores the engine for both calls.
void set_backend(Backend backend) { sound_backend = std::move(backend); }

void reset_backend() { sound_backend = {}; }

}  // namespace audio::testing

namespace gfx::testing {

void set_texture_sizes(std::function<yox::Vec2<float>(const std::string& key)> sizes) {
    texture_sizes = std::move(sizes);
}

void set_text_sink(std::function<void(const std::string& font, const std::string& text,
                                      const yox::Vec2<float>& position, yox::Color color,
                                      yox::TextJustify justify, float offset)>
                       sink) {
    text_sink = std::move(sink);
}

void reset() {
    // Clears both overrides, so sizes and text go to the engine again.
    texture_sizes = nullptr;
    text_sink = nullptr;
}

}  // namespace gfx::testing
