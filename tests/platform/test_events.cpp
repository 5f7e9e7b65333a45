// Events go in through the layer's SDL_PushEvent, down into SDL2's queue, and come back
// out through the layer's SDL_PollEvent, so every case checks both translations.
// gtest first: the layer's header brings namespace sdl3, with its own `testing`, into scope.
#include "platform/sdl.h"
#include "platform/testing.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each test starts from its own initialisation of the video and gamepad subsystems and ends with
// SDL_Quit, so it does not begin from the state the previous test left behind.
class Events : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
        // Flushes the whole type range right after SDL_Init, so events that initialisation queued
        // do not show up in the counts and orders the tests check.
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }
    void TearDown() override { SDL_Quit(); }

    // Zeroes every byte, including padding and union members no case sets, so a later memcmp of a
    // whole SDL_Event compares only what was filled in or translated.
    static SDL_Event zeroed() {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        return e;
    }

    // Every event still queued, in order.
    static std::vector<SDL_Event> drain() {
        // Each poll goes through the layer's translation, so every element is already in SDL3
        // form.
        std::vector<SDL_Event> events;
        SDL_Event e;
        while (SDL_PollEvent(&e)) events.push_back(e);
        return events;
    }
};

// One round-trip case: a label for the failure trace and the exact event that must come back byte
// for byte.
struct RoundTrip {
    const char* name;
    SDL_Event event;
};

std::vector<RoundTrip> round_trips() {
    std::vector<RoundTrip> cases;
    // add zeroes the event before the filler runs, for the same reason as zeroed(): any field a
    // case leaves unset must be zero on both sides of the memcmp.
    auto add = [&](const char* name, auto fill) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        fill(e);
        cases.push_back({name, e});
    };
    add("quit", [](SDL_Event& e) { e.type = SDL_EVENT_QUIT; });
    add("key down, repeated", [](SDL_Event& e) {
        e.key.type = SDL_EVENT_KEY_DOWN;
        e.key.windowID = 7;
        e.key.scancode = SDL_SCANCODE_LSHIFT;
        // The key code is given as a raw number next to the scancode, and the round trip must keep
        // both unchanged along with mod, down and repeat.
        e.key.key = 0x400000E1u;
        e.key.mod = 0x0041;  // left shift | left ctrl
        e.key.down = true;
        e.key.repeat = true;
    });
    add("key up", [](SDL_Event& e) {
        e.key.type = SDL_EVENT_KEY_UP;
        e.key.windowID = 3;
        e.key.scancode = SDL_SCANCODE_SPACE;
        e.key.key = ' ';
    });
    add("mouse motion", [](SDL_Event& e) {
        e.motion.type = SDL_EVENT_MOUSE_MOTION;
        e.motion.windowID = 2;
        e.motion.which = 5;
        e.motion.state = 0x5;  // left and right held
        e.motion.x = 300;
        // Positions and relative motion are whole values, negative ones included, so the rounding
        // that MousePositionsRoundToNearestPixel checks leaves them exactly as they were and the
        // memcmp can match.
        e.motion.y = -20;
        e.motion.xrel = -4;
        e.motion.yrel = 9;
    });
    add("mouse button down", [](SDL_Event& e) {
        e.button.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        e.button.windowID = 1;
        e.button.which = 2;
        e.button.button = 3;
        e.button.down = true;
        e.button.clicks = 2;
        e.button.x = 640;
        e.button.y = 480;
    });
    add("mouse button up", [](SDL_Event& e) {
        e.button.type = SDL_EVENT_MOUSE_BUTTON_UP;
        e.button.button = 5;
        e.button.clicks = 1;
        e.button.x = 1;
        e.button.y = 2;
    });
    add("mouse wheel, fractional and flipped", [](SDL_Event& e) {
        e.wheel.type = SDL_EVENT_MOUSE_WHEEL;
        e.wheel.windowID = 4;
        e.wheel.which = 1;
        // Wheel amounts are fractional, unlike the positions, and must come back exactly, together
        // with the flipped direction and the pointer position.
        e.wheel.x = -0.75f;
        e.wheel.y = 0.25f;
        e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
        e.wheel.mouse_x = 12;
        e.wheel.mouse_y = 34;
    });
    add("gamepad axis", [](SDL_Event& e) {
        e.gaxis.type = SDL_EVENT_GAMEPAD_AXIS_MOTION;
        e.gaxis.which = 9;
        e.gaxis.axis = SDL_GAMEPAD_AXIS_RIGHT_TRIGGER;
        // -32768 is the smallest Sint16, so the bottom of the axis range is checked.
        e.gaxis.value = -32768;
    });
    add("gamepad button down", [](SDL_Event& e) {
        e.gbutton.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
        e.gbutton.which = 9;
        e.gbutton.button = SDL_GAMEPAD_BUTTON_TOUCHPAD;
        e.gbutton.down = true;
    });
    add("gamepad button up", [](SDL_Event& e) {
        e.gbutton.type = SDL_EVENT_GAMEPAD_BUTTON_UP;
        e.gbutton.which = 11;
        e.gbutton.button = SDL_GAMEPAD_BUTTON_EAST;
    });
    add("gamepad removed", [](SDL_Event& e) {
        e.gdevice.type = SDL_EVENT_GAMEPAD_REMOVED;
        e.gdevice.which = 42;
    });
    add("user event", [](SDL_Event& e) {
        // Static, so data1 points at storage that outlives the push and the poll; only the pointer
        // value must come back, never what it points to.
        static int payload;
        // A type above SDL_EVENT_USER checks that user types keep their offset.
        e.user.type = SDL_EVENT_USER + 3;
        e.user.windowID = 6;
        e.user.code = -17;
        e.user.data1 = &payload;
    });
    const SDL_EventType window_types[] = {
        SDL_EVENT_WINDOW_SHOWN,       SDL_EVENT_WINDOW_HIDDEN,
        SDL_EVENT_WINDOW_EXPOSED,     SDL_EVENT_WINDOW_MOVED,
        SDL_EVENT_WINDOW_RESIZED,     SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED,
        SDL_EVENT_WINDOW_MINIMIZED,   SDL_EVENT_WINDOW_MAXIMIZED,
        SDL_EVENT_WINDOW_RESTORED,    SDL_EVENT_WINDOW_MOUSE_ENTER,
        SDL_EVENT_WINDOW_MOUSE_LEAVE, SDL_EVENT_WINDOW_FOCUS_GAINED,
        SDL_EVENT_WINDOW_FOCUS_LOST,  SDL_EVENT_WINDOW_CLOSE_REQUESTED,
    };
    // All 14 window types get the same window and data values, including a negative data2; a type
    // swapped in translation fails the memcmp, and the trace's hex type tells which one it was.
    for (SDL_EventType type : window_types) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.window.type = type;
        e.window.windowID = 8;
        e.window.data1 = 1024;
        e.window.data2 = -768;
        cases.push_back({"window event", e});
    }
    return cases;
}

TEST_F(Events, EveryTranslatedTypeComesBackWithItsFields) {
    for (const RoundTrip& c : round_trips()) {
        // The hex type in the trace is what tells the window cases apart, since they all share one
        // name.
        SCOPED_TRACE(::testing::Message() << c.name << " 0x" << std::hex << c.event.type);
        SDL_Event in = c.event;
        ASSERT_TRUE(SDL_PushEvent(&in)) << SDL_GetError();
        // out starts zeroed so bytes the layer does not write compare as zero, not as leftover
        // stack contents.
        SDL_Event out = zeroed();
        ASSERT_TRUE(SDL_PollEvent(&out));
        out.common.timestamp = 0;  // SDL2 stamps pushed events itself
        // With the timestamp cleared, this compares the whole union, so any field changed or lost
        // in either translation fails here.
        EXPECT_EQ(0, std::memcmp(&out, &c.event, sizeof out)) << "fields differ";
        EXPECT_EQ(out.type, c.event.type);
        // A second poll must find nothing, so a translation may neither split nor duplicate an
        // event.
        EXPECT_FALSE(SDL_PollEvent(&out)) << "one event in, one out";
    }
}

TEST_F(Events, PolledTimestampIsNanoseconds) {
    // before is read ahead of the push; for example, with before at 5,400,000 ns and SDL2 stamping
    // 5 ms, the layer reports 5,000,000 ns, which the 2,000,000 ns allowance admits.
    const Uint64 before = SDL_GetTicksNS();
    SDL_Event in = zeroed();
    in.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&in));
    SDL_Event out;
    ASSERT_TRUE(SDL_PollEvent(&out));
    // SDL2 stamps in whole milliseconds since its start, so allow that much below.
    EXPECT_GE(out.common.timestamp + 2000000u, before);
    // The stamp may not lie after the poll that returned it.
    EXPECT_LE(out.common.timestamp, SDL_GetTicksNS());
}

TEST_F(Events, MousePositionsRoundToNearestPixel) {
    struct Case {
        float in;
        float out;
    };
    // The expected values round to nearest with halves away from zero (10.5 to 11, -10.5 to -11),
    // take -0.4 and NaN to 0, and clamp values beyond int range to INT_MAX or INT_MIN, read back
    // as float.
    const Case cases[] = {
        {10.4f, 10.0f},
        {10.5f, 11.0f},
        {-10.5f, -11.0f},
        {-0.4f, 0.0f},
        {99.99f, 100.0f},
        {NAN, 0.0f},
        {1e12f, static_cast<float>(INT_MAX)},
        {-1e12f, static_cast<float>(INT_MIN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        SDL_Event in = zeroed();
        in.motion.type = SDL_EVENT_MOUSE_MOTION;
        // All four motion fields get the same input, so one case checks the conversion of each of
        // them.
        in.motion.x = in.motion.y = in.motion.xrel = in.motion.yrel = c.in;
        ASSERT_TRUE(SDL_PushEvent(&in));
        in = zeroed();
        in.button.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
        in.button.button = 1;
        in.button.x = in.button.y = c.in;
        ASSERT_TRUE(SDL_PushEvent(&in));
        // The two pushes come back in push order, motion first and button second, which the
        // indexes below rely on.
        const std::vector<SDL_Event> out = drain();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].motion.x, c.out);
        EXPECT_EQ(out[0].motion.y, c.out);
        EXPECT_EQ(out[0].motion.xrel, c.out);
        EXPECT_EQ(out[0].motion.yrel, c.out);
        EXPECT_EQ(out[1].button.x, c.out);
        EXPECT_EQ(out[1].button.y, c.out);
    }
}

TEST_F(Events, TextStaysValidUntilTheNextPoll) {
    // The second text ends in a two-byte character, so the layer's copy must take bytes and not
    // stop at anything ASCII-specific.
    for (const char* text : {"first", "zweite \xC3\xBC"}) {
        SDL_Event in = zeroed();
        in.text.type = SDL_EVENT_TEXT_INPUT;
        in.text.windowID = 5;
        std::string copy = text;  // the pushed text need not outlive the push
        in.text.text = copy.c_str();
        ASSERT_TRUE(SDL_PushEvent(&in));
        // Overwriting the source after the push proves the layer keeps its own copy; had it kept
        // the pointer, the poll would read x's.
        copy.assign(copy.size(), 'x');
    }
    SDL_Event out;
    ASSERT_TRUE(SDL_PollEvent(&out));
    ASSERT_EQ(out.type, SDL_EVENT_TEXT_INPUT);
    EXPECT_EQ(out.text.windowID, 5u);
    // first points into storage the layer owns until the next poll that takes an event.
    const char* first = out.text.text;
    // Peeking is no poll: the first text must survive it.
    ASSERT_TRUE(SDL_PollEvent(nullptr));
    EXPECT_STREQ(first, "first");
    // This poll takes the next event, so first is not read after it.
    ASSERT_TRUE(SDL_PollEvent(&out));
    EXPECT_STREQ(out.text.text, "zweite \xC3\xBC");
}

TEST_F(Events, LongTextArrivesInPiecesThatKeepCharactersWhole) {
    // 30 ASCII bytes, then two-byte characters: SDL2's 31-byte limit falls inside one.
    std::string text(30, 'a');
    // 30 'a' bytes and ten two-byte characters make 50; a 31-byte piece would end on the first
    // byte of a character, so the split must fall after byte 30, leaving 20 bytes for a second
    // piece, hence two pieces.
    for (int i = 0; i < 10; ++i) text += "\xC3\xA9";
    SDL_Event in = zeroed();
    in.text.type = SDL_EVENT_TEXT_INPUT;
    in.text.text = text.c_str();
    ASSERT_TRUE(SDL_PushEvent(&in));
    std::string joined;
    int pieces = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {  // each text lives only until the next poll
        ASSERT_EQ(e.type, SDL_EVENT_TEXT_INPUT);
        // Copied at once, since the text pointer is valid only until the next poll.
        const std::string piece = e.text.text;
        ASSERT_FALSE(piece.empty());
        // A piece that starts with a byte of the form 10xxxxxx, a UTF-8 continuation byte, would
        // mean a character was cut in two.
        EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0u, 0x80u) << "split character";
        joined += piece;
        ++pieces;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(pieces, 2);
}

TEST_F(Events, EventsWithoutCounterpartAreSkipped) {
    // A plain joystick queues only joystick-device events, which the layer drops.
    sdl3::seam::VirtualGamepad stick;
    // With is_gamepad false the virtual device attaches as a plain joystick.
    stick.is_gamepad = false;
    SDL_JoystickID id = 0;
    ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(stick, &id)) << SDL_GetError();
    // A peek must look past dropped events at the head of the queue and report that nothing is
    // left.
    EXPECT_FALSE(SDL_PollEvent(nullptr)) << "only dropped events are queued";

    // Dropped events are queued both before and after the key, so skipping must work at the head
    // of the queue and past an event that is kept.
    ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(stick, &id)) << SDL_GetError();
    SDL_Event key = zeroed();
    key.key.type = SDL_EVENT_KEY_DOWN;
    key.key.scancode = SDL_SCANCODE_A;
    key.key.down = true;
    ASSERT_TRUE(SDL_PushEvent(&key));
    ASSERT_TRUE(sdl3::seam::attach_virtual_gamepad(stick, &id)) << SDL_GetError();

    // The peek skips the leading dropped events and finds the key, without taking it.
    EXPECT_TRUE(SDL_PollEvent(nullptr));
    const std::vector<SDL_Event> out = drain();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, SDL_EVENT_KEY_DOWN);
    EXPECT_EQ(out[0].key.scancode, SDL_SCANCODE_A);
}

// SDL2 allocates a drop's string for whoever takes the event; LeakSanitizer sees any that
// the layer takes and forgets. Every way an event can leave the queue is tried.
TEST_F(Events, DroppedFilesAndTextAreFreedWhereverTheyLeaveTheQueue) {
    // take removes queued events in one of three ways: poll, peek or flush.
    struct Case {
        const char* how;
        void (*take)();
    };
    const Case cases[] = {
        {"poll", [] { drain(); }},
        {"peek", [] { EXPECT_FALSE(SDL_PollEvent(nullptr)); }},
        {"flush", [] { SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // 50 rounds of one file drop and one text drop queue 100 drops for each way of taking
        // them.
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(sdl3::seam::queue_system_drop("/home/player/Pictures/dropped.png", false));
            ASSERT_TRUE(sdl3::seam::queue_system_drop("some dragged text", true));
        }
        c.take();
        // Whichever way took them, none of the drops may reach the caller.
        EXPECT_TRUE(drain().empty()) << "drops have no counterpart and must not arrive";
    }
    // A null path is refused by the helper itself.
    EXPECT_FALSE(sdl3::seam::queue_system_drop(nullptr, false));
}

// SDL2 hands on scancodes beyond its enumeration; they arrive as the unknown key, whether
// SDL2 or the layer's own caller queued them.
TEST_F(Events, ScancodesOutsideTheEnumerationArriveAsUnknown) {
    struct Case {
        int scancode;
        SDL_Scancode expected;
    };
    // 5000 and SDL_SCANCODE_COUNT lie past the enumeration and -1 before it; SDL_SCANCODE_COUNT -
    // 1, the last valid value, and A pass through unchanged.
    const Case cases[] = {
        {5000, SDL_SCANCODE_UNKNOWN},
        {SDL_SCANCODE_COUNT, SDL_SCANCODE_UNKNOWN},
        {-1, SDL_SCANCODE_UNKNOWN},
        {SDL_SCANCODE_COUNT - 1, static_cast<SDL_Scancode>(SDL_SCANCODE_COUNT - 1)},
        {SDL_SCANCODE_A, SDL_SCANCODE_A},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scancode);
        // Each case queues a key down straight into SDL2's queue and a key up through the layer's
        // push, in that order, so both routes are checked.
        ASSERT_TRUE(sdl3::seam::queue_system_key(c.scancode, true));
        SDL_Event pushed = zeroed();
        pushed.key.type = SDL_EVENT_KEY_UP;
        pushed.key.scancode = static_cast<SDL_Scancode>(c.scancode);
        ASSERT_TRUE(SDL_PushEvent(&pushed));
        const std::vector<SDL_Event> out = drain();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].type, SDL_EVENT_KEY_DOWN);
        EXPECT_TRUE(out[0].key.down);
        EXPECT_EQ(out[0].key.scancode, c.expected);
        EXPECT_EQ(out[1].type, SDL_EVENT_KEY_UP);
        EXPECT_EQ(out[1].key.scancode, c.expected);
    }
}

TEST_F(Events, PollWithoutEventOnlyPeeks) {
    // An empty queue peeks false.
    EXPECT_FALSE(SDL_PollEvent(nullptr));
    SDL_Event in = zeroed();
    in.type = SDL_EVENT_QUIT;
    ASSERT_TRUE(SDL_PushEvent(&in));
    // Two peeks in a row leave the event queued; only the poll with an event removes it.
    EXPECT_TRUE(SDL_PollEvent(nullptr));
    EXPECT_TRUE(SDL_PollEvent(nullptr));
    SDL_Event out;
    ASSERT_TRUE(SDL_PollEvent(&out));
    EXPECT_EQ(out.type, SDL_EVENT_QUIT);
    // After the poll took it, the queue is empty again.
    EXPECT_FALSE(SDL_PollEvent(nullptr));
}

TEST_F(Events, FlushRemovesOnlyTheGivenTypes) {
    // ASSERT_TRUE in the lambda returns from the lambda only, so a failed push is reported but the
    // test goes on.
    auto push = [](Uint32 type) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        ASSERT_TRUE(SDL_PushEvent(&e)) << std::hex << type;
    };
    auto types = [] {
        std::vector<Uint32> t;
        for (const SDL_Event& e : drain()) t.push_back(e.type);
        return t;
    };
    // Eight events in a fixed order, including two window events of different types, so a flush of
    // one window type has another to leave behind.
    const std::vector<Uint32> queue = {
        SDL_EVENT_KEY_DOWN,       SDL_EVENT_MOUSE_MOTION,
        SDL_EVENT_WINDOW_RESIZED, SDL_EVENT_WINDOW_MOVED,
        SDL_EVENT_KEY_UP,         SDL_EVENT_QUIT,
        SDL_EVENT_USER,           SDL_EVENT_GAMEPAD_AXIS_MOTION,
    };
    struct Case {
        Uint32 min, max;
        std::vector<Uint32> left;
    };
    // Traced: KEY_DOWN..KEY_UP removes both key events and leaves the other six in order;
    // SHOWN..CLOSE_REQUESTED removes both window events; USER..LAST removes only the user event;
    // FIRST..LAST empties the queue.
    const Case cases[] = {
        {SDL_EVENT_KEY_DOWN,
         SDL_EVENT_KEY_UP,
         {SDL_EVENT_MOUSE_MOTION, SDL_EVENT_WINDOW_RESIZED, SDL_EVENT_WINDOW_MOVED, SDL_EVENT_QUIT,
          SDL_EVENT_USER, SDL_EVENT_GAMEPAD_AXIS_MOTION}},
        // SDL2 files every window event under one type; one of them must go alone.
        {SDL_EVENT_WINDOW_RESIZED,
         SDL_EVENT_WINDOW_RESIZED,
         {SDL_EVENT_KEY_DOWN, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_WINDOW_MOVED, SDL_EVENT_KEY_UP,
          SDL_EVENT_QUIT, SDL_EVENT_USER, SDL_EVENT_GAMEPAD_AXIS_MOTION}},
        {SDL_EVENT_WINDOW_SHOWN,
         SDL_EVENT_WINDOW_CLOSE_REQUESTED,
         {SDL_EVENT_KEY_DOWN, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_KEY_UP, SDL_EVENT_QUIT,
          SDL_EVENT_USER, SDL_EVENT_GAMEPAD_AXIS_MOTION}},
        {SDL_EVENT_USER,
         SDL_EVENT_LAST,
         {SDL_EVENT_KEY_DOWN, SDL_EVENT_MOUSE_MOTION, SDL_EVENT_WINDOW_RESIZED,
          SDL_EVENT_WINDOW_MOVED, SDL_EVENT_KEY_UP, SDL_EVENT_QUIT, SDL_EVENT_GAMEPAD_AXIS_MOTION}},
        {SDL_EVENT_FIRST, SDL_EVENT_LAST, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.min << ".." << c.max);
        // The queue is refilled for each case and types() drains it, so no case starts with
        // another case's leftovers.
        for (Uint32 type : queue) push(type);
        SDL_FlushEvents(c.min, c.max);
        EXPECT_EQ(types(), c.left);
    }
}

TEST_F(Events, PushRejectsWhatSdl2CannotCarry) {
    // A null event is refused with a message.
    EXPECT_FALSE(SDL_PushEvent(nullptr));
    EXPECT_NE(std::string(SDL_GetError()), "");

    SDL_Event e = zeroed();
    for (Uint32 type : {Uint32{SDL_EVENT_TEXT_EDITING}, Uint32{0x1234}, Uint32{SDL_EVENT_FIRST}}) {
        SCOPED_TRACE(type);
        e.type = type;
        // The error is cleared first, so each refusal must set its own message.
        SDL_SetError("");
        EXPECT_FALSE(SDL_PushEvent(&e));
        EXPECT_NE(std::string(SDL_GetError()), "");
    }
    e = zeroed();
    e.text.type = SDL_EVENT_TEXT_INPUT;  // with no text
    // A text event whose text pointer is null is refused.
    EXPECT_FALSE(SDL_PushEvent(&e));
    // An added event needs a connected joystick: SDL2 addresses it by device index.
    e = zeroed();
    e.gdevice.type = SDL_EVENT_GAMEPAD_ADDED;
    e.gdevice.which = 12345;
    EXPECT_FALSE(SDL_PushEvent(&e));
    EXPECT_FALSE(SDL_PollEvent(nullptr)) << "nothing was queued";
}

TEST_F(Events, TextInputStartsOffAndToggles) {
    // SDL2 keeps one text-input state for the process, so any window handle will do; the
    // layer only looks at whether there is one.
    alignas(alignof(std::max_align_t)) unsigned char storage[64] = {};
    SDL_Window* window = reinterpret_cast<SDL_Window*>(storage);
    // Text input starts off, and start then stop turn it on and off, each call reporting success.
    EXPECT_FALSE(SDL_TextInputActive(window));
    EXPECT_TRUE(SDL_StartTextInput(window));
    EXPECT_TRUE(SDL_TextInputActive(window));
    EXPECT_TRUE(SDL_StopTextInput(window));
    EXPECT_FALSE(SDL_TextInputActive(window));

    // A null window fails with an error that mentions "window"; stop and the query fail for null
    // as well.
    EXPECT_FALSE(SDL_StartTextInput(nullptr));
    EXPECT_NE(std::string(SDL_GetError()).find("window"), std::string::npos);
    EXPECT_FALSE(SDL_StopTextInput(nullptr));
    EXPECT_FALSE(SDL_TextInputActive(nullptr));
}

TEST_F(Events, CursorVisibilityToggles) {
    // The cursor starts visible; hiding it twice keeps it hidden, each call succeeding, and
    // showing it makes it visible again.
    EXPECT_TRUE(SDL_CursorVisible());
    EXPECT_TRUE(SDL_HideCursor());
    EXPECT_FALSE(SDL_CursorVisible());
    EXPECT_TRUE(SDL_HideCursor());
    EXPECT_FALSE(SDL_CursorVisible());
    EXPECT_TRUE(SDL_ShowCursor());
    EXPECT_TRUE(SDL_CursorVisible());
}

TEST_F(Events, SystemCursorsFailCleanlyWithoutAWindowSystem) {
    // The dummy video driver has no cursors at all.
    for (int id = -1; id <= SDL_SYSTEM_CURSOR_COUNT; ++id) {
        SCOPED_TRACE(id);
        SDL_SetError("");
        EXPECT_EQ(SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(id)), nullptr);
        EXPECT_NE(std::string(SDL_GetError()), "");
    }
    EXPECT_TRUE(SDL_SetCursor(nullptr)) << "null asks for a redraw";
    SDL_SetError("");
    // Destroying a null cursor returns nothing, so the check is the error it sets, which must name
    // a cursor.
    SDL_DestroyCursor(nullptr);
    EXPECT_NE(std::string(SDL_GetError()).find("cursor"), std::string::npos);
}

}  // namespace
