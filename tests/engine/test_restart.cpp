// Handles that outlive the engine they came from: released after a restart, they must
// free nothing of the new engine, and the new engine must keep working. And the settings the
// engine reports across a restart: what it reports is what the new engine does.
#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/internal.h"
#include "engine/sound.h"
#include "engine/testing.h"
#include "platform/testing.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Kind {
    const char* name;
    std::function<std::shared_ptr<void>()> make;
};

const Kind kinds[] = {
    {"Texture", [] { return std::shared_ptr<void>(yox::assets::create_texture(16, 16)); }},
    {"LoadedTexture",
     [] { return std::shared_ptr<void>(yox::assets::load_texture("assets/images/crate.png")); }},
    {"Font",
     [] {
         return std::shared_ptr<void>(
             yox::assets::load_font("assets/fonts/PressStart2P-Regular.ttf", 12.0f));
     }},
    {"Sample",
     [] { return std::shared_ptr<void>(yox::assets::load_sample("assets/sounds/hit.wav")); }},
    {"Music",
     [] { return std::shared_ptr<void>(yox::assets::load_music("assets/sounds/boss.wav")); }},
};

void PrintTo(const Kind& kind, std::ostream* os) { *os << kind.name; }

class Restart : public ::testing::TestWithParam<Kind> {
protected:
    static void SetUpTestSuite() { setenv("YOX_CONFIG", "", 1); }
};

// The new engine draws and reads back as a fresh one does.
void expect_engine_draws() {
    auto target = yox::assets::create_texture(8, 8);
    yox::display::set_render_target(target);
    yox::draw::clear_color({0, 0, 0, 255});
    yox::draw::rect_fill({{2.0f, 2.0f}, {4.0f, 4.0f}}, {10, 200, 30, 255});
    SDL_Renderer* renderer = yox::display::get_renderer();
    const SDL_Rect at{3, 3, 1, 1};
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, &at);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    const auto* p = static_cast<const Uint8*>(surface->pixels);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 30);
    SDL_DestroySurface(surface);
    yox::display::reset_render_target();
}

TEST_P(Restart, AHandleReleasedAfterARestartFreesNothingOfTheNewEngine) {
    yox::core::init(64, 64, 1);
    std::shared_ptr<void> handle = GetParam().make();
    ASSERT_NE(handle, nullptr);
    yox::core::shutdown();
    yox::core::init(64, 64, 1);
    // A handle of the new engine made before the old one goes: it must survive the release.
    std::shared_ptr<void> fresh = GetParam().make();
    handle.reset();
    expect_engine_draws();
    fresh.reset();
    yox::core::shutdown();
}

TEST_P(Restart, AHandleReleasedWhileTheEngineIsDownIsHarmless) {
    yox::core::init(64, 64, 1);
    std::shared_ptr<void> handle = GetParam().make();
    yox::core::shutdown();
    handle.reset();
    yox::core::init(64, 64, 1);
    expect_engine_draws();
    yox::core::shutdown();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Restart, ::testing::ValuesIn(kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

// Each setting is made on the old engine and read back on the new one, both as the module
// reports it and as the new mixer and its tracks have it.
TEST(RestartedSound, PlaysWithTheSettingsItReports) {
    using namespace yox::sound;
    setenv("YOX_CONFIG", "", 1);
    yox::core::init(64, 64, 1);
    set_master_volume(0.25f);
    set_sfx_volume(0.5f);
    set_bus_volume(Bus::AUX1, 0.3f);
    set_music_volume(0.4f);
    set_listener({100.0f, 0.0f}, {0.0f, 0.0f});
    set_spatial_mode(SpatialMode::POSITIONAL_3D);
    yox::core::shutdown();
    yox::core::init(64, 64, 1);

    EXPECT_FLOAT_EQ(get_master_volume(), 0.25f);
    EXPECT_FLOAT_EQ(MIX_GetMixerGain(get_mixer()), 0.25f) << "the new mixer's own gain";

    const auto sample = yox::assets::load_sample("assets/sounds/hit.wav");
    ASSERT_NE(sample, nullptr);
    PlayOptions looping;
    looping.loop = true;
    const SoundHandle effect = play(sample, looping);
    ASSERT_TRUE(effect.is_playing());
    EXPECT_FLOAT_EQ(get_sfx_volume(), 0.5f);
    EXPECT_FLOAT_EQ(MIX_GetTrackGain(detail::voice_track(effect.index)), 0.5f);

    PlayOptions aux = looping;
    aux.bus = Bus::AUX1;
    const SoundHandle other = play(sample, aux);
    ASSERT_TRUE(other.is_playing());
    EXPECT_FLOAT_EQ(get_bus_volume(Bus::AUX1), 0.3f);
    EXPECT_FLOAT_EQ(MIX_GetTrackGain(detail::voice_track(other.index)), 0.3f);

    // Straight below the listener: placed in 3D, ahead on the z axis.
    EXPECT_EQ(get_listener(), (yox::Vec2<float>{100.0f, 0.0f}));
    const SoundHandle placed = play_positional(sample, {100.0f, 50.0f}, looping);
    ASSERT_TRUE(placed.is_playing());
    EXPECT_EQ(detail::voice_sent(placed.index).position_sends, 1);
    EXPECT_FLOAT_EQ(detail::voice_sent(placed.index).position.x, 0.0f);
    EXPECT_FLOAT_EQ(detail::voice_sent(placed.index).position.z, 1.0f);

    play_music(sample, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(get_music_volume(), 0.4f);
    EXPECT_FLOAT_EQ(detail::sent_music_gain(), 0.4f);

    // The other tests of this program start from the defaults.
    set_master_volume(1.0f);
    for (Bus bus : {Bus::SFX, Bus::MUSIC, Bus::AUX1}) set_bus_volume(bus, 1.0f);
    set_listener({0.0f, 0.0f}, {0.0f, 0.0f});
    set_spatial_mode(SpatialMode::STEREO);
    yox::core::shutdown();
}

// The old engine's pads and held buttons are gone with it: the new one starts with none, and
// a pad plugged into it works.
TEST(RestartedInput, StartsWithNoPadAndNothingHeld) {
    using namespace yox::input;
    setenv("YOX_CONFIG", "", 1);
    yox::core::init(64, 64, 1);
    sdl3::seam::VirtualGamepad pad;
    pad.vendor_id = 0x1209;
    pad.product_id = 7;
    SDL_JoystickID id = 0;
    ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(pad, &id));
    yox::core::update();
    ASSERT_TRUE(is_controller_connected(0));
    _key_down(SDL_SCANCODE_A, false);
    _mouse_button_down(1);
    _controller_button_down(id, 0);
    yox::core::shutdown();
    yox::core::init(64, 64, 1);

    EXPECT_EQ(get_controller_count(), 0u);
    EXPECT_FALSE(is_controller_connected(ANY_CONTROLLER));
    EXPECT_FALSE(controller_has_rumble(ANY_CONTROLLER));
    EXPECT_FALSE(rumble_controller(ANY_CONTROLLER, 1.0f, 1.0f, 10));
    EXPECT_FALSE(get_controller_button(ANY_CONTROLLER, ControllerButton::SOUTH));
    EXPECT_FALSE(get_key(Key::A));
    EXPECT_FALSE(get_mouse().down[1]);

    SDL_JoystickID again = 0;
    ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(pad, &again));
    yox::core::update();
    EXPECT_TRUE(is_controller_connected(0));
    EXPECT_EQ(get_controller_count(), 1u);
    EXPECT_TRUE(controller_has_rumble(0));
    EXPECT_TRUE(sdl3::seam::detach_virtual_gamepad(again));
    yox::core::update();
    EXPECT_EQ(get_controller_count(), 0u);
    yox::core::shutdown();
}

}  // namespace
