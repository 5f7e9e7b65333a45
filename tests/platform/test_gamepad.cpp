// Gamepads through SDL2's virtual joysticks: the events are SDL2's own, not pushed.
#include "platform/sdl.h"
#include "platform/testing.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace vt = sdl3::seam;

class Gamepads : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT_TRUE in SetUp stops the test before its body runs when SDL fails to start, and
        // the streamed SDL_GetError text says why.
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) << SDL_GetError();
        // Events left over from initialisation are flushed across the whole type range, so a
        // test's first drain sees only events that the test itself caused.
        SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    }
    // Shutting SDL down after every test ends the session that SetUp began, so the next test
    // starts from its own SDL_Init.
    void TearDown() override { SDL_Quit(); }

    // Adds a virtual pad built from pad, or from a default description when none is given, and
    // returns its instance id. On failure the EXPECT records the error and the function returns 0,
    // which callers can reject with ASSERT_NE.
    static SDL_JoystickID attach(const vt::VirtualGamepad& pad = {}) {
        SDL_JoystickID id = 0;
        EXPECT_TRUE(vt::attach_virtual_gamepad(pad, &id)) << SDL_GetError();
        return id;
    }

    // Polls until the queue is empty and keeps the events in the order they came out. Tests
    // compare both the count and the positions of these events.
    static std::vector<SDL_Event> drain() {
        std::vector<SDL_Event> events;
        SDL_Event e;
        while (SDL_PollEvent(&e)) events.push_back(e);
        return events;
    }

    // 33 chars hold 32 hex digits plus the terminator, the width that GuidTextFitsTheBuffer checks
    // for a full-size buffer.
    static std::string guid_text(SDL_JoystickID id) {
        char text[33];
        SDL_GUIDToString(SDL_GetGamepadGUIDForID(id), text, sizeof text);
        return text;
    }
};

TEST_F(Gamepads, HotPlugCarriesInstanceIdsThroughEveryEvent) {
    // Use up one id first, so that the pad's instance id differs from its device index 0.
    ASSERT_TRUE(vt::detach_virtual_gamepad(attach()));
    // Discards the throwaway pad's events, so the next drain holds only Pad A's arrival.
    drain();

    vt::VirtualGamepad desc;
    desc.name = "Pad A";
    const SDL_JoystickID id = attach(desc);
    // attach returns 0 when it fails, so zero here means the pad never arrived.
    ASSERT_NE(id, 0u);
    std::vector<SDL_Event> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SDL_EVENT_GAMEPAD_ADDED);
    EXPECT_EQ(events[0].gdevice.which, id) << "a device index instead of the instance id";

    ASSERT_TRUE(SDL_IsGamepad(id));
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    EXPECT_EQ(SDL_GetGamepadID(pad), id);
    EXPECT_STREQ(SDL_GetGamepadName(pad), "Pad A");
    // A pad described without a serial must report null, not an empty string.
    EXPECT_EQ(SDL_GetGamepadSerial(pad), nullptr);

    // -32768 is the lowest Sint16 value, so this checks the far end of the range is passed through
    // unchanged.
    ASSERT_TRUE(vt::set_virtual_gamepad_axis(id, SDL_GAMEPAD_AXIS_LEFTX, -32768));
    ASSERT_TRUE(vt::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_EAST, true));
    events = drain();
    // The axis motion comes before the button press, the same order in which the two were set.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, SDL_EVENT_GAMEPAD_AXIS_MOTION);
    EXPECT_EQ(events[0].gaxis.which, id);
    EXPECT_EQ(events[0].gaxis.axis, SDL_GAMEPAD_AXIS_LEFTX);
    EXPECT_EQ(events[0].gaxis.value, -32768);
    EXPECT_EQ(events[1].type, SDL_EVENT_GAMEPAD_BUTTON_DOWN);
    EXPECT_EQ(events[1].gbutton.which, id);
    EXPECT_EQ(events[1].gbutton.button, SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_TRUE(events[1].gbutton.down);

    ASSERT_TRUE(vt::set_virtual_gamepad_button(id, SDL_GAMEPAD_BUTTON_EAST, false));
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SDL_EVENT_GAMEPAD_BUTTON_UP);
    EXPECT_EQ(events[0].gbutton.button, SDL_GAMEPAD_BUTTON_EAST);
    EXPECT_FALSE(events[0].gbutton.down);

    ASSERT_TRUE(vt::detach_virtual_gamepad(id));
    events = drain();
    // Only the last event is checked, so events queued ahead of the removal do not fail the test.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, SDL_EVENT_GAMEPAD_REMOVED);
    EXPECT_EQ(events.back().gdevice.which, id);
    EXPECT_FALSE(SDL_IsGamepad(id));
    SDL_CloseGamepad(pad);  // closing after the pad left is still required and fine

    // The same description is attached again after removal, so any id reuse would show up in the
    // comparison below.
    const SDL_JoystickID again = attach(desc);
    events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SDL_EVENT_GAMEPAD_ADDED);
    EXPECT_EQ(events[0].gdevice.which, again);
    EXPECT_NE(again, id) << "a returning pad gets a new instance id";
}

// The pad leaves before any poll. Only its removal may come out, and it must carry the instance id
// that attach returned.
TEST_F(Gamepads, PadGoneBeforeThePollIsNotAnnounced) {
    // The added event names a device index, which means nothing once the pad has left.
    const SDL_JoystickID id = attach();
    ASSERT_TRUE(vt::detach_virtual_gamepad(id));
    const std::vector<SDL_Event> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, SDL_EVENT_GAMEPAD_REMOVED);
    EXPECT_EQ(events[0].gdevice.which, id);
}

// The device events that came out, as (type, id) pairs; others are left out.
std::vector<std::pair<Uint32, SDL_JoystickID>> device_events(const std::vector<SDL_Event>& events) {
    std::vector<std::pair<Uint32, SDL_JoystickID>> out;
    // Axis, button and user events are skipped, so the comparisons below see only arrivals and
    // removals.
    for (const SDL_Event& e : events)
        if (e.type == SDL_EVENT_GAMEPAD_ADDED || e.type == SDL_EVENT_GAMEPAD_REMOVED)
            out.emplace_back(e.type, e.gdevice.which);
    return out;
}

TEST_F(Gamepads, APadWhoseAddedEventSdlLostIsStillAnnounced) {
    using Device = std::pair<Uint32, SDL_JoystickID>;
    const SDL_JoystickID a = attach();
    // Pad a's arrival is drained first, so the next drain shows only the effects of b arriving and
    // a leaving.
    ASSERT_EQ(device_events(drain()), (std::vector<Device>{{SDL_EVENT_GAMEPAD_ADDED, a}}));

    // SDL2 drops the later pad's queued added event when a lower-numbered one leaves.
    const SDL_JoystickID b = attach();
    ASSERT_TRUE(vt::detach_virtual_gamepad(a));
    // Pad a's removal must come before b's arrival, and b must be announced even though SDL2
    // dropped its queued event.
    EXPECT_EQ(device_events(drain()),
              (std::vector<Device>{{SDL_EVENT_GAMEPAD_REMOVED, a}, {SDL_EVENT_GAMEPAD_ADDED, b}}));

    // Once announced, a pad is not announced twice, and it leaves once.
    SDL_Event again{};
    // A hand-pushed added event for b, which is already announced, must be swallowed rather than
    // announcing b a second time.
    again.gdevice.type = SDL_EVENT_GAMEPAD_ADDED;
    again.gdevice.which = b;
    ASSERT_TRUE(SDL_PushEvent(&again)) << SDL_GetError();
    EXPECT_TRUE(device_events(drain()).empty());
    ASSERT_TRUE(vt::detach_virtual_gamepad(b));
    EXPECT_EQ(device_events(drain()), (std::vector<Device>{{SDL_EVENT_GAMEPAD_REMOVED, b}}));
    // Nothing is left after b's single removal, so no duplicate removal turns up later.
    EXPECT_TRUE(drain().empty());
}

TEST_F(Gamepads, DeviceEventsLostToAFullQueueAreMadeUpFor) {
    using Device = std::pair<Uint32, SDL_JoystickID>;
    const SDL_JoystickID leaving = attach();
    drain();
    // User events are pushed until SDL_PushEvent fails on a full queue, so the device events
    // caused next find no room.
    auto fill_queue = [] {
        SDL_Event user{};
        user.type = SDL_EVENT_USER;
        while (SDL_PushEvent(&user)) {
        }
    };
    fill_queue();
    const SDL_JoystickID arriving = attach();
    ASSERT_TRUE(vt::detach_virtual_gamepad(leaving));
    const std::vector<SDL_Event> events = drain();
    EXPECT_GT(events.size(), 60000u) << "the queue was not full";
    // Although the queue had no space, both device changes still come out: leaving's removal
    // first, then arriving's arrival.
    EXPECT_EQ(device_events(events), (std::vector<Device>{{SDL_EVENT_GAMEPAD_REMOVED, leaving},
                                                          {SDL_EVENT_GAMEPAD_ADDED, arriving}}));
}

TEST_F(Gamepads, AxisValuesArriveExactly) {
    const SDL_JoystickID id = attach();
    // The pad is opened so that its axis changes come out as gamepad motion events.
    SDL_Gamepad* pad = SDL_OpenGamepad(id);
    ASSERT_NE(pad, nullptr);
    // Drains the arrival, so each case's drain holds only that case's motion.
    drain();
    struct Case {
        SDL_GamepadAxis axis;
        Sint16 value;
    };
    // Each value differs from the one before: SDL reports changes only.
    const Case cases[] = {
        {SDL_GAMEPAD_AXIS_LEFTY, -32768},
        {SDL_GAMEPAD_AXIS_LEFTY, -1},
        {SDL_GAMEPAD_AXIS_LEFTY, 1},
        {SDL_GAMEPAD_AXIS_RIGHTX, 32767},
        {SDL_GAMEPAD_AXIS_RIGHTY, -12345},
        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 1},
        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 16384},
        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32766},
        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767},
        {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 0},
        {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 32767},
    };
    // Each case is drained by itself, so exactly one motion event is expected per value set.
    for (const Case& c : cases) {
        // Labels any failure with the axis and value of the case that caused it.
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " value " << c.value);
        ASSERT_TRUE(vt::set_virtual_gamepad_axis(id, c.axis, c.value));
        const std::vector<SDL_Event> events = drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, SDL_EVENT_GAMEPAD_AXIS_MOTION);
        EXPECT_EQ(events[0].gaxis.axis, c.axis);
        EXPECT_EQ(events[0].gaxis.value, c.value);
    }
    SDL_CloseGamepad(pad);
}

TEST_F(Gamepads, IdenticalPadsWithoutSerialsShareAGuidButNotAnId) {
    const SDL_JoystickID first = attach();
    const SDL_JoystickID second = attach();
    std::vector<SDL_Event> events = drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].gdevice.which, first);
    EXPECT_EQ(events[1].gdevice.which, second);
    EXPECT_NE(first, second);

    const std::string text = guid_text(first);
    // The GUID text is expected to be exactly 32 lowercase hex digits.
    EXPECT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    // Two pads with the same description and no serial produce identical GUID text.
    EXPECT_EQ(text, guid_text(second));
    vt::VirtualGamepad other;
    other.vendor_id = 0x1234;
    other.product_id = 0x5678;
    // A pad with different vendor and product ids must not share that GUID text.
    EXPECT_NE(guid_text(attach(other)), text);

    SDL_Gamepad* a = SDL_OpenGamepad(first);
    SDL_Gamepad* b = SDL_OpenGamepad(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(SDL_GetGamepadID(a), first);
    EXPECT_EQ(SDL_GetGamepadID(b), second);
    EXPECT_EQ(SDL_GetGamepadSerial(a), nullptr);
    EXPECT_EQ(SDL_GetGamepadSerial(b), nullptr);

    // Only b is rumbled, so the per-pad request counts show whether the call reached b's instance
    // rather than another pad with the same GUID.
    ASSERT_TRUE(SDL_RumbleGamepad(b, 1, 2, 10));
    vt::VirtualRumble ra, rb;
    ASSERT_TRUE(vt::get_virtual_gamepad_rumble(first, &ra));
    ASSERT_TRUE(vt::get_virtual_gamepad_rumble(second, &rb));
    EXPECT_EQ(ra.requests, 0) << "the rumble went to the wrong pad";
    EXPECT_EQ(rb.requests, 1);
    SDL_CloseGamepad(a);
    SDL_CloseGamepad(b);
}

TEST_F(Gamepads, OpeningTwiceGivesOneHandleThatNeedsTwoCloses) {
    const SDL_JoystickID id = attach();
    SDL_Gamepad* first = SDL_OpenGamepad(id);
    SDL_Gamepad* second = SDL_OpenGamepad(id);
    ASSERT_NE(first, nullptr);
    // Opening the same id twice returns the same pointer, not a second handle.
    EXPECT_EQ(first, second);
    SDL_CloseGamepad(first);
    // After one close, the handle stays valid because it was opened twice.
    EXPECT_EQ(SDL_GetGamepadID(second), id) << "still open once";
    SDL_CloseGamepad(second);
    // The error is cleared so the check below sees only an error set by the call on the closed
    // handle.
    SDL_SetError("");
    EXPECT_EQ(SDL_GetGamepadName(second), nullptr) << "closed for good";
    EXPECT_NE(std::string(SDL_GetError()), "");
}

TEST_F(Gamepads, RumbleFollowsTheCapabilities) {
    struct Case {
        bool rumble, trigger_rumble;
    };
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(::testing::Message()
                     << "rumble " << c.rumble << " triggers " << c.trigger_rumble);
        vt::VirtualGamepad desc;
        desc.has_rumble = c.rumble;
        desc.has_trigger_rumble = c.trigger_rumble;
        const SDL_JoystickID id = attach(desc);
        SDL_Gamepad* pad = SDL_OpenGamepad(id);
        ASSERT_NE(pad, nullptr);
        const SDL_PropertiesID props = SDL_GetGamepadProperties(pad);
        ASSERT_NE(props, 0u);
        // The default passed is the opposite of the expected value, so a missing property fails
        // instead of passing by chance.
        EXPECT_EQ(SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN, !c.rumble),
                  c.rumble);
        EXPECT_EQ(SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_TRIGGER_RUMBLE_BOOLEAN,
                                         !c.trigger_rumble),
                  c.trigger_rumble);

        // Each rumble call succeeds only when the pad was described with the matching capability.
        EXPECT_EQ(SDL_RumbleGamepad(pad, 100, 65535, 50), c.rumble);
        EXPECT_EQ(SDL_RumbleGamepadTriggers(pad, 7, 8, 50), c.trigger_rumble);
        vt::VirtualRumble r;
        ASSERT_TRUE(vt::get_virtual_gamepad_rumble(id, &r));
        if (c.rumble) {
            EXPECT_EQ(r.low_frequency, 100);
            EXPECT_EQ(r.high_frequency, 65535);
            // A request with zero intensity and zero duration stops the rumble and must report
            // success.
            EXPECT_TRUE(SDL_RumbleGamepad(pad, 0, 0, 0)) << "stopping is a success";
        }
        if (c.trigger_rumble) {
            EXPECT_EQ(r.left_trigger, 7);
            EXPECT_EQ(r.right_trigger, 8);
        }
        SDL_CloseGamepad(pad);
    }
}

TEST_F(Gamepads, NullHandlesAreRejected) {
    struct Case {
        const char* name;
        bool (*call)();
    };
    // The lambdas capture nothing, so each converts to the plain function pointer in Case. Each
    // lambda returns true when its call rejected the null handle.
    const Case cases[] = {
        {"close",
         [] {
             SDL_CloseGamepad(nullptr);
             return true;
         }},
        {"name", [] { return SDL_GetGamepadName(nullptr) == nullptr; }},
        {"serial", [] { return SDL_GetGamepadSerial(nullptr) == nullptr; }},
        {"id", [] { return SDL_GetGamepadID(nullptr) == 0u; }},
        {"properties", [] { return SDL_GetGamepadProperties(nullptr) == 0u; }},
        {"rumble", [] { return !SDL_RumbleGamepad(nullptr, 1, 1, 1); }},
        {"trigger rumble", [] { return !SDL_RumbleGamepadTriggers(nullptr, 1, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each call, so the check that follows sees only that call's error text.
        SDL_SetError("");
        EXPECT_TRUE(c.call());
        // Each rejection must leave an error whose text contains "gamepad".
        EXPECT_NE(std::string(SDL_GetError()).find("gamepad"), std::string::npos) << SDL_GetError();
    }
}

TEST_F(Gamepads, UnknownIdsAndPlainJoysticksAreNoGamepads) {
    vt::VirtualGamepad stick;
    stick.is_gamepad = false;
    const SDL_JoystickID plain = attach(stick);
    // A plain joystick must produce no gamepad arrival event.
    EXPECT_TRUE(drain().empty()) << "a plain joystick announces no gamepad";
    EXPECT_FALSE(SDL_IsGamepad(plain));
    EXPECT_EQ(SDL_OpenGamepad(plain), nullptr);
    // A failed open must set an error, not only return null.
    EXPECT_NE(std::string(SDL_GetError()), "");

    // This id is 1000 above one just given out, and the test takes it as belonging to no attached
    // device.
    const SDL_JoystickID unknown = plain + 1000;
    SDL_SetError("");
    EXPECT_FALSE(SDL_IsGamepad(unknown));
    EXPECT_NE(std::string(SDL_GetError()), "");
    EXPECT_EQ(SDL_OpenGamepad(unknown), nullptr);
    const SDL_GUID guid = SDL_GetGamepadGUIDForID(unknown);
    const SDL_GUID zero{};
    // The GUID returned for an unknown id is compared byte for byte with a value-initialised
    // SDL_GUID.
    EXPECT_EQ(std::memcmp(guid.data, zero.data, sizeof zero.data), 0);
}

TEST_F(Gamepads, HandlesDoNotOutliveSdlQuit) {
    SDL_Gamepad* pad = SDL_OpenGamepad(attach());
    ASSERT_NE(pad, nullptr);
    // The old properties id is kept so the new pad's state can be shown to be separate from it.
    const SDL_PropertiesID old_props = SDL_GetGamepadProperties(pad);
    SDL_Quit();  // closes every pad underneath
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    // After a Quit and Init, the old handle must be unusable, not point at a live pad.
    EXPECT_EQ(SDL_GetGamepadName(pad), nullptr);

    // The new pad gets a state of its own, not the old handle's.
    SDL_Gamepad* fresh = SDL_OpenGamepad(attach());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(SDL_GetGamepadProperties(fresh), old_props);
    EXPECT_NE(SDL_GetGamepadName(fresh), nullptr);
    SDL_CloseGamepad(fresh);
    // One open followed by one close leaves the fresh handle unusable.
    EXPECT_EQ(SDL_GetGamepadName(fresh), nullptr) << "one open, one close";
}

TEST_F(Gamepads, GuidTextFitsTheBuffer) {
    SDL_GUID guid;
    // Byte i holds i*17, giving 0x00, 0x11 and so on up to 0xff, so the expected hex text simply
    // repeats each digit twice.
    for (int i = 0; i < 16; ++i) guid.data[i] = static_cast<Uint8>(i * 17);
    struct Case {
        int size;
        const char* text;
    };
    // A size of 5 has room for 4 digits plus the terminator, giving "0011". A size of 1 has room
    // only for the terminator, giving an empty string. A size of 64 shows that extra space adds
    // nothing beyond the 32 digits.
    const Case cases[] = {
        {33, "00112233445566778899aabbccddeeff"},
        {64, "00112233445566778899aabbccddeeff"},
        {5, "0011"},
        {1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        char text[64];
        // Filling the buffer with '#' makes any unterminated or over-long write show up in the
        // string compare.
        std::memset(text, '#', sizeof text);
        SDL_GUIDToString(guid, text, c.size);
        EXPECT_STREQ(text, c.text);
    }
    char untouched[4] = "abc";
    // A size of 0 must leave the buffer untouched.
    SDL_GUIDToString(guid, untouched, 0);
    EXPECT_STREQ(untouched, "abc");
    SDL_GUIDToString(guid, nullptr, 33);  // must not crash
}

}  // namespace
