/*
 * Tests the game's loading scene in-process and the installed program as a child process. The
 * first test runs Init's init() and then checks what loading left behind: textures sized like
 * their files, one distinct sample per sound effect, fonts and their sizes, render and cursor
 * state, music, input bindings, and the hand-over to the menu. The second compares the generator's
 * record with the loading list. The last two install the program into a fresh temporary directory,
 * run it, and judge it by its exit status and output; each removes its directory only at the end.
 */
#include "engine/yox.h"
#include "game/content.h"
#include "game/init.h"
#include "tests/support/engine_start.h"
#include "tests/support/headless_game.h"
#include "tests/support/program.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using test_support::program_dir;

using test_support::make_temp_dir;

TEST(Loading, FillsTheRegistriesNamesTheWindowAndHandsOverToTheTitle) {
    test_support::start_engine();
    yox::input::clear_actions();
    yox::scene::SceneManager<ProgramState> manager;
    // Init gets the manager so that its update can request the next scene there; every check below
    // reads state that init() left behind.
    Init scene(manager);
    scene.init();

    EXPECT_STREQ(SDL_GetWindowTitle(yox::display::get_window()), "Varnok 2.0");

    for (const char* key : content::TEXTURES) {
        SCOPED_TRACE(key);
        // The key names the file of the same name: its size is the image's.
        SDL_Surface* image =
            IMG_Load(yox::assets::get_path("assets/" + content::image_file(key)).c_str());
        // A file that cannot be read stops this test here, before image->w and image->h would be
        // read through a null pointer.
        ASSERT_NE(image, nullptr);
        const yox::Vec2<float> size = yox::util::get_texture_size(yox::assets::get_texture(key));
        EXPECT_EQ(size.x, static_cast<float>(image->w));
        EXPECT_EQ(size.y, static_cast<float>(image->h));
        SDL_DestroySurface(image);
    }
    std::set<MIX_Audio*> samples;
    for (const content::SoundEffect& effect : content::SOUND_EFFECTS)
        samples.insert(yox::assets::get_sample(effect.key).get());
    EXPECT_EQ(samples.size(), std::size(content::SOUND_EFFECTS));
    EXPECT_EQ(samples.count(nullptr), 0u);
    for (const content::FontSize& font : content::FONT_SIZES) {
        SCOPED_TRACE(font.key);
        TTF_Font* handle = yox::assets::get_font(font.key).get();
        EXPECT_EQ(TTF_GetFontSize(handle), font.size);
        EXPECT_EQ(TTF_GetFontHinting(handle), TTF_HINTING_MONO);
    }

    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    ASSERT_TRUE(SDL_GetRenderDrawBlendMode(yox::display::get_renderer(), &mode));
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
    EXPECT_FALSE(SDL_CursorVisible());
    EXPECT_TRUE(yox::sound::is_music_playing());
    // This holds only if load_music, asked for a key that is already registered, gives back the
    // same handle that get_music returns.
    EXPECT_EQ(yox::assets::get_music("music"),
              yox::assets::load_music("assets/sounds/not-read.wav", "music"));

    // The bindings are in place: Enter confirms.
    yox::input::simulate_key_down(yox::input::Key::RETURN);
    // The simulated key is only seen as the "confirm" action after a core update has processed it.
    yox::core::update();
    EXPECT_TRUE(yox::input::get_action_down("confirm"));

    // The hand-over request appears only after update() runs with "confirm" down, and it must name
    // MENU.
    EXPECT_FALSE(manager.change_scene);
    scene.update(0.008f);
    EXPECT_TRUE(manager.change_scene);
    EXPECT_EQ(manager.next_scene, ProgramState::MENU);
}

// The generator's record of what it wrote is the loading list, file for file: nothing loaded
// that is not made, nothing made that is not loaded.
TEST(Loading, LoadsExactlyWhatTheGeneratorMakes) {
    std::ifstream in(program_dir() / "assets" / ".generated");
    ASSERT_TRUE(in) << "no record of the generated assets";
    // Multisets keep duplicates, so a file that is written twice or loaded twice makes the
    // comparison fail.
    std::multiset<std::string> generated;
    for (std::string line; std::getline(in, line);) generated.insert(line);
    std::multiset<std::string> loaded;
    for (const char* key : content::TEXTURES) loaded.insert(content::image_file(key));
    for (const content::SoundEffect& effect : content::SOUND_EFFECTS)
        loaded.insert(content::sound_file(effect.key));
    // The music is not among the sound effects, so it is added to the loading list on its own.
    loaded.insert(content::sound_file(content::MUSIC));
    EXPECT_EQ(generated, loaded);
    for (const std::string& file : generated)
        EXPECT_TRUE(fs::is_regular_file(program_dir() / "assets" / file)) << file;
}

using test_support::install_program;
using test_support::Program;

struct MissingCase {
    std::set<std::string> missing;
    std::string message;  // followed by the full path of the first missing file
    std::string first;
};

TEST(Loading, AMissingAssetEndsTheProgramAtTheFirstOneInLoadingOrder) {
    // Each pair reveals the loading order through the file that gets reported. With jump.wav and
    // player_hurt.png both gone, the texture is named, so textures load before samples.
    // laser_loop.wav beats music.wav, so samples come before music. music.wav beats the font, so
    // music comes before fonts.
    const std::vector<MissingCase> cases = {
        {{"sounds/jump.wav"}, "Failed to load sample: ", "sounds/jump.wav"},
        {{"sounds/jump.wav", "images/player_hurt.png"},
         "Failed to load texture: ",
         "images/player_hurt.png"},
        {{"sounds/music.wav", "sounds/laser_loop.wav"},
         "Failed to load sample: ",
         "sounds/laser_loop.wav"},
        {{"fonts/PressStart2P-Regular.ttf", "sounds/music.wav"},
         "Failed to load music: ",
         "sounds/music.wav"},
        {{"fonts/PressStart2P-Regular.ttf"},
         "Failed to load font: ",
         "fonts/PressStart2P-Regular.ttf"},
    };
    int n = 0;
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.first);
        // The counter gives each case its own directory, so files removed for one case never carry
        // over to the next.
        const fs::path dir = make_temp_dir("missing" + std::to_string(n++));
        const fs::path executable = install_program(dir, c.missing);
        Program program(executable, dir, dir);
        const std::optional<int> status = program.wait();
        // The process is killed before the assertion, because a failing ASSERT returns at once and
        // would leave it running.
        if (!status) program.kill_hard();
        ASSERT_TRUE(status.has_value()) << "the program kept running";
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 255);
        const std::string output = program.output();
        // The expected text is the message followed by the missing file's full path under this
        // case's assets folder.
        EXPECT_NE(output.find(c.message + (dir / "assets" / c.first).string()), std::string::npos)
            << output;
        fs::remove_all(dir);
    }
}

// Closing the window (SDL turns SIGTERM into the same quit event) ends the program with 0,
// whatever the arguments; a missing icon in the working directory is not worth a word.
TEST(Program, RunsUntilClosedAndEndsWithStatusZero) {
    const fs::path dir = make_temp_dir("run");
    const fs::path executable = install_program(dir, {});
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere);
    // Running from a directory with no icon in it, and with extra arguments, checks that neither
    // changes the outcome.
    Program program(executable, elsewhere, dir, {"--fullscreen", "ignored"});
    // If no status arrives within 1.5 seconds, the program has survived its start-up.
    const bool still_running = !program.wait(std::chrono::milliseconds(1500)).has_value();
    EXPECT_TRUE(still_running) << program.output();
    // Up to the title screen, whose best score makes the per-user folder: SDL's handler
    // has long since taken SIGTERM over.
    EXPECT_TRUE(program.wait_for_path(dir / "quillora/varnok")) << program.output();
    // Terminating only after the per-user folder exists makes sure the quit arrives once the
    // program is past start-up and showing its title screen.
    program.terminate();
    const std::optional<int> status = program.wait();
    if (!status) program.kill_hard();
    ASSERT_TRUE(status.has_value()) << "the program did not close";
    ASSERT_TRUE(WIFEXITED(*status)) << program.output();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << program.output();
    const std::string output = program.output();
    EXPECT_EQ(output.find("icon"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    fs::remove_all(dir);
}

}  // namespace
