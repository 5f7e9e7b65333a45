/*
 * Checks the layer's SDL3-style video calls as they run over SDL2: window flags, fullscreen, size,
 * title and icon, renderer teardown, OpenGL refusals, null-window errors, and which video driver
 * init picks from the environment. The Video fixture initialises video once for its suite and
 * destroys whatever window a test leaves in `window`. The VideoDriver tests set DISPLAY,
 * WAYLAND_DISPLAY and SDL_VIDEODRIVER themselves and end with SDL_Quit, so each starts from an
 * uninitialised layer. The X-display test reads DISPLAY as it was when the program started,
 * because the tests before it unset it.
 */
#include "platform/sdl.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>  // D-Bus, beneath SDL2's drivers, leaks what it allocates
#endif

namespace {

// The SDL3 flags the layer may report; any other bit in a read-back value fails the flag test.
constexpr SDL_WindowFlags known_flags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_OPENGL |
                                        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                        SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIGH_PIXEL_DENSITY;

// Substring search of the current error, so a test checks the reason without depending on the full
// wording.
bool error_mentions(const char* text) {
    return std::string(SDL_GetError()).find(text) != std::string::npos;
}

// At most one window per test lives in `window`; a test that destroys it itself must set the field
// back to null, or TearDown destroys it a second time.
class Video : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_Quit(); }
    void TearDown() override {
        if (window) SDL_DestroyWindow(window);
    }
    void open(SDL_WindowFlags flags = 0, int w = 640, int h = 480) {
        window = SDL_CreateWindow("video test", w, h, flags);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    SDL_Window* window = nullptr;
};

TEST_F(Video, CreationFlagsReadBackInSdl3Terms) {
    const SDL_WindowFlags cases[] = {0,
                                     SDL_WINDOW_RESIZABLE,
                                     SDL_WINDOW_HIGH_PIXEL_DENSITY,
                                     SDL_WINDOW_HIDDEN,
                                     SDL_WINDOW_FULLSCREEN,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY};
    // Each case gets a fresh window and destroys it before the next, so windows do not pile up and
    // TearDown finds nothing left.
    for (SDL_WindowFlags flags : cases) {
        SCOPED_TRACE(flags);
        open(flags);
        const SDL_WindowFlags got = SDL_GetWindowFlags(window);
        // Every requested bit must come back; known bits the request did not ask for are allowed,
        // but nothing outside known_flags.
        EXPECT_EQ(got & flags, flags);
        // SDL2's own bits (SHOWN, focus, desktop fullscreen) must not leak into SDL3's values.
        EXPECT_EQ(got & ~known_flags, 0u);
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

TEST_F(Video, FullscreenIsDesktopSizedAndIgnoresResizing) {
    open(SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(SDL_SetWindowFullscreen(window, true)) << SDL_GetError();
    ASSERT_TRUE(SDL_SyncWindow(window));
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
    int w = 0, h = 0;
    ASSERT_TRUE(SDL_GetWindowSize(window, &w, &h));
    // With fullscreen on, the size is the desktop's, and the 800 × 600 request below is accepted
    // yet leaves the width at 1024.
    EXPECT_EQ(w, 1024);  // the dummy display's desktop
    EXPECT_EQ(h, 768);
    EXPECT_TRUE(SDL_SetWindowSize(window, 800, 600));
    ASSERT_TRUE(SDL_GetWindowSize(window, &w, &h));
    EXPECT_EQ(w, 1024);
    ASSERT_TRUE(SDL_SetWindowFullscreen(window, false));
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

TEST_F(Video, SizeTitleAndIcon) {
    open(SDL_WINDOW_RESIZABLE);
    // Odd sizes such as 1023 × 767 must come back exactly, with nothing rounded.
    ASSERT_TRUE(SDL_SetWindowSize(window, 1023, 767));
    int w = 0, h = 0;
    ASSERT_TRUE(SDL_GetWindowSize(window, &w, &h));
    EXPECT_EQ(w, 1023);
    EXPECT_EQ(h, 767);
    ASSERT_TRUE(SDL_GetWindowSizeInPixels(window, &w, &h));
    EXPECT_EQ(w, 1023);  // no high-density display under the dummy driver
    EXPECT_EQ(h, 767);
    // A zero width and a negative height are both refused; only the first refusal's wording is
    // checked.
    EXPECT_FALSE(SDL_SetWindowSize(window, 0, 10));
    EXPECT_TRUE(error_mentions("Parameter 'w' is invalid"));
    EXPECT_FALSE(SDL_SetWindowSize(window, 10, -1));

    ASSERT_TRUE(SDL_SetWindowTitle(window, "Varnok 2.0"));
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Varnok 2.0");
    // A null title is accepted and reads back as an empty string, not null.
    ASSERT_TRUE(SDL_SetWindowTitle(window, nullptr));
    EXPECT_STREQ(SDL_GetWindowTitle(window), "");

    SDL_Surface* icon = SDL_CreateSurface(16, 16, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(SDL_SetWindowIcon(window, icon));
    SDL_DestroySurface(icon);
    // A null icon is refused even though a real one was accepted just above.
    EXPECT_FALSE(SDL_SetWindowIcon(window, nullptr));

    // This window is outside the fixture, so it is destroyed here; the ids must be non-zero and
    // distinct.
    SDL_Window* second = SDL_CreateWindow("second", 64, 64, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(SDL_GetWindowID(window), 0u);
    EXPECT_NE(SDL_GetWindowID(window), SDL_GetWindowID(second));
    SDL_DestroyWindow(second);
}

TEST_F(Video, DestroyingAWindowTakesItsRendererAlong) {
    open();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 8, 8),
              nullptr);
    // The renderer and texture are never destroyed by hand; destroying the window has to free
    // them.
    SDL_DestroyWindow(window);  // the sanitizer build reports anything left behind
    window = nullptr;
    // A renderer on a new window must still be created after the old one was torn down; TearDown
    // frees this one with its window.
    open();
    EXPECT_NE(SDL_CreateRenderer(window, nullptr), nullptr);
}

TEST_F(Video, OpenGlFailsCleanlyWithoutOpenGl) {
    EXPECT_TRUE(SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3));
    EXPECT_TRUE(SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3));
    EXPECT_TRUE(SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE));
    EXPECT_TRUE(SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1));
    // An attribute value the layer does not know is refused, while the four known ones above are
    // accepted.
    EXPECT_FALSE(SDL_GL_SetAttribute(static_cast<SDL_GLAttr>(99), 1));

    EXPECT_EQ(SDL_CreateWindow("gl", 64, 64, SDL_WINDOW_OPENGL), nullptr);
    EXPECT_TRUE(error_mentions("OpenGL"));

    open();
    // The error is cleared first, so a non-empty error afterwards must come from
    // SDL_GL_CreateContext.
    SDL_SetError("");
    EXPECT_EQ(SDL_GL_CreateContext(window), nullptr);
    EXPECT_STRNE(SDL_GetError(), "");
    EXPECT_FALSE(SDL_GL_SwapWindow(window));
    EXPECT_TRUE(error_mentions("OpenGL window"));
    EXPECT_FALSE(SDL_GL_SetSwapInterval(1));
    // A null context means releasing, which succeeds with no OpenGL at all.
    EXPECT_TRUE(SDL_GL_MakeCurrent(window, nullptr));  // releasing nothing is fine
}

TEST_F(Video, NullWindowsAreRefusedWithAReason) {
    int i = 0;
    struct Call {
        const char* name;
        // Lambdas without captures convert to this pointer type; the int* argument gives the size
        // getters somewhere to write.
        bool (*call)(int*);
    };
    const Call calls[] = {
        {"GetWindowSize", [](int* p) { return SDL_GetWindowSize(nullptr, p, p); }},
        {"GetWindowSizeInPixels", [](int* p) { return SDL_GetWindowSizeInPixels(nullptr, p, p); }},
        {"SetWindowSize", [](int*) { return SDL_SetWindowSize(nullptr, 10, 10); }},
        {"SetWindowTitle", [](int*) { return SDL_SetWindowTitle(nullptr, "x"); }},
        {"SetWindowIcon", [](int*) { return SDL_SetWindowIcon(nullptr, nullptr); }},
        {"SetWindowFullscreen", [](int*) { return SDL_SetWindowFullscreen(nullptr, true); }},
        {"SetWindowResizable", [](int*) { return SDL_SetWindowResizable(nullptr, true); }},
        {"SyncWindow", [](int*) { return SDL_SyncWindow(nullptr); }},
        {"GetWindowID", [](int*) { return SDL_GetWindowID(nullptr) != 0; }},
        {"GetWindowFlags", [](int*) { return SDL_GetWindowFlags(nullptr) != 0; }},
        {"GetWindowTitle", [](int*) { return *SDL_GetWindowTitle(nullptr) != '\0'; }},
        {"GL_CreateContext", [](int*) { return SDL_GL_CreateContext(nullptr) != nullptr; }},
        {"GL_SwapWindow", [](int*) { return SDL_GL_SwapWindow(nullptr); }},
        {"GL_DestroyContext", [](int*) { return SDL_GL_DestroyContext(nullptr); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        SDL_SetError("");
        // Calls that return no bool are turned into one that reads false on refusal: an id of 0,
        // flags of 0, an empty title.
        EXPECT_FALSE(c.call(&i));
        EXPECT_TRUE(error_mentions("is invalid")) << SDL_GetError();
    }
    SDL_SetError("");
    // SDL_DestroyWindow returns nothing, so only the error it leaves is checked.
    SDL_DestroyWindow(nullptr);
    EXPECT_TRUE(error_mentions("is invalid"));
}

// Drivers without output are for runs that name them; left to itself the layer takes one
// with output or fails, saying why, and without a display shows no message box either.
TEST(VideoDriver, WithoutADisplayNoDriverIsTakenAndTheErrorSaysSo) {
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const char* message =
        "No display available: set DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER for a headless "
        "run";
    // Init must fail and leave video marked uninitialised, so the message box below has no display
    // to use and must fail without replacing the error.
    EXPECT_FALSE(SDL_Init(SDL_INIT_VIDEO));
    EXPECT_STREQ(SDL_GetError(), message);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_FALSE(SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", "text", nullptr));
    EXPECT_STREQ(SDL_GetError(), message);
    // Returns the layer to an uninitialised state for the next test.
    SDL_Quit();
}

// Each driver finding nothing at a named display says only that it is "not available"; the
// error says instead, in one line, which display could not be opened.
TEST(VideoDriver, ANamedDisplayThatCannotBeOpenedIsNamedInTheError) {
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":987", 1);  // no X server listens there
    {
#if defined(__SANITIZE_ADDRESS__)
        // Leak checking is off only inside this scope, so leaks from the drivers' attempts at the
        // display are not reported.
        const __lsan::ScopedDisabler dbus_leaks;  // D-Bus keeps what the drivers' tries allocate
#endif
        EXPECT_FALSE(SDL_Init(SDL_INIT_VIDEO));
    }
    // The exact text names the variable and its value.
    EXPECT_STREQ(SDL_GetError(), "No display available: DISPLAY=:987 could not be opened");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    ::unsetenv("DISPLAY");
    SDL_Quit();
}

TEST(VideoDriver, ADriverWithoutOutputIsTakenWhenNamed) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Two drivers, each named once through the environment and once through the hint, give four
    // init and quit rounds.
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        for (const bool by_hint : {false, true}) {
            ::unsetenv("SDL_VIDEODRIVER");
            if (by_hint) {
                SDL_SetHint("SDL_VIDEODRIVER", driver);
            } else {
                ::setenv("SDL_VIDEODRIVER", driver, 1);
            }
            ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
            SDL_Window* window = SDL_CreateWindow("named", 64, 48, 0);
            EXPECT_NE(window, nullptr) << SDL_GetError();
            if (window) SDL_DestroyWindow(window);
            SDL_Quit();
            // The hint is cleared after each round, so the next round sees only the name given for
            // it.
            SDL_SetHint("SDL_VIDEODRIVER", nullptr);
        }
    }
}

// With a display and no driver named, the layer's own choice is the display's: an X server
// (xvfb-run gives one) is taken as SDL2 alone would take it, and windows open on it.
// The display the run was started with, before the tests above take it away.
const std::string started_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";

TEST(VideoDriver, AnXDisplayIsTakenWhenNoDriverIsNamed) {
    // Without a display at start-up there is no X server to test against.
    if (started_display.empty()) GTEST_SKIP() << "no X display (run under xvfb-run -a)";
    ::setenv("DISPLAY", started_display.c_str(), 1);
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("WAYLAND_DISPLAY");
    // Clears any hint an earlier test left, so the layer chooses the driver on its own.
    SDL_SetHint("SDL_VIDEODRIVER", nullptr);
    {
#if defined(__SANITIZE_ADDRESS__)
        const __lsan::ScopedDisabler dbus_leaks;  // D-Bus keeps what the X driver allocates
#endif
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    SDL_Window* window = SDL_CreateWindow("x11", 64, 48, 0);
    EXPECT_NE(window, nullptr) << SDL_GetError();
    SDL_Rect usable{};
    // A usable area with positive width and height shows the X display was really opened.
    EXPECT_TRUE(SDL_GetDisplayUsableBounds(SDL_GetPrimaryDisplay(), &usable)) << SDL_GetError();
    EXPECT_GT(usable.w, 0);
    EXPECT_GT(usable.h, 0);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
