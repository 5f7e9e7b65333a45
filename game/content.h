// The game's assets: the one list that the loading scene loads, the sound helpers tune and the
// asset generator makes. Plain data, so the generator can include it without the engine.
#pragma once

#include <string>

namespace content {

// Files are named relative to the assets folder beside the executable.
inline std::string image_file(const char* key) { return std::string("images/") + key + ".png"; }
inline std::string sound_file(const char* key) { return std::string("sounds/") + key + ".wav"; }

// In loading order.
inline constexpr const char* TEXTURES[] = {
    "background",     "box_laserbeam", "crate",      "crate_health",    "crate_rapidfire",
    "crate_ricochet", "cursor",        "helicopter", "helicopter_hurt", "icon",
    "laserbeam",      "mine",          "player",     "player_hurt",
};

// A sound effect and how the game plays it: its priority, pitch variance and the duck of the
// music bus it asks for.
struct SoundEffect {
    const char* key;
    int priority = 0;
    float pitch_variance = 0.0f;
    float duck_level = 1.0f;  // 1: no duck
    float duck_hold = 0.0f;
};

// In loading order.
inline constexpr SoundEffect SOUND_EFFECTS[] = {
    {"shoot", 0, 0.06f},
    {"enemy_shoot", 0, 0.06f},
    {"laser"},
    {"hit", 0, 0.06f},
    {"explosion", 1, 0.08f},
    {"big_explosion", 2, 0.05f, 0.5f, 0.8f},
    {"pickup", 1},
    {"jump", 0, 0.06f},
    {"hurt", 1},
    {"select"},
    {"combo", 1},
    {"wave", 1},
    {"boss", 2, 0.0f, 0.3f, 1.3f},
    {"gameover", 2, 0.0f, 0.3f, 1.6f},
    {"mine", 0, 0.06f},
    {"laser_loop"},
};

// The music: a stereo sound file loaded apart from the effects.
inline constexpr const char* MUSIC = "music";

inline constexpr const char* FONT_FILE = "fonts/PressStart2P-Regular.ttf";

struct FontSize {
    const char* key;
    float size;
};

// One font at five sizes, all with pixel hinting.
inline constexpr FontSize FONT_SIZES[] = {
    {"font_s", 12.0f},  {"font_m", 16.0f},     {"font_l", 24.0f},
    {"font_xl", 48.0f}, {"font_title", 72.0f},
};

}  // namespace content
