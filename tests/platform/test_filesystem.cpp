/*
 * Tests the layer's file functions: loading whole files, streams and their status, refusing
 * special files, renames, the base path and the preference path, whose results are compared
 * against SDL2's own lookup. The TempDir fixture gives each test a fresh directory made by mkdtemp
 * and removes it afterwards, and the several fixtures that alias it share that setup. EnvOverride
 * sets or unsets one environment variable for a scope and puts the old value back. look_up wipes
 * and reseeds a root before each lookup and records the path or error plus every entry made with
 * its permissions, so SDL2's lookup and the layer's can be run on the same start and compared
 * whole.
 */
#include "platform/sdl.h"
#include "tests/support/read_faults.h"
#include "tests/support/special_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

// SDL2's own lookup, the reference for the values it gets right. Its header cannot share a
// file with the layer's.
namespace sdl2 {
extern "C" {
// extern "C" gives these declarations C linkage, so inside namespace sdl2 they still name SDL2's
// own symbols, while the unqualified names in this file reach the layer's.
char* SDL_GetPrefPath(const char* org, const char* app);
void SDL_free(void* memory);
const char* SDL_GetError(void);
}
}  // namespace sdl2

// The layer's reader under its loaders, with their size caps.
namespace sdl3::detail {
// Declared here so a test can call the reader directly with a small cap.
void* load_regular_file(const char* path, std::size_t max_size, std::size_t* datasize);
}  // namespace sdl3::detail

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary one, removed with the fixture.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer that
        // pattern.data() gives; a failure ends the test before dir is set.
        std::string pattern = (fs::temp_directory_path() / "yox-test-fs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    // remove_all deletes the directory and everything the test left in it.
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete when the path is returned; binary mode keeps the bytes unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir;
};

using LoadFile = TempDir;

TEST_F(LoadFile, ReturnsEveryByteAndATerminatingNul) {
    // The cases cover embedded NULs, CR LF and a 0xff byte (the length constructor keeps the
    // NULs), 100000 zero bytes and an empty file.
    const std::string cases[] = {
        std::string("a\0b\r\nc\xff\0", 8),
        std::string("plain text"),
        std::string(100000, '\0'),
        std::string(),
    };
    int index = 0;
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(index);
        const fs::path path = write("file" + std::to_string(index++), bytes);
        // size starts at 12345 so the check sees it overwritten, down to 0 for the empty file.
        std::size_t size = 12345;
        auto* data = static_cast<char*>(SDL_LoadFile(path.c_str(), &size));
        ASSERT_NE(data, nullptr) << SDL_GetError();
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(std::string(data, size), bytes);
        // The byte just past size must be NUL, so the data can be read as a C string even when the
        // file is empty.
        EXPECT_EQ(data[size], '\0');
        SDL_free(data);
    }
}

TEST_F(LoadFile, SizeMayBeLeftOut) {
    const fs::path path = write("text", "hello");
    auto* data = static_cast<char*>(SDL_LoadFile(path.c_str(), nullptr));
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "hello");
    SDL_free(data);
}

TEST_F(LoadFile, MissingFileOrNoPathFailsWithAnError) {
    std::size_t size = 0;
    SDL_SetError("");
    EXPECT_EQ(SDL_LoadFile((dir / "missing").c_str(), &size), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    SDL_SetError("");
    // Opening a directory must fail just as a missing file does.
    EXPECT_EQ(SDL_LoadFile(dir.c_str(), &size), nullptr);  // a directory is no file
    EXPECT_STRNE(SDL_GetError(), "");
    SDL_SetError("");
    EXPECT_EQ(SDL_LoadFile(nullptr, &size), nullptr);
    // A null path fails with an error that mentions "file".
    EXPECT_NE(std::string(SDL_GetError()).find("file"), std::string::npos);
}

// A read that fails or ends before the file's size is a failure with its reason, never a
// shorter file; a read that comes in pieces still gives the whole.
TEST_F(LoadFile, AReadFaultFailsWithItsReasonAndPiecesMakeTheWhole) {
    const std::string bytes = "0123456789";
    const fs::path path = write("file", bytes);
    using test_support::ReadFault;
    const struct {
        const char* name;
        ReadFault (*fault)(const std::string& path);
        // The expected message for each fault: strerror's text for EIO, and for an early end the
        // bytes actually read out of the file's 10.
        const char* error;  // null: the read succeeds
    } cases[] = {
        {"failing", [](const std::string& p) { return ReadFault::failing(p, EIO); },
         "Input/output error"},
        {"ending early", [](const std::string& p) { return ReadFault::ending_after(p, 4); },
         "File shrank while it was read: 4 of 10 bytes"},
        {"one byte short", [](const std::string& p) { return ReadFault::ending_after(p, 9); },
         "File shrank while it was read: 9 of 10 bytes"},
        {"ending at once", [](const std::string& p) { return ReadFault::ending_after(p, 0); },
         "File shrank while it was read: 0 of 10 bytes"},
        {"trickling", [](const std::string& p) { return ReadFault::trickling(p); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // fault is set up before the load, and its reads() count afterwards confirms the load
        // really went through the faulted read.
        const ReadFault fault = c.fault(path.string());
        SDL_SetError("");
        // size starts at a value no case produces, so the successful case shows that it was
        // written.
        std::size_t size = 12345;
        auto* data = static_cast<char*>(SDL_LoadFile(path.c_str(), &size));
        EXPECT_GT(fault.reads(), 0) << "the read was not intercepted";
        if (c.error) {
            EXPECT_EQ(data, nullptr);
            EXPECT_STREQ(SDL_GetError(), c.error);
        } else {
            ASSERT_NE(data, nullptr) << SDL_GetError();
            EXPECT_EQ(std::string(data, size), bytes);
        }
        SDL_free(data);
    }
}

// A stream tells the end of its file from a failure.
TEST_F(LoadFile, AStreamTellsTheEndFromAFailure) {
    const fs::path path = write("file", "abc");
    char buffer[8];
    SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr) << SDL_GetError();
    // From 3 bytes, a read of 2 leaves the stream READY; the next read asks for 8, gets the last 1
    // and reports EOF.
    EXPECT_EQ(SDL_ReadIO(stream, buffer, 2), 2u);
    EXPECT_EQ(SDL_GetIOStatus(stream), SDL_IO_STATUS_READY);
    EXPECT_EQ(SDL_ReadIO(stream, buffer, sizeof buffer), 1u);
    EXPECT_EQ(SDL_GetIOStatus(stream), SDL_IO_STATUS_EOF);
    {
        const auto fault = test_support::ReadFault::failing(path.string(), EIO);
        SDL_SetError("");
        // Under the fault the same stream reads 0 bytes and reports ERROR rather than EOF, with
        // strerror(EIO) as its error.
        EXPECT_EQ(SDL_ReadIO(stream, buffer, sizeof buffer), 0u);
        EXPECT_EQ(SDL_GetIOStatus(stream), SDL_IO_STATUS_ERROR);
        EXPECT_STREQ(SDL_GetError(), std::strerror(EIO));
    }
    SDL_CloseIO(stream);
}

// The loaders' caps let a file of exactly the cap through.
TEST_F(LoadFile, AFileOfExactlyTheCapIsReadAndOneMoreIsRefused) {
    const fs::path path = write("file", std::string(4096, 'x'));
    std::size_t size = 0;
    // With a cap of 4096 the 4096-byte file is read whole; with 4095 it is refused, with the cap
    // written into the message.
    void* data = sdl3::detail::load_regular_file(path.c_str(), 4096, &size);
    EXPECT_NE(data, nullptr) << SDL_GetError();
    EXPECT_EQ(size, 4096u);
    SDL_free(data);
    SDL_SetError("");
    EXPECT_EQ(sdl3::detail::load_regular_file(path.c_str(), 4095, &size), nullptr);
    EXPECT_STREQ(SDL_GetError(), "File is larger than 4095 bytes");
}

using test_support::Special;

// Each opening path of the layer, by the mode it opens in.
struct Opener {
    // opens returns whether the path opened, closing or freeing at once whatever was opened.
    const char* name;
    bool (*opens)(const char* path);
};

// The write opener is included so the refusal of special files is checked for writing as well as
// reading.
const Opener openers[] = {
    {"SDL_LoadFile",
     [](const char* path) {
         void* data = SDL_LoadFile(path, nullptr);
         SDL_free(data);
         return data != nullptr;
     }},
    {"SDL_IOFromFile rb",
     [](const char* path) {
         SDL_IOStream* stream = SDL_IOFromFile(path, "rb");
         if (stream) SDL_CloseIO(stream);
         return stream != nullptr;
     }},
    {"SDL_IOFromFile wb",
     [](const char* path) {
         SDL_IOStream* stream = SDL_IOFromFile(path, "wb");
         if (stream) SDL_CloseIO(stream);
         return stream != nullptr;
     }},
};

using SpecialFiles = TempDir;

// A FIFO with no writer blocks a plain open for good; /dev/zero never ends.
TEST_F(SpecialFiles, AreRefusedAtOnceByEveryOpener) {
    // A FIFO, a link to /dev/zero and a directory; symlink_status records the type as made,
    // without following the link.
    for (const Special kind : {Special::FIFO, Special::DEV_ZERO_LINK, Special::DIRECTORY}) {
        const std::string path = (dir / test_support::name_of(kind)).string();
        test_support::make_special(kind, path);
        const fs::file_type made = fs::symlink_status(path).type();
        for (const Opener& opener : openers) {
            SCOPED_TRACE(std::string(test_support::name_of(kind)) + " by " + opener.name);
            SDL_SetError("");
            const test_support::Deadline deadline(2);
            // Every opener must fail and set an error.
            EXPECT_FALSE(opener.opens(path.c_str()));
            EXPECT_STRNE(SDL_GetError(), "");
        }
        // After all openers, the entry still has its original type, so even the write opener
        // replaced nothing.
        EXPECT_EQ(fs::symlink_status(path).type(), made);  // refused, not replaced
    }
    SDL_SetError("");
    // For the FIFO, SDL_LoadFile's message is exactly "not a regular file".
    EXPECT_EQ(SDL_LoadFile((dir / "fifo").c_str(), nullptr), nullptr);
    EXPECT_STREQ(SDL_GetError(), "not a regular file");
}

TEST_F(SpecialFiles, StreamsOverRegularFilesKnowTheirSize) {
    const struct {
        const char* name;
        off_t size;
    } cases[] = {{"empty", 0}, {"small", 5}, {"past 4 GiB", off_t{5} << 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        test_support::make_special(Special::SPARSE, path, c.size);
        SDL_IOStream* stream = SDL_IOFromFile(path.c_str(), "rb");
        ASSERT_NE(stream, nullptr) << SDL_GetError();
        EXPECT_EQ(SDL_GetIOSize(stream), c.size);
        SDL_CloseIO(stream);
    }
}

using RenamePath = TempDir;

TEST_F(RenamePath, ReplacesTheTargetAndLeavesNoOldName) {
    const fs::path from = write("new", "fresh");
    const fs::path to = write("old", "stale and longer");
    // The target is longer than the source, so the exact "fresh" content below shows nothing of
    // the old file was kept.
    ASSERT_TRUE(SDL_RenamePath(from.c_str(), to.c_str())) << SDL_GetError();
    EXPECT_FALSE(fs::exists(from));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fresh");
}

TEST_F(RenamePath, AFailureSaysWhyAndTouchesNothing) {
    const fs::path to = write("old", "kept");
    SDL_SetError("");
    EXPECT_FALSE(SDL_RenamePath((dir / "missing").c_str(), to.c_str()));
    // A missing source fails with the system's message for that case.
    EXPECT_STREQ(SDL_GetError(), "No such file or directory");
    // A target in a missing directory fails as well, and the target named as source keeps its
    // content.
    EXPECT_FALSE(SDL_RenamePath(to.c_str(), (dir / "no" / "such").c_str()));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    // A null source path is refused.
    EXPECT_FALSE(SDL_RenamePath(nullptr, to.c_str()));
}

TEST(BasePath, IsTheExecutablesDirectoryWithASeparatorAndStaysPut) {
    const char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr) << SDL_GetError();
    const std::string path = base;
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    // /proc/self/exe is the running executable, so its directory with one '/' added is the
    // expected base path.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(path, exe.parent_path().string() + "/");
    // Comparing the pointers, not the text, checks that the same string comes back each time.
    EXPECT_EQ(SDL_GetBasePath(), base);  // the same string each time, owned by the layer
}

// Restores an environment variable on scope exit.
class EnvOverride {
public:
    // The old value is copied into old_ right away, since setenv may change what getenv's pointer
    // shows; a null value unsets the variable. name_ is stored as a pointer, so the name must
    // outlive the object, as the string literals used here do.
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores the old value if there was one and otherwise unsets the variable.
    ~EnvOverride() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

using PrefPath = TempDir;

TEST_F(PrefPath, IsCreatedUnderTheDataHome) {
    const EnvOverride data_home("XDG_DATA_HOME", dir.c_str());
    // The path must be data home, then organisation, then application, with a trailing '/', and
    // the directory must exist.
    char* pref = SDL_GetPrefPath("Quillora Test", "Varnok Test");
    ASSERT_NE(pref, nullptr) << SDL_GetError();
    const std::string path = pref;
    SDL_free(pref);
    EXPECT_EQ(path, (dir / "Quillora Test" / "Varnok Test").string() + "/");
    EXPECT_TRUE(fs::is_directory(path));
    // Asking again finds the directory that is already there.
    pref = SDL_GetPrefPath("Quillora Test", "Varnok Test");
    ASSERT_NE(pref, nullptr);
    EXPECT_EQ(std::string(pref), path);
    SDL_free(pref);
}

TEST_F(PrefPath, FallsBackToHomeWithoutADataHome) {
    const EnvOverride data_home("XDG_DATA_HOME", nullptr);
    const EnvOverride home("HOME", dir.c_str());
    // With no XDG_DATA_HOME the path falls back to HOME/.local/share/org/app/.
    char* pref = SDL_GetPrefPath("org", "app");
    ASSERT_NE(pref, nullptr) << SDL_GetError();
    const std::string path = pref;
    SDL_free(pref);
    EXPECT_EQ(path, (dir / ".local/share/org/app").string() + "/");
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(PrefPath, NeedsAnApplicationName) {
    const EnvOverride data_home("XDG_DATA_HOME", dir.c_str());
    SDL_SetError("");
    // A null application name fails with an error and creates nothing under the data home.
    EXPECT_EQ(SDL_GetPrefPath("org", nullptr), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_TRUE(fs::is_empty(dir));
}

// The base-directory rules: a data home that is empty or not absolute is ignored, and the
// default under HOME is used; nothing is made at the root or below the working directory.
TEST_F(PrefPath, AnEmptyOrRelativeDataHomeIsIgnored) {
    const fs::path work = dir / "work";
    fs::create_directories(work);
    const fs::path old_work = fs::current_path();
    // The lookups run inside work, so a relative data home that was used would leave entries
    // there.
    fs::current_path(work);
    // HOME names a directory not yet made, so the lookup must create the whole chain below dir.
    const EnvOverride home("HOME", (dir / "home").c_str());
    for (const char* value : {"", "relative", "./here", "quillora-data/", "~/data"}) {
        SCOPED_TRACE(std::string("\"") + value + '"');
        const EnvOverride data_home("XDG_DATA_HOME", value);
        char* pref = SDL_GetPrefPath("quillora", "varnok");
        ASSERT_NE(pref, nullptr) << SDL_GetError();
        EXPECT_EQ(std::string(pref), (dir / "home/.local/share/quillora/varnok").string() + "/");
        SDL_free(pref);
        // Nothing may appear in the working directory for any of the values.
        EXPECT_TRUE(fs::is_empty(work));
    }
    // The working directory is put back so later tests are not run from inside a removed
    // directory.
    fs::current_path(old_work);
}

// Where SDL2's lookup is right, the layer's gives the same path and makes the same folders.
TEST_F(PrefPath, AgreesWithSdl2ForEveryValidDataHome) {
    const std::string base = dir.string();
    const struct {
        std::string home;
        const char* org;
    } cases[] = {{base + "/h1", "quillora"}, {base + "/h2/", "quillora"}, {base + "/h3", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home);
        const EnvOverride data_home("XDG_DATA_HOME", nullptr);
        const EnvOverride home("HOME", c.home.c_str());
        char* ours = SDL_GetPrefPath(c.org, "varnok");
        ASSERT_NE(ours, nullptr) << SDL_GetError();
        const std::string path = ours;
        SDL_free(ours);
        // The layer's directory is removed before SDL2's lookup, so the is_directory check below
        // sees SDL2's lookup create it again at the same path.
        fs::remove_all(path);
        char* reference = sdl2::SDL_GetPrefPath(c.org, "varnok");
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(path, std::string(reference));
        sdl2::SDL_free(reference);
        EXPECT_TRUE(fs::is_directory(path));
    }
    // Data homes with a trailing slash and with a doubled slash inside must give SDL2's path.
    for (const std::string& data_home : {base + "/d1", base + "/d2/", base + "/d3//x"}) {
        SCOPED_TRACE(data_home);
        const EnvOverride value("XDG_DATA_HOME", data_home.c_str());
        char* ours = SDL_GetPrefPath("quillora", "varnok");
        ASSERT_NE(ours, nullptr) << SDL_GetError();
        char* reference = sdl2::SDL_GetPrefPath("quillora", "varnok");
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(std::string(ours), std::string(reference));
        // The application directory must have owner read, write and execute and nothing for group
        // or others.
        EXPECT_EQ(fs::status(ours).permissions() & fs::perms::all, fs::perms::owner_all);
        SDL_free(ours);
        sdl2::SDL_free(reference);
    }
}

// What a lookup gave and left behind: its path or its error, and every entry it made.
struct PrefOutcome {
    std::string path, error;
    std::vector<std::string> entries;
    // The defaulted == compares path, error and entries together; operator<< below makes a failed
    // comparison print all three.
    bool operator==(const PrefOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PrefOutcome& outcome) {
    out << '"' << outcome.path << "\" error \"" << outcome.error << '"';
    for (const std::string& entry : outcome.entries) out << ' ' << entry;
    return out;
}

template <typename Lookup>
PrefOutcome look_up(const fs::path& root, Lookup lookup) {
    // The root is wiped and remade before each lookup so both lookups start from identical state;
    // the file "f" makes an organisation, application or segment named "f" collide with a file.
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "f") << "a file where a folder may be asked for";
    PrefOutcome outcome;
    if (char* path = lookup()) {
        outcome.path = path;
        // SDL_free here is the layer's, used on the result of either lookup.
        SDL_free(path);  // the layer hands out SDL2's memory
    } else {
        outcome.error = SDL_GetError();
    }
    // Entries are recorded with their permissions, read without following links, then sorted,
    // because the order of directory iteration is unspecified.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto perms = static_cast<unsigned>(entry.symlink_status().permissions());
        outcome.entries.push_back(entry.path().string() + " " + std::to_string(perms));
    }
    std::sort(outcome.entries.begin(), outcome.entries.end());
    return outcome;
}

// Random absolute data homes and homes, with doubled and trailing slashes, dots, spaces and a
// file in the way, and random organisation and application names: the same path, the same
// folders made (with the same rights) and the same error as SDL2's own lookup.
TEST_F(PrefPath, AgreesWithSdl2OnRandomValidValues) {
    // An empty segment adds a doubled slash and "f" runs into the file look_up places; "a" appears
    // twice, so it is picked more often.
    const char* const segments[] = {"a", "b c", "", ".", "x.y", "f", "a"};
    const char* const orgs[] = {"", "quillora", "a/b", "f", "o rg"};
    const char* const apps[] = {"varnok", "v/w", "a b", "f"};
    // A fixed seed makes every run try the same 1000 cases.
    std::mt19937 random(16);
    const auto pick = [&](const auto& from) {
        // from binds to an array reference, so sizeof divides out to the element count.
        return from[random() % (sizeof from / sizeof from[0])];
    };
    for (int round = 0; round < 1000; ++round) {
        const fs::path root = dir / std::to_string(round % 8);
        std::string value = root.string();
        // For example, root dir/3 with segments "b c" and "" and one trailing slash gives dir/3/b
        // c//.
        for (int n = static_cast<int>(random() % 4); n > 0; --n)
            value += std::string("/") + pick(segments);
        value += std::string(random() % 3, '/');
        const bool data_home = random() % 2 == 0;
        const EnvOverride set_data_home("XDG_DATA_HOME", data_home ? value.c_str() : nullptr);
        // When the data home is used, HOME points at a path that does not exist, so only the data
        // home can give a working result.
        const EnvOverride set_home("HOME", data_home ? "/nonexistent" : value.c_str());
        const char* org = pick(orgs);
        const char* app = pick(apps);
        SCOPED_TRACE((data_home ? "XDG_DATA_HOME=" : "HOME=") + value + " org \"" + org +
                     "\" app \"" + app + '"');
        const PrefOutcome reference =
            look_up(root, [&] { return sdl2::SDL_GetPrefPath(org, app); });
        const PrefOutcome ours = look_up(root, [&] { return SDL_GetPrefPath(org, app); });
        // ASSERT stops at the first mismatch, and the trace shows the variable, value and names
        // that caused it.
        ASSERT_EQ(ours, reference);
    }
}

TEST_F(PrefPath, NoHomeAndNoDataHomeIsAnError) {
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        // An empty data home with HOME unset or empty leaves no base at all, so the lookup must
        // fail with an error.
        const EnvOverride data_home("XDG_DATA_HOME", "");
        const EnvOverride unset_home("HOME", home);
        SDL_SetError("");
        EXPECT_EQ(SDL_GetPrefPath("quillora", "varnok"), nullptr);
        EXPECT_STRNE(SDL_GetError(), "");
    }
}

// "x" creates a file new: never over one that is there, never through a link.
TEST_F(TempDir, ExclusiveCreationNeverOpensWhatIsThere) {
    const fs::path target = write("target", "keep");
    const fs::path link = dir / "link";
    fs::create_symlink(target, link);
    const fs::path dangling = dir / "dangling";
    fs::create_symlink(dir / "nowhere", dangling);
    // A regular file, a link to it and a link to a missing path are each refused in "wbx" mode
    // with an error.
    for (const fs::path& taken : {target, link, dangling}) {
        SCOPED_TRACE(taken.string());
        EXPECT_EQ(SDL_IOFromFile(taken.c_str(), "wbx"), nullptr);
        EXPECT_STRNE(SDL_GetError(), "");
    }
    // The dangling link was not followed, so its missing target was not created.
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    // A name not yet taken opens, takes 3 bytes and closes with success, leaving a file that holds
    // exactly "new".
    SDL_IOStream* fresh = SDL_IOFromFile((dir / "fresh").c_str(), "wbx");
    ASSERT_NE(fresh, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_WriteIO(fresh, "new", 3), 3u);
    EXPECT_TRUE(SDL_CloseIO(fresh));
    std::ifstream made(dir / "fresh");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(made), {}), "new");
}

}  // namespace
