// The real program run as a user would run it where things are not as they should be: no
// display, damaged or special asset files, an odd data directory. It must say what is
// wrong and stop, or carry on unharmed; never hang, never run unseen.
#include "tests/support/log_capture.h"
#include "tests/support/program.h"
#include "tests/support/save_lock.h"
#include "tests/support/scratch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>  // the moment the save opens its lock
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using test_support::Environment;
using test_support::install_program;
using test_support::Program;

using test_support::make_temp_dir;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the copy's link with a file of these bytes.
void put_file(const fs::path& path, const std::string& bytes) {
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs the program to its end, which must come soon: its exit status and output.
struct Ending {
    int status = -1;
    std::string output;
};

std::optional<Ending> run_to_end(const fs::path& dir, const Environment& environment = {}) {
    Program program(dir / "varnok", dir, dir / "data", {}, environment);
    const std::optional<int> status = program.wait();
    if (!status) {
        program.kill_hard();
        ADD_FAILURE() << "the program kept running:\n" << program.output();
        return std::nullopt;
    }
    return Ending{*status, program.output()};
}

// Without a display the program says so and stops, instead of running unseen on a driver
// without output, naming the display it could not open when one was named; any other
// failure of SDL's start carries SDL's own reason.
TEST(Program, AFailedStartSaysWhyAndStops) {
    const struct {
        const char* what;
        Environment environment;
        const char* message;
    } cases[] = {
        {"no display",
         {{}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
         "SDL_Init: No display available: set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER for "
         "a headless run"},
        {"a display that is not there",
         {{{"DISPLAY", ":987"}}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
         "SDL_Init: No display available: DISPLAY=:987 could not be opened"},
        {"unknown driver",
         {{{"SDL_VIDEODRIVER", "nosuchdriver"}}, {}},
         "SDL_Init: nosuchdriver not available"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = make_temp_dir("start" + std::to_string(n++));
        install_program(dir, {});
        const std::optional<Ending> end = run_to_end(dir, c.environment);
        if (!end) continue;  // a failure already; the other cases still run
        ASSERT_TRUE(WIFEXITED(end->status));
        EXPECT_NE(WEXITSTATUS(end->status), 0);
        EXPECT_NE(end->output.find(c.message), std::string::npos) << end->output;
        fs::remove_all(dir);
    }
}

struct Damage {
    const char* what;
    const char* file;  // under assets/
    const char* message;
    std::string reason;
};

// A damaged asset ends the start-up at once with the file and the reason.
TEST(Program, ADamagedAssetEndsTheStartWithItsReason) {
    const fs::path assets = test_support::program_dir() / "assets";
    const std::string font = read_bytes(assets / "fonts/PressStart2P-Regular.ttf");
    const std::string png_start = read_bytes(assets / "images/background.png").substr(0, 33);
    const std::vector<Damage> cases = {
        {"fifo", "images/cursor.png", "Failed to load texture: ", "not a regular file"},
        {"10 GB", "images/background.png",
         "Failed to load texture: ", "File is larger than 64 MiB"},
        {"cut 50000", "fonts/PressStart2P-Regular.ttf",
         "Failed to load font: ", "Font file is cut short"},
        {"cut 116000", "fonts/PressStart2P-Regular.ttf",
         "Failed to load font: ", "Font file is cut short"},
    };
    int n = 0;
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = make_temp_dir("damage" + std::to_string(n++));
        install_program(dir, {});
        const fs::path damaged = dir / "assets" / c.file;
        const std::string what = c.what;
        if (what == "fifo") {
            fs::remove(damaged);
            ASSERT_EQ(::mkfifo(damaged.c_str(), 0600), 0);
        } else if (what == "10 GB") {
            put_file(damaged, png_start);
            ASSERT_EQ(::truncate(damaged.c_str(), off_t{10} << 30), 0);
        } else {
            put_file(damaged, font.substr(0, what == "cut 50000" ? 50000 : 116000));
        }
        const std::optional<Ending> end = run_to_end(dir);
        if (!end) continue;  // a failure already; the other cases still run
        ASSERT_TRUE(WIFEXITED(end->status));
        EXPECT_EQ(WEXITSTATUS(end->status), 255);
        EXPECT_NE(end->output.find(c.message + damaged.string() + ": " + c.reason),
                  std::string::npos)
            << end->output;
        fs::remove_all(dir);
    }
}

// The window's icon is read from the working directory and is optional: a FIFO in its place
// there is passed over without waiting for a writer, and the program runs on as usual.
TEST(Program, AFifoForTheIconIsPassedOver) {
    const fs::path dir = make_temp_dir("fifo-icon");
    install_program(dir, {});
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directories(elsewhere / "assets/images");
    const fs::path icon = elsewhere / "assets/images/icon.png";
    ASSERT_EQ(::mkfifo(icon.c_str(), 0600), 0);
    Program program(dir / "varnok", elsewhere, dir / "data");
    const bool still_running = !program.wait(std::chrono::milliseconds(1500)).has_value();
    EXPECT_TRUE(still_running) << program.output();
    // Past the icon: the title screen, whose best score makes the per-user folder.
    EXPECT_TRUE(program.wait_for_path(dir / "data/quillora/varnok")) << program.output();
    // A reader stuck in its open would let a writer in; none is there.
    const int writer = ::open(icon.c_str(), O_WRONLY | O_NONBLOCK);
    const int error = errno;
    if (writer >= 0) ::close(writer);
    EXPECT_LT(writer, 0) << "the program waits on the FIFO";
    EXPECT_EQ(error, ENXIO);
    program.terminate();
    const std::optional<int> status = program.wait();
    if (!status) program.kill_hard();
    ASSERT_TRUE(status.has_value()) << "the program did not close";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0) << program.output();
    fs::remove_all(dir);
}

// An empty or relative XDG_DATA_HOME is no data directory: the best score goes under HOME,
// not to the filesystem root or below the working directory.
TEST(Program, AnEmptyOrRelativeDataHomeMeansTheDefaultUnderHome) {
    int n = 0;
    for (const char* value : {"", "relative-data"}) {
        SCOPED_TRACE(std::string("\"") + value + '"');
        const fs::path dir = make_temp_dir("data-home" + std::to_string(n++));
        install_program(dir, {});
        const fs::path home = dir / "home";
        fs::create_directories(home);
        Program program(dir / "varnok", dir, dir / "unused", {},
                        {{{"XDG_DATA_HOME", value}, {"HOME", home.string()}}, {}});
        const bool still_running = !program.wait(std::chrono::milliseconds(1500)).has_value();
        EXPECT_TRUE(still_running) << program.output();
        // The title screen reads the best score, making the folder, however slow the start.
        EXPECT_TRUE(program.wait_for_path(home / ".local/share/quillora/varnok"))
            << program.output();
        program.terminate();
        const std::optional<int> status = program.wait();
        if (!status) program.kill_hard();
        ASSERT_TRUE(status.has_value());
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.output();
        EXPECT_TRUE(fs::is_directory(home / ".local/share/quillora/varnok")) << program.output();
        EXPECT_FALSE(fs::exists(dir / "relative-data"));
        EXPECT_EQ(program.output().find("Couldn't create directory"), std::string::npos)
            << program.output();
        fs::remove_all(dir);
    }
}

// A run played to a game over by the preloaded player, with 0 stored as the best, so that
// the run's score is a new best to save. The data folder is made beforehand, for a test to
// take the save's lock first.
class GameOver : public ::testing::Test {
protected:
    void SetUp() override {
        dir = make_temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        install_program(dir, {});
        folder = dir / "data/quillora/varnok";
        fs::create_directories(folder);
        std::ofstream(folder / "highscore.txt") << "0";
        std::ofstream(dir / "frames", std::ios::binary)
            << std::string(2 * sizeof(std::uint64_t), '\0');
    }
    void TearDown() override { fs::remove_all(dir); }

    Environment player() const {
        Environment environment;
        environment.set.emplace_back("LD_PRELOAD", YOX_PLAY_TO_GAME_OVER);
        environment.set.emplace_back("YOX_PLAY_FRAMES", (dir / "frames").string());
        // gcc's AddressSanitizer wants its runtime first among the libraries; the player is.
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.set.emplace_back("ASAN_OPTIONS", std::string(asan && *asan ? asan : "") +
                                                         (asan && *asan ? ":" : "") +
                                                         "verify_asan_link_order=0");
        return environment;
    }
    // What the player counted: the frames shown, then the score the game-over screen showed.
    std::uint64_t counted(int index) const {
        std::ifstream in(dir / "frames", std::ios::binary);
        std::uint64_t values[2] = {0, 0};
        in.read(reinterpret_cast<char*>(values), sizeof values);
        return values[index];
    }
    std::uint64_t frames_shown() const { return counted(0); }
    std::uint64_t score_shown() const { return counted(1); }
    // The warnings of the output that tell of a failed save.
    static std::vector<std::string> failed_saves(const std::string& output) {
        std::vector<std::string> messages;
        for (const auto& [level, message] : test_support::log_entries(output))
            if (level == "WARN " && message.rfind("Could not save best score", 0) == 0)
                messages.push_back(message);
        return messages;
    }
    // A check that fails on the way leaves no game running.
    struct Reaper {
        explicit Reaper(Program& running) : program(running) {}
        ~Reaper() {
            if (!collected) program.kill_hard();
        }
        Program& program;
        bool collected = false;
    };
    // False when the program ended, or hung, before a save failed.
    static bool wait_for_a_failed_save(const Program& program) {
        bool failed = false;
        test_support::wait_until([&] {
            failed = !failed_saves(program.output()).empty();
            return failed || program.has_ended();
        });
        return failed;
    }
    // SIGTERM must end the game at once and cleanly, not by a signal.
    static void end_by_sigterm(Program& program, Reaper& reaper) {
        program.terminate();
        const std::optional<int> status = program.wait();
        reaper.collected = status.has_value();
        ASSERT_TRUE(status.has_value()) << "SIGTERM did not end the game";
        EXPECT_FALSE(WIFSIGNALED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << program.output();
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Waits for the run's save to fail and checks that the game then goes on drawing, saying
    // so once, with the stored best unchanged and nothing left beside it, until SIGTERM ends
    // it at once.
    void expect_the_game_to_go_on(Program& program, const std::string& reason) {
        Reaper reaper(program);
        ASSERT_TRUE(wait_for_a_failed_save(program)) << "no game over came:\n" << program.output();
        ASSERT_FALSE(program.has_ended()) << "the game ended:\n" << program.output();
        const std::uint64_t frames = frames_shown();
        EXPECT_TRUE(test_support::wait_until(
            [&] { return frames_shown() > frames + 200 || program.has_ended(); }));
        ASSERT_FALSE(program.has_ended()) << "the game ended:\n" << program.output();
        const std::vector<std::string> failed = failed_saves(program.output());
        ASSERT_EQ(failed.size(), 1u) << program.output();
        EXPECT_EQ(failed[0], "Could not save best score " + (folder / "highscore.txt").string() +
                                 ": " + reason);
        EXPECT_EQ(read_bytes(folder / "highscore.txt"), "0");
        EXPECT_EQ(entries(), (std::vector<std::string>{"highscore.txt", "highscore.txt.lock"}));
        end_by_sigterm(program, reaper);
    }

    fs::path dir, folder;
};

// Another program holding the save's lock for good: the game gives the save up and goes on.
TEST_F(GameOver, ALockHeldElsewhereNeverHoldsTheGame) {
    const fs::path lock_path = folder / "highscore.txt.lock";
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    Program program(dir / "varnok", dir, dir / "data", {}, player());
    expect_the_game_to_go_on(program,
                             lock_path.string() + ": held by another process for over a second");
    ::close(holder);
}

// SIGTERM while the save waits for a lock held elsewhere ends that wait and the game: the
// save gives up at once, saying why, rather than at the end of its patience, and so does
// the last try at the quit, the lock being held still.
TEST_F(GameOver, SigtermWhileTheSaveWaitsForTheLockEndsTheGame) {
    const fs::path lock_path = folder / "highscore.txt.lock";
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    // Only a save opens the lock file: its opening is the moment the save starts to wait.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN), 0);
    const auto lock_opened = [watch] {
        alignas(inotify_event) char buffer[4096];
        const ssize_t got = ::read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::string(event->name) == "highscore.txt.lock") return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return false;
    };
    Program program(dir / "varnok", dir, dir / "data", {}, player());
    Reaper reaper(program);
    ASSERT_TRUE(test_support::wait_until([&] { return lock_opened() || program.has_ended(); }))
        << program.output();
    ASSERT_FALSE(program.has_ended()) << "the game ended:\n" << program.output();
    ASSERT_NO_FATAL_FAILURE(end_by_sigterm(program, reaper));
    const std::string given_up = "Could not save best score " +
                                 (folder / "highscore.txt").string() + ": " + lock_path.string() +
                                 ": given up, the program is quitting";
    EXPECT_EQ(failed_saves(program.output()), (std::vector<std::string>{given_up, given_up}))
        << program.output();
    EXPECT_EQ(read_bytes(folder / "highscore.txt"), "0");
    ::close(watch);
    ::close(holder);
}

// Under `ulimit -f 0` the save's write fails with its reason instead of ending the game.
TEST_F(GameOver, AFileSizeLimitFailsTheSaveAndTheGameGoesOn) {
    Program program(dir / "varnok", dir, dir / "data", {}, player(), rlim_t{0});
    expect_the_game_to_go_on(program, "File too large");
}

// The lock held elsewhere at the game over, then freed: the best that could not be saved
// then is stored when the game is asked to quit.
TEST_F(GameOver, ABestTheLockKeptFromItsGameOverIsStoredAtTheQuit) {
    const fs::path lock_path = folder / "highscore.txt.lock";
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    Program program(dir / "varnok", dir, dir / "data", {}, player());
    Reaper reaper(program);
    ASSERT_TRUE(wait_for_a_failed_save(program)) << "no game over came:\n" << program.output();
    ::close(holder);
    // The game-over screen shows the score once the save has given up.
    ASSERT_TRUE(test_support::wait_until([&] { return score_shown() > 0 || program.has_ended(); }));
    ASSERT_FALSE(program.has_ended()) << "the game ended:\n" << program.output();
    EXPECT_EQ(read_bytes(folder / "highscore.txt"), "0");
    ASSERT_NO_FATAL_FAILURE(end_by_sigterm(program, reaper));
    EXPECT_EQ(read_bytes(folder / "highscore.txt"), std::to_string(score_shown()));
    EXPECT_EQ(failed_saves(program.output()).size(), 1u) << program.output();
    EXPECT_EQ(entries(), (std::vector<std::string>{"highscore.txt", "highscore.txt.lock"}));
}

// Under `ulimit -f 0` with its output going to a file, as a shell's redirection puts it,
// the first log line (here that there is no sound) fails like the save does, and the game
// plays on to its game over and past it.
TEST_F(GameOver, AFileSizeLimitOnItsOutputFileNeverEndsTheGame) {
    Environment environment = player();
    environment.set.emplace_back("SDL_AUDIODRIVER", "nosuchdriver");
    Program program(dir / "varnok", dir, dir / "data", {}, environment, rlim_t{0},
                    test_support::LimitedOutput::INTO_FILE);
    Reaper reaper(program);
    ASSERT_TRUE(test_support::wait_until([&] { return score_shown() > 0 || program.has_ended(); }))
        << "no game over came";
    const std::uint64_t frames = frames_shown();
    EXPECT_TRUE(test_support::wait_until(
        [&] { return frames_shown() > frames + 200 || program.has_ended(); }));
    ASSERT_FALSE(program.has_ended()) << "the game ended";
    ASSERT_NO_FATAL_FAILURE(end_by_sigterm(program, reaper));
    // Nothing could be written: the limit was in force.
    EXPECT_EQ(program.output(), "");
    EXPECT_EQ(read_bytes(folder / "highscore.txt"), "0");
}

}  // namespace
