#include "platform/sdl.h"
#include "tests/support/special_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary one, removed with the fixture.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "yox-test-fs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir;
};

using LoadFile = TempDir;

TEST_F(LoadFile, ReturnsEveryByteAndATerminatingNul) {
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
        std::size_t size = 12345;
        auto* data = static_cast<char*>(SDL_LoadFile(path.c_str(), &size));
        ASSERT_NE(data, nullptr) << SDL_GetError();
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(std::string(data, size), bytes);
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
    EXPECT_EQ(SDL_LoadFile(dir.c_str(), &size), nullptr);  // a directory is no file
    EXPECT_STRNE(SDL_GetError(), "");
    SDL_SetError("");
    EXPECT_EQ(SDL_LoadFile(nullptr, &size), nullptr);
    EXPECT_NE(std::string(SDL_GetError()).find("file"), std::string::npos);
}

using test_support::Special;

// Each opening path of the layer, by the mode it opens in.
struct Opener {
    const char* name;
    bool (*opens)(const char* path);
};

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
    for (const Special kind : {Special::FIFO, Special::DEV_ZERO_LINK, Special::DIRECTORY}) {
        const std::string path = (dir / test_support::name_of(kind)).string();
        test_support::make_special(kind, path);
        const fs::file_type made = fs::symlink_status(path).type();
        for (const Opener& opener : openers) {
            SCOPED_TRACE(std::string(test_support::name_of(kind)) + " by " + opener.name);
            SDL_SetError("");
            const test_support::Deadline deadline(2);
            EXPECT_FALSE(opener.opens(path.c_str()));
            EXPECT_STRNE(SDL_GetError(), "");
        }
        EXPECT_EQ(fs::symlink_status(path).type(), made);  // refused, not replaced
    }
    SDL_SetError("");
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
    ASSERT_TRUE(SDL_RenamePath(from.c_str(), to.c_str())) << SDL_GetError();
    EXPECT_FALSE(fs::exists(from));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fresh");
}

TEST_F(RenamePath, AFailureSaysWhyAndTouchesNothing) {
    const fs::path to = write("old", "kept");
    SDL_SetError("");
    EXPECT_FALSE(SDL_RenamePath((dir / "missing").c_str(), to.c_str()));
    EXPECT_STREQ(SDL_GetError(), "No such file or directory");
    EXPECT_FALSE(SDL_RenamePath(to.c_str(), (dir / "no" / "such").c_str()));
    std::ifstream in(to, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_FALSE(SDL_RenamePath(nullptr, to.c_str()));
}

TEST(BasePath, IsTheExecutablesDirectoryWithASeparatorAndStaysPut) {
    const char* base = SDL_GetBasePath();
    ASSERT_NE(base, nullptr) << SDL_GetError();
    const std::string path = base;
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(path, exe.parent_path().string() + "/");
    EXPECT_EQ(SDL_GetBasePath(), base);  // the same string each time, owned by the layer
}

// Restores an environment variable on scope exit.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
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
    EXPECT_EQ(SDL_GetPrefPath("org", nullptr), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
