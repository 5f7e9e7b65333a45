#include "game/init.h"

#include "game/controls.h"

#include <string>

namespace {

constexpr const char* TEXTURE_KEYS[] = {
    "background",     "box_laserbeam", "crate",      "crate_health",    "crate_rapidfire",
    "crate_ricochet", "cursor",        "helicopter", "helicopter_hurt", "icon",
    "laserbeam",      "mine",          "player",     "player_hurt",
};

constexpr const char* SAMPLE_KEYS[] = {
    "shoot", "enemy_shoot", "laser", "hit",  "explosion", "big_explosion", "pickup", "jump",
    "hurt",  "select",      "combo", "wave", "boss",      "gameover",      "mine",   "laser_loop",
};

struct FontSize {
    const char* key;
    float size;
};

constexpr FontSize FONT_SIZES[] = {
    {"font_s", 12.0f},  {"font_m", 16.0f},     {"font_l", 24.0f},
    {"font_xl", 48.0f}, {"font_title", 72.0f},
};

}  // namespace

Init::Init(yox::scene::SceneManager<ProgramState>& manager) : Scene(manager) {}

void Init::init() {
    yox::display::set_title("Setting up");
    for (const char* key : TEXTURE_KEYS)
        yox::assets::load_texture(std::string("assets/images/") + key + ".png", key);
    for (const char* key : SAMPLE_KEYS)
        yox::assets::load_sample(std::string("assets/sounds/") + key + ".wav", key);
    yox::assets::load_music("assets/sounds/music.wav", "music");
    for (const FontSize& font : FONT_SIZES)
        yox::assets::load_font("assets/fonts/PressStart2P-Regular.ttf", font.size, font.key,
                               yox::FontStyle::PIXEL);
    // Read from the working directory, not the registries; a missing icon is fine.
    yox::display::set_icon("assets/images/icon.png");
    yox::display::set_title("Varnok 2.0");
    yox::display::set_blend_mode(yox::BlendMode::BLEND);
    controls::bind();
    // The scenes draw the "cursor" texture themselves.
    yox::input::set_cursor_visible(false);
    yox::sound::play_music(yox::assets::get_music("music"), 0.5f, 0.0f);
}

void Init::update(float) { manager.set_next_scene(ProgramState::MENU); }

void Init::draw() { yox::draw::clear_color(yox::Color{0, 0, 0, 255}); }
