#include "engine/assets.h"
#include "engine/core.h"
#include "engine/display.h"
#include "engine/draw.h"
#include "engine/testing.h"
#include "engine/util.h"
#include "tests/support/engine_start.h"
#include "tests/support/log_capture.h"
#include "tests/support/read_faults.h"
#include "tests/support/save_lock.h"
#include "tests/support/scratch.h"
#include "tests/support/special_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>  // SIGTERM, as a desktop or a script ends the game
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <dlfcn.h>  // the C library's rename and fsync behind ours
#include <fcntl.h>
#include <sys/file.h>      // flock: another saver's hold on the lock
#include <sys/resource.h>  // setrlimit: a file-size limit
#include <sys/stat.h>
#include <sys/wait.h>  // waitpid: a process known to be gone
#include <unistd.h>    // getpid: the temporaries carry it

// This executable's rename and fsync stand in front of the C library's, so that a rename or
// a directory's sync can fail as on a busy or failing disk, and the files that get synced
// can be seen.
namespace interposed {
int renames = 0;
int rename_error = 0;          // errno for every rename; 0 lets them through
int directory_sync_error = 0;  // errno for every directory's sync
struct Sync {
    dev_t device;
    ino_t inode;
    int renames_before;
};
std::vector<Sync> synced_directories;
}  // namespace interposed

extern "C" int rename(const char* from, const char* to) noexcept {
    ++interposed::renames;
    if (interposed::rename_error != 0) {
        errno = interposed::rename_error;
        return -1;
    }
    using Rename = int (*)(const char*, const char*);
    static const auto next = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return next(from, to);
}

extern "C" int fsync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        interposed::synced_directories.push_back({info.st_dev, info.st_ino, interposed::renames});
        if (interposed::directory_sync_error != 0) {
            errno = interposed::directory_sync_error;
            return -1;
        }
    }
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace {

namespace fs = std::filesystem;
using namespace yox::assets;

const char* const font_path = "assets/fonts/PressStart2P-Regular.ttf";

// Save files land under a private data directory for the test.
struct SaveFiles : ::testing::Test {
    void SetUp() override {
        home = test_support::scratch_dir() / "saves";
        fs::remove_all(home);
        fs::create_directories(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    void TearDown() override {
        interposed::rename_error = 0;
        interposed::directory_sync_error = 0;
        fs::remove_all(home);
    }
    // The names in the save directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(get_save_path("quillora", "test")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string contents(const std::string& name) const {
        std::ifstream in(get_save_path("quillora", "test") + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path home;
    test_support::LogCapture log;
};

TEST_F(SaveFiles, AFailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(write_save("quillora", "test", "highscore.txt", "4242"));
    const int renames = interposed::renames;
    interposed::rename_error = EIO;
    SDL_SetError("");
    EXPECT_FALSE(write_save("quillora", "test", "highscore.txt", "100"));
    interposed::rename_error = 0;
    EXPECT_GT(interposed::renames, renames) << "the rename was not intercepted";
    EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
    EXPECT_EQ(contents("highscore.txt"), "4242");
    EXPECT_EQ(entries(), std::vector<std::string>{"highscore.txt"});
}

// Once the rename is done the data is saved: a directory that cannot be synced after it
// (one that may be written but not read) is a warning of its own, not a failed save.
TEST_F(SaveFiles, AFailedDirectorySyncAfterTheRenameIsAWarningNotAFailure) {
    ASSERT_TRUE(write_save("quillora", "test", "highscore.txt", "1"));
    interposed::directory_sync_error = EACCES;
    EXPECT_TRUE(write_save("quillora", "test", "highscore.txt", "4242")) << SDL_GetError();
    EXPECT_TRUE(update_save("quillora", "test", "score.txt", 16,
                            [](const SaveFile&) -> std::optional<std::string> { return "7"; }))
        << SDL_GetError();
    interposed::directory_sync_error = 0;
    EXPECT_EQ(contents("highscore.txt"), "4242");
    EXPECT_EQ(contents("score.txt"), "7");
    const std::string dir = get_save_path("quillora", "test");
    EXPECT_EQ(log.take_warnings(),
              (std::vector<std::string>{
                  "Saved " + dir +
                      "highscore.txt, but its folder could not be synced: " + std::strerror(EACCES),
                  "Saved " + dir +
                      "score.txt, but its folder could not be synced: " + std::strerror(EACCES)}));
    EXPECT_EQ(entries(),
              (std::vector<std::string>{"highscore.txt", "score.txt", "score.txt.lock"}));
}

// Past the file-size limit the save fails with the reason, instead of the process ending
// on SIGXFSZ, and leaves nothing behind.
TEST_F(SaveFiles, AWritePastTheFileSizeLimitFailsWithItsReason) {
    ASSERT_TRUE(write_save("quillora", "test", "highscore.txt", "1"));
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit limit = old_limit;
    limit.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    SDL_SetError("");
    const bool saved = write_save("quillora", "test", "highscore.txt", "4242");
    const std::string error = SDL_GetError();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_EQ(contents("highscore.txt"), "1");
    EXPECT_EQ(entries(), std::vector<std::string>{"highscore.txt"});
}

// A lock that another saver holds is not waited for without end: the update gives up with
// the reason and leaves the file as it was, and goes ahead once the lock is free.
TEST_F(SaveFiles, AnUpdateGivesUpOnALockHeldByAnotherSaver) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "1"));
    const std::string lock_path = get_save_path("quillora", "test") + "score.txt.lock";
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    const auto replace = [](const SaveFile&) -> std::optional<std::string> { return "2"; };
    bool updated = true;
    {
        // A few times the patience: one of ten seconds freezes the game for good as a player sees
        // it.
        const test_support::Deadline deadline(5);
        updated = update_save("quillora", "test", "score.txt", 16, replace);
    }
    EXPECT_FALSE(updated);
    EXPECT_EQ(SDL_GetError(), lock_path + ": held by another process for over a second");
    EXPECT_EQ(contents("score.txt"), "1");
    ::close(holder);
    EXPECT_TRUE(update_save("quillora", "test", "score.txt", 16, replace)) << SDL_GetError();
    EXPECT_EQ(contents("score.txt"), "2");
}

// Another saver's lock held for a moment, as a slow disk's sync keeps it, is waited out: the
// update goes ahead once it is free.
TEST_F(SaveFiles, AnUpdateWaitsOutALockHeldForAMoment) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "1"));
    const std::string lock_path = get_save_path("quillora", "test") + "score.txt.lock";
    int locked[2] = {-1, -1};
    ASSERT_EQ(::pipe(locked), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const char held = test_support::hold_lock(lock_path) >= 0 ? 1 : 0;
        if (::write(locked[1], &held, 1) != 1) ::_exit(1);
        ::usleep(300'000);
        ::_exit(0);
    }
    ::close(locked[1]);
    char held = 0;
    const bool told = ::read(locked[0], &held, 1) == 1;
    ::close(locked[0]);
    // Still held when the update starts, or the test shows nothing.
    const int probe = ::open(lock_path.c_str(), O_RDWR | O_CLOEXEC);
    const bool busy = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) != 0;
    if (probe >= 0) ::close(probe);
    const bool updated =
        update_save("quillora", "test", "score.txt", 16,
                    [](const SaveFile&) -> std::optional<std::string> { return "2"; });
    const std::string error = SDL_GetError();
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(told && held == 1 && busy) << "the other process did not hold the lock";
    EXPECT_TRUE(updated) << error;
    EXPECT_EQ(contents("score.txt"), "2");
}

// A quit asked for while the lock is held elsewhere ends the wait there and then, and stays
// in the queue for the game to act on: SIGTERM, as SDL turns it into a quit, and a closed
// window alike.
TEST_F(SaveFiles, AQuitEndsTheWaitForAHeldLock) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "1"));
    const std::string lock_path = get_save_path("quillora", "test") + "score.txt.lock";
    const int holder = test_support::hold_lock(lock_path);
    ASSERT_GE(holder, 0);
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    const auto replace = [](const SaveFile&) -> std::optional<std::string> { return "2"; };
    for (const bool by_signal : {true, false}) {
        SCOPED_TRACE(by_signal ? "SIGTERM" : "a quit event");
        if (by_signal) {
            ASSERT_EQ(::raise(SIGTERM), 0);
        } else {
            SDL_Event quit{};
            quit.type = SDL_EVENT_QUIT;
            ASSERT_TRUE(SDL_PushEvent(&quit)) << SDL_GetError();
        }
        EXPECT_FALSE(update_save("quillora", "test", "score.txt", 16, replace));
        EXPECT_EQ(SDL_GetError(), lock_path + ": given up, the program is quitting");
        SDL_Event event{};
        bool quit_waits = false;
        while (SDL_PollEvent(&event)) quit_waits = quit_waits || event.type == SDL_EVENT_QUIT;
        EXPECT_TRUE(quit_waits);
    }
    EXPECT_EQ(contents("score.txt"), "1");
    SDL_Quit();
    ::close(holder);
}

// A link planted as the lock file is refused, not followed: nothing is made where it points.
TEST_F(SaveFiles, ALinkAsTheLockFileIsNeverFollowed) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "1"));
    const std::string lock_path = get_save_path("quillora", "test") + "score.txt.lock";
    const fs::path planted = home / "planted";
    fs::create_symlink(planted, lock_path);
    EXPECT_FALSE(update_save("quillora", "test", "score.txt", 16,
                             [](const SaveFile&) -> std::optional<std::string> { return "2"; }));
    EXPECT_EQ(SDL_GetError(), lock_path + ": a link, which is not followed");
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
    EXPECT_TRUE(fs::is_symlink(lock_path));
    EXPECT_EQ(contents("score.txt"), "1");
}

// A read that fails or ends early is a problem with its reason, never a shorter file; one
// that comes in pieces gives the whole.
TEST_F(SaveFiles, AReadFaultIsAProblemWithItsReason) {
    using test_support::ReadFault;
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "123456"));
    const std::string path = get_save_path("quillora", "test") + "score.txt";
    const struct {
        const char* name;
        ReadFault (*fault)(const std::string& path);
        const char* problem;  // null: the file is read
    } cases[] = {
        {"failing", [](const std::string& p) { return ReadFault::failing(p, EIO); },
         "Input/output error"},
        {"ending early", [](const std::string& p) { return ReadFault::ending_after(p, 2); },
         "shrank while it was read: 2 of 6 bytes"},
        {"trickling", [](const std::string& p) { return ReadFault::trickling(p); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            const ReadFault fault = c.fault(path);
            const SaveFile file = inspect_save("quillora", "test", "score.txt");
            EXPECT_GT(fault.reads(), 0) << "the read was not intercepted";
            EXPECT_TRUE(file.found);
            EXPECT_EQ(file.problem, c.problem ? c.problem : "");
            EXPECT_EQ(file.data, c.problem ? "" : "123456");
        }
        const ReadFault fault = c.fault(path);
        EXPECT_EQ(read_save("quillora", "test", "score.txt"), c.problem ? "" : "123456");
        EXPECT_EQ(log.take_warnings(), c.problem
                                           ? std::vector<std::string>{"Could not read save file " +
                                                                      path + ": " + c.problem}
                                           : std::vector<std::string>{});
    }
}

// Every name a writer might take for its temporary, held by a link to a file of value: the
// save takes a name of its own, and no link is followed or replaced.
TEST_F(SaveFiles, ALinkAtAnyTemporaryNameIsNeverFollowed) {
    ASSERT_TRUE(write_save("quillora", "test", "highscore.txt", "1"));
    const std::string dir = get_save_path("quillora", "test");
    const std::string target = dir + "highscore.txt";
    const fs::path victim = home / "victim";
    std::ofstream(victim) << "precious";
    std::vector<std::string> links = {target + ".tmp"};
    for (int i = 0; i < 60; ++i)
        links.push_back(target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(i));
    for (const std::string& link : links) fs::create_symlink(victim, link);

    ASSERT_TRUE(write_save("quillora", "test", "highscore.txt", "4242")) << SDL_GetError();
    EXPECT_EQ(contents("highscore.txt"), "4242");
    EXPECT_EQ(fs::symlink_status(target).type(), fs::file_type::regular);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    for (const std::string& link : links) EXPECT_TRUE(fs::is_symlink(link)) << link;
    // Nothing is left but the file and the links.
    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, links.size() + 1);
}

// An update reads the file under its lock and may leave it alone.
TEST_F(SaveFiles, AnUpdateSeesTheFileAndMayLeaveItAlone) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "42"));
    SaveFile seen;
    EXPECT_TRUE(update_save("quillora", "test", "score.txt", 16,
                            [&](const SaveFile& file) -> std::optional<std::string> {
                                seen = file;
                                return std::nullopt;
                            }));
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.data, "42");
    EXPECT_EQ(contents("score.txt"), "42");
    EXPECT_TRUE(update_save(
        "quillora", "test", "score.txt", 16,
        [](const SaveFile& file) -> std::optional<std::string> { return file.data + "0"; }));
    EXPECT_EQ(contents("score.txt"), "420");
    // A file past the limit is not read, and says so.
    EXPECT_TRUE(update_save("quillora", "test", "score.txt", 2,
                            [&](const SaveFile& file) -> std::optional<std::string> {
                                seen = file;
                                return std::nullopt;
                            }));
    EXPECT_TRUE(seen.data.empty());
    EXPECT_FALSE(seen.problem.empty());
    const SaveFile missing = inspect_save("quillora", "test", "never-written");
    EXPECT_FALSE(missing.found);
    EXPECT_TRUE(missing.problem.empty());
    EXPECT_TRUE(log.take_warnings().empty());
}

// An update clears the temporaries of writers no longer running, and only those: a name
// that is not exactly "<file>.tmp.<pid>.<number>", or of a process still alive, is kept, and
// a link is removed, never followed.
TEST_F(SaveFiles, AnUpdateRemovesOnlyTheTemporariesOfDeadWriters) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "1"));
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string dir = get_save_path("quillora", "test");
    const std::string stem = dir + "score.txt.tmp.";
    const std::string gone = std::to_string(dead), alive = std::to_string(::getpid());
    const std::vector<std::string> removed = {stem + gone + ".0", stem + gone + ".123"};
    const std::vector<std::string> kept = {stem + alive + ".0",
                                           stem + "1.5",
                                           stem + gone,
                                           stem + gone + ".",
                                           stem + gone + ".1.2",
                                           stem + gone + "..1",
                                           stem + ".5",
                                           stem + gone + ".1.",
                                           stem + "." + gone + ".1",
                                           stem + gone + ".1x",
                                           stem + gone + ".1.bak",
                                           dir + "other.txt.tmp." + gone + ".1",
                                           dir + "xscore.txt.tmp." + gone + ".1",
                                           dir + "score.txt.tmp" + gone + ".1"};
    for (const auto* names : {&removed, &kept})
        for (const std::string& name : *names) std::ofstream(name) << "left";
    const fs::path victim = home / "victim";
    std::ofstream(victim) << "precious";
    const std::string link = stem + gone + ".9";
    fs::create_symlink(victim, link);

    ASSERT_TRUE(update_save("quillora", "test", "score.txt", 16,
                            [](const SaveFile&) -> std::optional<std::string> { return "2"; }));
    EXPECT_EQ(contents("score.txt"), "2");
    for (const std::string& name : removed) EXPECT_FALSE(fs::exists(name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_FALSE(fs::is_symlink(link));
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

TEST_F(SaveFiles, TheDirectoryIsSyncedAfterTheRename) {
    const std::string dir = get_save_path("quillora", "test");
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    interposed::synced_directories.clear();
    const int renames = interposed::renames;
    ASSERT_TRUE(write_save("quillora", "test", "blob.bin", "data"));
    bool synced = false;
    for (const interposed::Sync& sync : interposed::synced_directories)
        synced |= sync.device == info.st_dev && sync.inode == info.st_ino &&
                  sync.renames_before > renames;
    EXPECT_TRUE(synced) << interposed::synced_directories.size() << " directory syncs";
}

// Nothing else in a save file's place is read, nor waited for.
TEST_F(SaveFiles, SpecialOrHugeFilesReadEmptyWithAWarning) {
    using test_support::Special;
    const struct {
        Special kind;
        off_t size;
        const char* reason;
    } cases[] = {
        {Special::FIFO, 0, "not a regular file"},
        {Special::DEV_ZERO_LINK, 0, "not a regular file"},
        {Special::DIRECTORY, 0, "not a regular file"},
        {Special::SPARSE, static_cast<off_t>(MAX_SAVE_SIZE) + 1, "larger than 16 MiB"},
    };
    const std::string dir = get_save_path("quillora", "test");
    for (const auto& c : cases) {
        const std::string name = test_support::name_of(c.kind);
        SCOPED_TRACE(name);
        test_support::make_special(c.kind, dir + name, c.size);
        {
            const test_support::Deadline deadline(2);
            EXPECT_EQ(read_save("quillora", "test", name), "");
        }
        const std::string expected = "Could not read save file " + dir + name + ": " + c.reason;
        EXPECT_EQ(log.take_warnings(), std::vector<std::string>{expected});
    }
    EXPECT_EQ(read_save("quillora", "test", "missing"), "");
    EXPECT_EQ(log.take_warnings(), std::vector<std::string>{});  // a missing file is no news
}

TEST_F(SaveFiles, AFileOfExactlyTheLimitIsRead) {
    const std::string dir = get_save_path("quillora", "test");
    test_support::make_special(test_support::Special::SPARSE, dir + "big",
                               static_cast<off_t>(MAX_SAVE_SIZE));
    EXPECT_EQ(read_save("quillora", "test", "big"), std::string(MAX_SAVE_SIZE, '\0'));
}

TEST_F(SaveFiles, RoundTripKeepsEveryByte) {
    const std::string data("line\r\n\0zero\xff", 12);
    ASSERT_TRUE(write_save("quillora", "test", "blob.bin", data));
    EXPECT_EQ(read_save("quillora", "test", "blob.bin"), data);
    const std::string dir = get_save_path("quillora", "test");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_FALSE(fs::exists(dir + "blob.bin.tmp"));
}

TEST_F(SaveFiles, AShorterWriteReplacesTheWholeFile) {
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "1234567890"));
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", "42"));
    EXPECT_EQ(read_save("quillora", "test", "score.txt"), "42");
    ASSERT_TRUE(write_save("quillora", "test", "score.txt", ""));
    EXPECT_EQ(read_save("quillora", "test", "score.txt"), "");
    EXPECT_TRUE(fs::exists(get_save_path("quillora", "test") + "score.txt"));
}

TEST_F(SaveFiles, MissingFilesReadEmptyAndMissingSubdirectoriesFailTheWrite) {
    EXPECT_EQ(read_save("quillora", "test", "never-written"), "");
    EXPECT_FALSE(write_save("quillora", "test", "no/such/dir.txt", "x"));
    EXPECT_FALSE(fs::exists(get_save_path("quillora", "test") + "no"));
}

TEST(AssetPath, IsTheExecutableDirectoryJoinedWithNothingBetween) {
    const std::string path = get_path("assets/x.png");
    const std::string base = SDL_GetBasePath();
    EXPECT_EQ(path, base + "assets/x.png");
}

struct Registries : ::testing::Test {
    static void SetUpTestSuite() { test_support::start_engine(); }
    static void TearDownTestSuite() { yox::core::shutdown(); }
};

TEST_F(Registries, AKeyedLoadOfAKnownKeyOpensNothing) {
    auto first = load_font(font_path, 12.0f, "small");
    auto again = load_font("assets/fonts/missing.ttf", 48.0f, "small");
    EXPECT_EQ(first, again);
    EXPECT_EQ(get_font("small"), first);
    EXPECT_FLOAT_EQ(TTF_GetFontSize(again.get()), 12.0f);
    // Plain loads are independent and unregistered.
    auto a = load_font(font_path, 12.0f);
    auto b = load_font(font_path, 12.0f);
    EXPECT_NE(a, b);
    EXPECT_NE(a, first);
}

TEST_F(Registries, UnloadDropsOnlyTheRegistrysReference) {
    auto font = load_font(font_path, 8.0f, "tiny", yox::FontStyle::PIXEL);
    EXPECT_EQ(TTF_GetFontHinting(font.get()), TTF_HINTING_MONO);
    const long before = font.use_count();
    unload_font("tiny");
    EXPECT_EQ(font.use_count(), before - 1);
    unload_font("never-registered");
    EXPECT_GT(TTF_GetFontHeight(font.get()), 0);
}

TEST_F(Registries, UnloadingAnyFontEmptiesTheTextCaches) {
    auto font = load_font(font_path, 8.0f);
    yox::draw::text(font, "HELLO", {0, 0}, {255, 255, 255, 255});
    yox::util::get_text_size(font, "HELLO");
    ASSERT_EQ(yox::draw::detail::text_cache_size(), 1u);
    ASSERT_EQ(font.use_count(), 3);
    unload_font("never-registered");
    EXPECT_EQ(yox::draw::detail::text_cache_size(), 0u);
    EXPECT_EQ(font.use_count(), 1);  // neither cache holds it any more
}

TEST_F(Registries, GeneratedTexturesAreBlendedAndFilteredByKind) {
    struct Case {
        const char* name;
        std::shared_ptr<SDL_Texture> texture;
        SDL_ScaleMode scale;
    };
    const Case cases[] = {
        {"target", create_texture(16, 8), SDL_SCALEMODE_NEAREST},
        {"gradient", create_radial_gradient(8, {}, {}, yox::Falloff::SMOOTHSTEP),
         SDL_SCALEMODE_LINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_ScaleMode scale{};
        SDL_BlendMode blend{};
        ASSERT_TRUE(SDL_GetTextureScaleMode(c.texture.get(), &scale));
        ASSERT_TRUE(SDL_GetTextureBlendMode(c.texture.get(), &blend));
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
    }
    float w = 0, h = 0;
    ASSERT_TRUE(SDL_GetTextureSize(cases[0].texture.get(), &w, &h));
    EXPECT_EQ(w, 16.0f);
    EXPECT_EQ(h, 8.0f);
}

TEST_F(Registries, UnknownKeysAndMissingFilesAreFatalWithTheirMessage) {
    EXPECT_EXIT(get_texture("nope"), ::testing::ExitedWithCode(255), "Texture not found: nope");
    EXPECT_EXIT(get_font(""), ::testing::ExitedWithCode(255), "Font not found: ");
    EXPECT_EXIT(get_sample("boom"), ::testing::ExitedWithCode(255), "Sample not found: boom");
    EXPECT_EXIT(get_music("song"), ::testing::ExitedWithCode(255), "Music not found: song");
    EXPECT_EXIT(load_texture("assets/images/none.png"), ::testing::ExitedWithCode(255),
                "Failed to load texture: .*assets/images/none.png");
    EXPECT_EXIT(load_sample("assets/sounds/none.wav"), ::testing::ExitedWithCode(255),
                "Failed to load sample: .*assets/sounds/none.wav");
    EXPECT_EXIT(load_music("assets/music/none.ogg", "tune"), ::testing::ExitedWithCode(255),
                "Failed to load music: .*assets/music/none.ogg");
    EXPECT_EXIT(load_font("assets/fonts/none.ttf", 12.0f, "body"), ::testing::ExitedWithCode(255),
                "Failed to load font: .*assets/fonts/none.ttf");
    EXPECT_EXIT(create_texture(0, 10), ::testing::ExitedWithCode(255),
                "Failed to create texture: ");
    EXPECT_EXIT(create_radial_gradient(0, {}, {}, yox::Falloff::LINEAR),
                ::testing::ExitedWithCode(255), "Failed to create gradient surface");
}

// Reads back the gradient's pixels by copying it unblended into a target.
std::vector<SDL_Color> gradient_pixels(int size) {
    SDL_Renderer* renderer = yox::display::get_renderer();
    auto gradient =
        create_radial_gradient(size, {255, 255, 255, 255}, {0, 0, 0, 0}, yox::Falloff::LINEAR);
    auto target = create_texture(size, size);
    SDL_SetTextureBlendMode(gradient.get(), SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(renderer, target.get());
    const SDL_FRect all{0, 0, static_cast<float>(size), static_cast<float>(size)};
    SDL_RenderTexture(renderer, gradient.get(), nullptr, &all);
    SDL_Surface* surface = SDL_RenderReadPixels(renderer, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    std::vector<SDL_Color> pixels;
    const SDL_PixelFormatDetails* f = SDL_GetPixelFormatDetails(surface->format);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const auto word = *reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + 4 * x);
            pixels.push_back({static_cast<std::uint8_t>((word & f->Rmask) >> f->Rshift),
                              static_cast<std::uint8_t>((word & f->Gmask) >> f->Gshift),
                              static_cast<std::uint8_t>((word & f->Bmask) >> f->Bshift),
                              static_cast<std::uint8_t>((word & f->Amask) >> f->Ashift)});
        }
    SDL_DestroySurface(surface);
    return pixels;
}

TEST_F(Registries, RadialGradientsFollowTheFalloff) {
    const auto four = gradient_pixels(4);
    EXPECT_EQ(four[0].r, 0);
    EXPECT_EQ(four[0].a, 0);
    EXPECT_EQ(four[1].g, 53);
    EXPECT_EQ(four[1].a, 53);
    EXPECT_EQ(four[5].b, 165);
    const auto five = gradient_pixels(5);
    const int row[] = {51, 153, 255, 153, 51};
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(five[10 + x].r, row[x]) << x;
        EXPECT_EQ(five[10 + x].a, row[x]) << x;
    }
}

TEST(Deleters, SkipTheirLibraryOnceItHasStopped) {
    test_support::start_engine();
    auto font = load_font(font_path, 10.0f);
    auto target = create_texture(8, 8);
    yox::core::shutdown();
    ASSERT_EQ(TTF_WasInit(), 0);
    ASSERT_EQ(yox::display::get_renderer(), nullptr);
    // Released after their libraries stopped: a call into them would be a use after free,
    // which the sanitizer build reports.
    font.reset();
    target.reset();
    EXPECT_EQ(font.use_count(), 0);
}

}  // namespace
