#include "engine/assets.h"
#include "engine/log.h"
#include "game/helpers.h"
#include "tests/support/game_fakes.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_faults.h"
#include "tests/support/save_lock.h"
#include "tests/support/scratch.h"
#include "tests/support/special_files.h"
#include "tests/support/wait.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>  // root's overrides of permission bits, dropped for a test
#include <sys/stat.h>
#include <sys/syscall.h>  // capget, capset: no C library wrapper
#include <sys/wait.h>
#include <unistd.h>

using game_fakes::SoundLog;
using yox::sound::Bus;

namespace {

struct TuningCase {
    const char* key;
    int priority;
    float pitch_variance;
    float duck_level;  // 0: no duck
    float duck_hold;
};

void PrintTo(const TuningCase& c, std::ostream* os) { *os << "'" << c.key << "'"; }

class AudioTuning : public ::testing::TestWithParam<TuningCase> {};

TEST_P(AudioTuning, PlayUsesTheKeysPriorityVarianceAndDuck) {
    const TuningCase c = GetParam();
    SoundLog log;
    audio::play(c.key, 0.7f, 300.0f);

    ASSERT_EQ(log.played.size(), 1u);
    const auto& s = log.played[0];
    EXPECT_EQ(s.key, c.key);
    EXPECT_FLOAT_EQ(s.x, 300.0f);
    EXPECT_FLOAT_EQ(s.options.volume, 0.7f);
    EXPECT_EQ(s.options.priority, c.priority);
    EXPECT_FLOAT_EQ(s.options.pitch_variance, c.pitch_variance);
    EXPECT_FALSE(s.options.loop);
    EXPECT_FLOAT_EQ(s.options.pitch, 1.0f);
    EXPECT_FLOAT_EQ(s.options.pan, 0.0f);
    EXPECT_FLOAT_EQ(s.options.volume_variance, 0.0f);
    EXPECT_FLOAT_EQ(s.options.fade_in, 0.0f);
    EXPECT_EQ(s.options.bus, Bus::SFX);
    EXPECT_FLOAT_EQ(s.options.attenuation.min_distance, 100.0f);
    EXPECT_FLOAT_EQ(s.options.attenuation.max_distance, 1000.0f);
    EXPECT_EQ(s.options.attenuation.model, yox::sound::AttenuationModel::INVERSE);

    if (c.duck_level == 0.0f) {
        EXPECT_TRUE(log.ducks.empty());
    } else {
        ASSERT_EQ(log.ducks.size(), 1u);
        EXPECT_EQ(log.ducks[0].bus, Bus::MUSIC);
        EXPECT_FLOAT_EQ(log.ducks[0].level, c.duck_level);
        EXPECT_FLOAT_EQ(log.ducks[0].hold, c.duck_hold);
        EXPECT_FLOAT_EQ(log.ducks[0].ramp, 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AudioTuning,
    ::testing::Values(TuningCase{"shoot", 0, 0.06f, 0, 0},
                      TuningCase{"enemy_shoot", 0, 0.06f, 0, 0}, TuningCase{"hit", 0, 0.06f, 0, 0},
                      TuningCase{"jump", 0, 0.06f, 0, 0}, TuningCase{"mine", 0, 0.06f, 0, 0},
                      TuningCase{"wave", 1, 0, 0, 0}, TuningCase{"combo", 1, 0, 0, 0},
                      TuningCase{"pickup", 1, 0, 0, 0}, TuningCase{"hurt", 1, 0, 0, 0},
                      TuningCase{"explosion", 1, 0.08f, 0, 0},
                      TuningCase{"big_explosion", 2, 0.05f, 0.5f, 0.8f},
                      TuningCase{"boss", 2, 0, 0.3f, 1.3f},
                      TuningCase{"gameover", 2, 0, 0.3f, 1.6f},
                      // Exact, case-sensitive keys: anything else gets the defaults.
                      TuningCase{"Boss", 0, 0, 0, 0}, TuningCase{"select", 0, 0, 0, 0},
                      TuningCase{"laser", 0, 0, 0, 0}, TuningCase{"explosion ", 0, 0, 0, 0}));

TEST(Audio, DucksTheMusicEvenWhenTheSoundDidNotStart) {
    SoundLog log;  // answers with the empty handle, as a full pool would
    audio::play("boss", 0.9f, 5000.0f);
    ASSERT_EQ(log.ducks.size(), 1u);
    EXPECT_FLOAT_EQ(log.ducks[0].level, 0.3f);
}

TEST(Audio, LoopPlaysLoopedAtPriorityOneWithAFadeInAndNoDuck) {
    SoundLog log;
    log.handle = yox::sound::SoundHandle(7, 3);
    const yox::sound::SoundHandle h = audio::loop("boss", 0.3f, 100.0f);
    EXPECT_EQ(h.index, 7);
    EXPECT_EQ(h.generation, 3u);
    ASSERT_EQ(log.played.size(), 1u);
    const auto& o = log.played[0].options;
    EXPECT_TRUE(o.loop);
    EXPECT_EQ(o.priority, 1);
    EXPECT_FLOAT_EQ(o.fade_in, 0.05f);
    EXPECT_FLOAT_EQ(o.pitch_variance, 0.0f);
    EXPECT_FLOAT_EQ(o.volume, 0.3f);
    EXPECT_FLOAT_EQ(log.played[0].x, 100.0f);
    EXPECT_TRUE(log.ducks.empty());
}

// A per-user directory of its own under a fresh XDG_DATA_HOME.
class HighScore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = test_support::scratch_path("varnok-hs-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        had_old = old != nullptr;
        if (had_old) old_value = old;
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        dir = yox::assets::get_save_path("quillora", "varnok");
        ASSERT_EQ(dir.rfind(root, 0), 0u) << dir;
    }
    void TearDown() override {
        if (had_old) {
            setenv("XDG_DATA_HOME", old_value.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(root);
    }
    void write(const std::string& text) const {
        std::ofstream out(dir + "highscore.txt", std::ios::binary);
        out << text;
    }
    std::string contents() const {
        std::ifstream in(dir + "highscore.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string root, dir, old_value;
    bool had_old = false;
};

TEST_F(HighScore, ParsesTheFileAsAFormattedExtraction) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"  42xyz", 42},
        {"12345", 12345},
        {"\n\t 17\n", 17},
        {"+8", 8},
        {"abc", 0},
        {"-5", 0},
        {"", 0},
        {"   ", 0},
        {"99999999999", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"x42", 0},
        {"007", 7},
        {"\xEF\xBB\xBF"
         "4242",
         4242},
        {"\xEF\xBB\xBF \t4242 \r\n", 4242},
        {"\xEF\xBB\xBF", 0},
        {"\xEF\xBB"
         "4242",
         0},
    };
    for (const auto& c : cases) {
        write(c.text);
        EXPECT_EQ(highscore::load(), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(HighScore, MissingFileReadsAsZero) { EXPECT_EQ(highscore::load(), 0); }

TEST_F(HighScore, SaveWritesOnlyTheDigitsAndLoadsThemBack) {
    highscore::save(7);
    EXPECT_EQ(contents(), "7");
    EXPECT_EQ(highscore::load(), 7);
    highscore::save(12345);  // replaces, not appends
    EXPECT_EQ(contents(), "12345");
    EXPECT_EQ(highscore::load(), 12345);
    EXPECT_FALSE(std::filesystem::exists(dir + "highscore.txt.tmp"));
}

// What a damaged best-score file can look like; the game must never replace one.
struct Unusable {
    const char* name;
    std::string text;  // the file's bytes, when `special` is not set
    bool special = false;
    test_support::Special kind = test_support::Special::FIFO;
    off_t size = 0;
};

TEST_F(HighScore, AnUnusableFileIsToldOnceAndNeverWrittenOver) {
    using test_support::Special;
    const Unusable cases[] = {
        {"letters", "abc"},
        {"empty", ""},
        {"too big a number", "99999999999"},
        {"negative", "-4242"},
        {"over 4 KiB", "4242" + std::string(4093, ' ')},
        {"directory", {}, true, Special::DIRECTORY},
        {"fifo", {}, true, Special::FIFO},
        {"link to /dev/zero", {}, true, Special::DEV_ZERO_LINK},
        {"sparse 1 GiB", {}, true, Special::SPARSE, off_t{1} << 30},
    };
    int index = 0;
    for (const Unusable& c : cases) {
        SCOPED_TRACE(c.name);
        // A data directory for each case, so nothing one case leaves behind meets the next.
        const std::string home = root + "/case" + std::to_string(index++);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        const std::string case_dir = yox::assets::get_save_path("quillora", "varnok");
        ASSERT_EQ(case_dir.rfind(home, 0), 0u);
        const std::string path = case_dir + "highscore.txt";
        if (c.special) {
            test_support::make_special(c.kind, path, c.size);
        } else {
            std::ofstream(path, std::ios::binary) << c.text;
        }
        const auto type = std::filesystem::symlink_status(path).type();

        test_support::LogCapture log;
        {
            const test_support::Deadline deadline(2);
            EXPECT_EQ(highscore::load(), 0);
            highscore::save(100);
            // The run shows its own best although the file keeps its own.
            EXPECT_EQ(highscore::load(), 100);
        }
        const auto warnings = log.take_warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Could not read best score " + path + ": ", 0), 0u)
            << warnings[0];

        EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
        if (c.special && c.kind == Special::SPARSE) {
            EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(c.size));
        }
        if (!c.special) {
            std::ifstream in(path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
        }
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

TEST_F(HighScore, AFileThatIsMendedIsUsedAgain) {
    write("abc");
    test_support::LogCapture log;
    EXPECT_EQ(highscore::load(), 0);
    write("300");
    EXPECT_EQ(highscore::load(), 300);
    highscore::save(400);
    EXPECT_EQ(contents(), "400");
    write("junk");
    EXPECT_EQ(highscore::load(), 0);
    // Damaged again after being fine: told again.
    EXPECT_EQ(log.take_warnings().size(), 2u);
}

TEST_F(HighScore, AFailedSaveWarnsWithThePathAndTheReason) {
    write("50");
    // Root may write anywhere; a directory where the lock file goes stops even root.
    std::filesystem::create_directory(dir + "highscore.txt.lock");
    test_support::LogCapture log;
    highscore::save(100);
    const std::string expected = "Could not save best score " + dir + "highscore.txt: " + dir +
                                 "highscore.txt.lock: Is a directory";
    EXPECT_EQ(log.take_warnings(), std::vector<std::string>{expected});
    EXPECT_EQ(contents(), "50");
    EXPECT_EQ(highscore::load(), 100);  // this run's best, though it could not be kept

    // Tried again once the lock can be had, whatever the later score; once stored, never
    // again over a file changed since.
    std::filesystem::remove(dir + "highscore.txt.lock");
    highscore::save(10);
    EXPECT_EQ(contents(), "100");
    write("60");
    highscore::retry();
    EXPECT_EQ(contents(), "60");
    EXPECT_TRUE(log.take_warnings().empty());
}

// A best kept back by a failed save is stored by a retry alone.
TEST_F(HighScore, ARetryStoresTheBestThatCouldNotBeSaved) {
    write("50");
    highscore::retry();  // nothing kept back: nothing written
    EXPECT_EQ(contents(), "50");
    std::filesystem::create_directory(dir + "highscore.txt.lock");
    test_support::LogCapture log;
    highscore::save(100);
    EXPECT_EQ(log.take_warnings().size(), 1u);
    std::filesystem::remove(dir + "highscore.txt.lock");
    highscore::retry();
    EXPECT_EQ(contents(), "100");
}

// Root passes over permission bits; without its two overrides it meets them as the owner of
// the files does, as any other user would.
class AsTheOwner {
public:
    AsTheOwner() {
        if (::syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~(CAP_TO_MASK(CAP_DAC_OVERRIDE) | CAP_TO_MASK(CAP_DAC_READ_SEARCH));
        changed = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~AsTheOwner() {
        if (changed) ::syscall(SYS_capset, &header, saved);
    }
    AsTheOwner(const AsTheOwner&) = delete;
    AsTheOwner& operator=(const AsTheOwner&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool changed = false;
};

// A folder that takes no new file, its lock file there from before: what failed is making
// the new file in it, so the warning names the folder, not the score file.
TEST_F(HighScore, AFolderThatTakesNoNewFileIsNamedInTheWarning) {
    write("50");
    std::ofstream(dir + "highscore.txt.lock").close();
    namespace fs = std::filesystem;
    const std::string folder = fs::path(dir + "highscore.txt").parent_path();
    fs::permissions(folder, static_cast<fs::perms>(0555));
    test_support::LogCapture log;
    {
        const AsTheOwner owner;
        highscore::save(100);
    }
    fs::permissions(folder, static_cast<fs::perms>(0755));
    EXPECT_EQ(log.take_warnings(),
              std::vector<std::string>{"Could not save best score " + dir +
                                       "highscore.txt: no new file can be made in " + folder +
                                       ": " + std::strerror(EACCES)});
    EXPECT_EQ(contents(), "50");
}

TEST_F(HighScore, NoDataDirectoryMeansAWarningOnSave) {
    // A plain file where the data directory should be: no directory can be made below it.
    const std::string blocker = root + "/not-a-directory";
    std::ofstream(blocker) << "x";
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    test_support::LogCapture log;
    EXPECT_EQ(highscore::load(), 0);
    highscore::save(100);
    const auto warnings = log.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Could not save best score highscore.txt: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(blocker), std::string::npos) << warnings[0];
    std::ifstream in(blocker);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x");
}

// A second instance that started earlier knows a lower best: its save must not undo a better
// one stored since.
TEST_F(HighScore, ASaveNeverLowersTheStoredBest) {
    write("42");
    highscore::save(10);
    EXPECT_EQ(contents(), "42");
    EXPECT_EQ(highscore::load(), 42);
    highscore::save(42);
    EXPECT_EQ(contents(), "42");
    highscore::save(43);
    EXPECT_EQ(contents(), "43");
}

// Savers in processes of their own, each with scores in no order, while this process reads
// the file as often as it can: it is never empty or damaged, never drops, and ends at the
// best score anyone saved, with no temporary left behind.
TEST_F(HighScore, ConcurrentSaversNeverLoseOrLowerTheBest) {
    constexpr int savers = 4, saves = 120;
    std::vector<pid_t> children;
    int best = 0;
    for (int k = 0; k < savers; ++k) {
        std::mt19937 random(static_cast<unsigned>(1000 + k));
        std::uniform_int_distribution<int> score_of(1, 100000);
        std::vector<int> scores(saves);
        for (int& score : scores) best = std::max(best, score = score_of(random));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            yox::log::set_level(yox::log::Level::ERROR);
            for (const int score : scores) highscore::save(score);
            ::_exit(0);
        }
        children.push_back(child);
    }
    int last = 0, samples = 0, empty = 0, drops = 0;
    // Looks without collecting, so that each saver's own exit status is checked below.
    const auto still_running = [&] {
        for (const pid_t child : children) {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) ==
                    0 &&
                info.si_pid == 0)
                return true;
        }
        return false;
    };
    while (still_running()) {
        if (!std::filesystem::exists(dir + "highscore.txt")) continue;
        const std::string text = contents();
        ++samples;
        if (text.empty()) {
            ++empty;
            continue;
        }
        const int value = std::stoi(text);
        if (value < last) ++drops;
        last = std::max(last, value);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_GT(samples, 0);
    EXPECT_EQ(empty, 0) << "of " << samples << " samples";
    EXPECT_EQ(drops, 0) << "of " << samples << " samples";
    EXPECT_EQ(contents(), std::to_string(best));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "highscore.txt" || name == "highscore.txt.lock") << name;
    }
}

// Savers killed at any moment, over and over: whatever they leave, the file holds a score,
// never less than any stored before.
TEST_F(HighScore, SaversKilledMidSaveNeverLeaveTheFileEmptyOrLower) {
    std::mt19937 random(77);
    int last = 0;
    for (int round = 0; round < 25; ++round) {
        std::vector<pid_t> children;
        for (int k = 0; k < 3; ++k) {
            const unsigned seed = random();
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                yox::log::set_level(yox::log::Level::ERROR);
                std::mt19937 own(seed);
                for (;;) highscore::save(std::uniform_int_distribution<int>(1, 1000000)(own));
            }
            children.push_back(child);
        }
        // Not before a score is on file, however slowly the savers start; then at any moment.
        test_support::wait_until([&] { return std::filesystem::exists(dir + "highscore.txt"); });
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(500, 20000)(random)));
        for (const pid_t child : children) ::kill(child, SIGKILL);
        for (const pid_t child : children) ::waitpid(child, nullptr, 0);
        if (!std::filesystem::exists(dir + "highscore.txt")) continue;
        const std::string text = contents();
        ASSERT_FALSE(text.empty()) << "round " << round;
        const int value = std::stoi(text);
        EXPECT_GE(value, last) << "round " << round;
        last = std::max(last, value);
    }
    EXPECT_GT(last, 0);
    EXPECT_EQ(highscore::load(), last);
    // The next save clears what the dead left behind.
    highscore::save(last + 1);
    EXPECT_EQ(contents(), std::to_string(last + 1));
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "highscore.txt" || name == "highscore.txt.lock") << name;
    }
}

// A file that is there but cannot be opened is told once, with the reason, and not taken for
// a file without a score. Root reads every file with permission bits; a write-only file of
// the kernel's refuses even root.
TEST_F(HighScore, AnUnreadableFileIsToldOnceWithTheReason) {
    const std::string path = dir + "highscore.txt";
    if (::geteuid() == 0) {
        std::filesystem::create_symlink("/proc/sys/vm/compact_memory", path);
    } else {
        write("500");
        std::filesystem::permissions(path, std::filesystem::perms::none);
    }
    if (const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK); fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "no file here that refuses to be read";
    }
    test_support::LogCapture log;
    EXPECT_EQ(highscore::load(), 0);
    EXPECT_EQ(highscore::load(), 0);
    highscore::save(100);
    const auto warnings = log.take_warnings();
    ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0], "Could not read best score " + path +
                               ": Permission denied; it is kept and not written over");
    if (::geteuid() != 0) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// What the player is told about a file or a folder that cannot be used says what is there:
// one line each, and the file (or the link) is left as it was.
TEST_F(HighScore, AFileOrFolderThatCannotBeUsedIsToldAsItIs) {
    const struct {
        const char* name;
        void (*make)(const std::string& folder);  // the data folder, not yet there
        std::string problem;       // after "<path>: "; "{folder}" stands for the folder
        std::string lock_problem;  // the save's own, when the lock cannot be had either
        bool non_root = false;     // root enters any folder
    } cases[] = {
        {"a dangling link",
         [](const std::string& folder) {
             std::filesystem::create_directories(folder);
             std::filesystem::create_symlink(folder + "gone.txt", folder + "highscore.txt");
         },
         "a link to {folder}gone.txt, which is missing", ""},
        {"a folder that is a link to itself",
         [](const std::string& folder) {
             const std::filesystem::path path = std::filesystem::path(folder).parent_path();
             std::filesystem::create_directories(path.parent_path());
             std::filesystem::create_symlink(path.filename(), path);
         },
         "Too many levels of symbolic links", "Too many levels of symbolic links"},
        {"a file in the folder's place",
         [](const std::string& folder) {
             const std::filesystem::path path = std::filesystem::path(folder).parent_path();
             std::filesystem::create_directories(path.parent_path());
             std::ofstream(path) << "not a folder";
         },
         "Not a directory", "Not a directory"},
        {"a folder that cannot be entered",
         [](const std::string& folder) {
             std::filesystem::create_directories(folder);
             std::ofstream(folder + "highscore.txt") << "500";
             std::filesystem::permissions(folder, std::filesystem::perms::owner_write);
         },
         "Permission denied", "Permission denied", true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.non_root && ::geteuid() == 0) continue;
        const std::string home = root + "/told" + std::to_string(index++);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        const std::string folder = home + "/quillora/varnok/";
        c.make(folder);
        const std::string path = yox::assets::get_save_path("quillora", "varnok") + "highscore.txt";
        ASSERT_EQ(path, folder + "highscore.txt");
        std::string problem = c.problem;
        if (const std::size_t at = problem.find("{folder}"); at != std::string::npos)
            problem.replace(at, 8, folder);
        test_support::LogCapture log;
        EXPECT_EQ(highscore::load(), 0);
        highscore::save(100);
        EXPECT_EQ(highscore::load(), 100);
        std::vector<std::string> expected{"Could not read best score " + path + ": " + problem +
                                          "; it is kept and not written over"};
        if (!c.lock_problem.empty())
            expected.push_back("Could not save best score " + path + ": " + path +
                               ".lock: " + c.lock_problem);
        EXPECT_EQ(log.take_warnings(), expected);
        if (c.non_root) std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        std::error_code error;
        if (std::filesystem::is_symlink(path, error)) {
            EXPECT_FALSE(
                std::filesystem::exists(std::filesystem::symlink_status(folder + "gone.txt")));
        }
    }
}

// A read that fails is told with its reason, never taken for a file without a score, and
// the file is not written over.
TEST_F(HighScore, AFailedReadIsToldWithItsReason) {
    write("500");
    const std::string path = dir + "highscore.txt";
    test_support::LogCapture log;
    {
        const auto fault = test_support::ReadFault::failing(path, EIO);
        EXPECT_EQ(highscore::load(), 0);
        highscore::save(100);
        EXPECT_GT(fault.reads(), 0) << "the read was not intercepted";
    }
    EXPECT_EQ(log.take_warnings(),
              std::vector<std::string>{"Could not read best score " + path +
                                       ": Input/output error; it is kept and not written over"});
    EXPECT_EQ(contents(), "500");
    EXPECT_EQ(highscore::load(), 500);
}

// Another instance holding the lock for good does not hold the game: the save gives up with
// one warning, the file keeps its best and this run keeps its own.
TEST_F(HighScore, ALockHeldElsewhereGivesUpTheSaveWithOneWarning) {
    write("50");
    const std::string lock_path = dir + "highscore.txt.lock";
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    test_support::LogCapture log;
    {
        const test_support::Deadline deadline(30);
        highscore::save(100);
    }
    EXPECT_EQ(log.take_warnings(),
              std::vector<std::string>{"Could not save best score " + dir + "highscore.txt: " +
                                       lock_path + ": held by another process for over a second"});
    EXPECT_EQ(contents(), "50");
    EXPECT_EQ(highscore::load(), 100);
    ::close(holder);
    highscore::save(100);
    EXPECT_EQ(contents(), "100");
}

}  // namespace
