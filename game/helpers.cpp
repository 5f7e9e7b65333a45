#include "game/helpers.h"

#include "engine/assets.h"
#include "engine/draw.h"
#include "engine/log.h"
#include "engine/util.h"
#include "game/content.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <utility>

namespace {

// An effect's tuning by key; a key the game does not list plays untuned.
content::SoundEffect tuning_for(const std::string& key) {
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
// A best score is a few digits; a bigger file is not one and is not read.
constexpr std::size_t MAX_SCORE_FILE_SIZE = 4096;

// The file's path; "" when there is no per-user directory.
std::string highscore_path() {
    const std::string directory = yox::assets::get_save_path(SAVE_ORGANISATION, SAVE_APPLICATION);
    return directory.empty() ? std::string() : directory + SAVE_FILE;
}

struct ScoreReading {
    int score = 0;
    std::string problem;  // why the file must be left alone; empty when missing or a score
};

ScoreReading read_score(const yox::assets::SaveFile& file) {
    if (!file.problem.empty()) return {0, file.problem};
    if (!file.found) return {};
    std::string text = file.data;
    // Editors may put a byte-order mark in front.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream in(text);
    int value = 0;
    // On overflow the extraction stores the limit and fails; the failure is what counts.
    if (!(in >> value) || value < 0) return {0, "no best score in it"};
    return {value, {}};
}

// What could not be stored, so that the run still shows its own best; tied to the path,
// since a file elsewhere knows nothing of it.
struct Unsaved {
    std::string path;
    int best = 0;
};
Unsaved unsaved;

int unsaved_best(const std::string& path) { return unsaved.path == path ? unsaved.best : 0; }

void keep_unsaved(const std::string& path, int score) {
    unsaved = {path, std::max(score, unsaved_best(path))};
}

// A file that cannot be trusted is never written over: it may hold a best score that only
// a person can bring back. Each problem is told once, until the file is fine again.
std::string reported_problem;

void note_problem(const std::string& path, const std::string& problem) {
    const std::string key = problem.empty() ? std::string() : path + ": " + problem;
    if (key == reported_problem) return;
    reported_problem = key;
    if (!key.empty())
        yox::log::warn("Could not read best score {}; it is kept and not written over", key);
}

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
    options.attenuation = {100.0f, 1000.0f, yox::sound::AttenuationModel::INVERSE};
    play_sample(key, x, options);
    // The music ducks even when the sound found no voice.
    if (tuning.duck_level < 1.0f) duck_music(tuning.duck_level, tuning.duck_hold, 0.2f);
}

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
    const std::string path = highscore_path();
    if (path.empty()) return 0;
    const ScoreReading reading = read_score(yox::assets::inspect_save(
        SAVE_ORGANISATION, SAVE_APPLICATION, SAVE_FILE, MAX_SCORE_FILE_SIZE));
    note_problem(path, reading.problem);
    return std::max(reading.score, unsaved_best(path));
}

void save(int score) {
    const std::string path = highscore_path();
    if (path.empty()) {
        yox::log::warn("Could not save best score {}: {}", SAVE_FILE, SDL_GetError());
        return;
    }
    // A best that could not be stored before goes with this one, whatever this run scored.
    score = std::max(score, unsaved_best(path));
    // Read again under the lock: another instance may have stored a better score since.
    // Without the lock the file is not read, and what is known of it stands.
    std::optional<ScoreReading> reading;
    const bool saved = yox::assets::update_save(
        SAVE_ORGANISATION, SAVE_APPLICATION, SAVE_FILE, MAX_SCORE_FILE_SIZE,
        [&](const yox::assets::SaveFile& file) -> std::optional<std::string> {
            reading = read_score(file);
            if (!reading->problem.empty() || (file.found && reading->score >= score))
                return std::nullopt;
            return std::to_string(score);
        });
    if (reading) note_problem(path, reading->problem);
    if (reading && !reading->problem.empty()) {
        keep_unsaved(path, score);
        return;
    }
    if (!saved) {
        yox::log::warn("Could not save best score {}: {}", path, SDL_GetError());
        keep_unsaved(path, score);
        return;
    }
    // Stored, or the file already holds as much.
    if (unsaved.path == path) unsaved = {};
}

void retry() {
    if (unsaved_best(highscore_path()) > 0) save(0);
}

}  // namespace highscore

namespace audio::testing {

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
    texture_sizes = nullptr;
    text_sink = nullptr;
}

}  // namespace gfx::testing
