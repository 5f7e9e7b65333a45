/*
 * Acts as the loading scene. init loads every texture, sample, music track and font listed by the
 * content tables from the assets directory, then sets the icon, the title and the blend mode,
 * binds the controls, hides the system cursor and starts the music. Because everything is done in
 * init, the first update hands over to the menu.
 */
#include "game/init.h"

#include "engine/assets.h"
#include "engine/color.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/sound.h"
#include "engine/types.h"
#include "game/content.h"
#include "game/controls.h"

#include <string>

Init::Init(yox::scene::SceneManager<ProgramState>& manager) : Scene(manager) {}

void Init::init() {
    // This title shows only while the assets load and is replaced once loading ends.
    yox::display::set_title("Setting up");
    const std::string assets = "assets/";
    for (const char* key : content::TEXTURES)
        yox::assets::load_texture(assets + content::image_file(key), key);
    for (const content::SoundEffect& effect : content::SOUND_EFFECTS)
        yox::assets::load_sample(assets + content::sound_file(effect.key), effect.key);
    yox::assets::load_music(assets + content::sound_file(content::MUSIC), content::MUSIC);
    for (const content::FontSize& font : content::FONT_SIZES)
        yox::assets::load_font(assets + content::FONT_FILE, font.size, font.key,
                               yox::FontStyle::PIXEL);
    // Read from the working directory, not the registries; a missing icon is fine.
    yox::display::set_icon(assets + content::image_file("icon"));
    yox::display::set_title("Varnok 2.0");
    yox::display::set_blend_mode(yox::BlendMode::BLEND);
    controls::bind();
    // The scenes draw the "cursor" texture themselves.
    yox::input::set_cursor_visible(false);
    yox::sound::play_music(yox::assets::get_music(content::MUSIC), 0.5f, 0.0f);
}

// Loading is already finished, so the first frame moves on.
void Init::update(float) { manager.set_next_scene(ProgramState::MENU); }

void Init::draw() { yox::draw::clear_color(yox::Color{0, 0, 0, 255}); }
