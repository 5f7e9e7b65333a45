/*
 * Tests the scene manager's fixed-step loop and the base scene's handling of game objects. The
 * loop is driven by a scripted clock: its readings decide how many steps each pass runs, and when
 * the script runs out it requests exit. A fixture registers two recording scenes under ids 1 and 2
 * and asks for scene 1. Both scenes append "name.event" strings to one shared log, which the tests
 * compare with expected counts or exact sequences. The object tests skip the loop and call update,
 * draw and cleanup directly on a bare scene with hand-built object lists.
 */
#include "engine/scene.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A clock that returns scripted readings in nanoseconds; once the script runs out it
// raises the exit flag, which ends the loop under test.
struct ScriptedClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ScriptedClock>;
    [[maybe_unused]] static constexpr bool is_steady = false;  // required of a clock, unused here

    // Readings not yet handed out, in nanoseconds; being static, they carry over between tests
    // unless script() replaces them.
    static inline std::deque<std::int64_t> readings;
    // The last reading handed out. now() keeps returning it once the script is empty, so the call
    // that requests exit still yields a time.
    static inline std::int64_t last = 0;

    // Each call takes one reading from the front; with none left it requests exit first and then
    // repeats the previous reading.
    static time_point now() {
        if (readings.empty()) {
            yox::core::exit();
        } else {
            last = readings.front();
            readings.pop_front();
        }
        return time_point(duration(last));
    }
};

using Manager = yox::scene::SceneManager<int, ScriptedClock>;
using SceneBase = yox::scene::Scene<int, ScriptedClock>;

// Logs each lifecycle call as name.event into the shared log, so a test can check both counts and
// exact order across two scenes.
struct RecordingScene : SceneBase {
    RecordingScene(Manager& m, std::string name, std::vector<std::string>& log)
        : SceneBase(m), name(std::move(name)), log(log) {}
    void init() override { log.push_back(name + ".init"); }
    // Every fixed step is expected to pass dt as 0.008, so the loop tests below reason in 8 ms
    // steps.
    void update(float dt) override {
        EXPECT_FLOAT_EQ(dt, 0.008f);
        log.push_back(name + ".update");
        // The hook runs after the log entry, so a switch or exit it requests appears in the log
        // after this update.
        if (on_update) on_update(*this);
    }
    void draw() override { log.push_back(name + ".draw"); }
    void cleanup() override { log.push_back(name + ".cleanup"); }

    std::string name;
    // A reference into the fixture's log, which must outlive the scene.
    std::vector<std::string>& log;
    // Empty unless a test sets it.
    std::function<void(RecordingScene&)> on_update;
};

// Clock readings are nanoseconds, so 20 * ms is 20,000,000.
constexpr std::int64_t ms = 1'000'000;

int count(const std::vector<std::string>& log, const std::string& entry) {
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

// Scripts the clock: two readings before the first pass, then one per pass.
void script(std::initializer_list<std::int64_t> pass_times, std::int64_t start = 0) {
    // Assigning the deque drops any readings left over from an earlier test before the new ones
    // are queued.
    ScriptedClock::readings = {start, start};
    ScriptedClock::readings.insert(ScriptedClock::readings.end(), pass_times);
}

struct SceneLoop : ::testing::Test {
    Manager manager;
    // Declared before a and b, which keep references to it, so it is built before them and
    // destroyed after them.
    std::vector<std::string> log;
    std::shared_ptr<RecordingScene> a = std::make_shared<RecordingScene>(manager, "a", log);
    std::shared_ptr<RecordingScene> b = std::make_shared<RecordingScene>(manager, "b", log);

    // set_next_scene(1) only records a request; the loop takes it up once start() runs, which is
    // why every log begins with a.init.
    void SetUp() override {
        manager.register_scene(1, a);
        manager.register_scene(2, b);
        manager.set_next_scene(1);
    }
};

TEST_F(SceneLoop, StepsFollowTheAccumulatorAndCarryTheRemainder) {
    // 20 ms: two steps, 4 ms carried; +4 ms reaches the next step; +3 ms does not.
    script({20 * ms, 24 * ms, 27 * ms});
    // After the three pass readings, the next call to now() finds the script empty and requests
    // exit, which ends start().
    manager.start();
    EXPECT_EQ(count(log, "a.update"), 3);
    // One frame per pass that had a current scene (the three passes all did).
    EXPECT_EQ(count(log, "a.draw"), 3);
}

// Without the cap, the 1000 ms would give 125 updates.
TEST_F(SceneLoop, AStallIsCreditedAtMostAQuarterSecond) {
    script({1000 * ms});
    manager.start();
    EXPECT_EQ(count(log, "a.update"), 31);  // 250 ms / 8 ms, 2 ms carried
}

// The start readings are 1000 ms and the first pass reads 500 ms, which runs no step. The next
// pass, 8 ms later, runs exactly one, so the loop measures from the lower reading instead of
// waiting for the clock to pass 1000 ms again.
TEST_F(SceneLoop, AClockSetBackDoesNotFreezeTheLoop) {
    script({500 * ms, 508 * ms}, 1000 * ms);
    manager.start();
    EXPECT_EQ(count(log, "a.update"), 1);
}

// The 16 ms pass allows two steps. a asks for scene 2 in the first, the switch is done before the
// second, b runs that second update, and b is the one drawn.
TEST_F(SceneLoop, ASwitchRunsCleanupThenInitBeforeTheNewSceneUpdates) {
    a->on_update = [this](RecordingScene&) { manager.set_next_scene(2); };
    script({16 * ms});
    manager.start();
    const std::vector<std::string> expected = {"a.init",   "a.update", "a.cleanup", "b.init",
                                               "b.update", "b.draw",   "b.cleanup"};
    EXPECT_EQ(log, expected);
}

// Asking for the scene that is already current is expected to clean it up and initialise it again;
// the second update does not ask again, so the restart happens once.
TEST_F(SceneLoop, RequestingTheCurrentSceneRestartsIt) {
    int updates = 0;
    a->on_update = [&](RecordingScene&) {
        if (++updates == 1) manager.set_next_scene(1);
    };
    script({16 * ms});
    manager.start();
    const std::vector<std::string> expected = {"a.init",   "a.update", "a.cleanup", "a.init",
                                               "a.update", "a.draw",   "a.cleanup"};
    EXPECT_EQ(log, expected);
}

// 24 ms gives three steps. The bad request made in the first is reported on stderr once, and a is
// neither cleaned up nor initialised again.
TEST_F(SceneLoop, AnUnregisteredSceneIsReportedOnceAndTheCurrentSceneStays) {
    int updates = 0;
    a->on_update = [&](RecordingScene&) {
        if (++updates == 1) manager.set_next_scene(99);
    };
    ::testing::internal::CaptureStderr();
    script({24 * ms});
    manager.start();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "yox: set_next_scene() with an unregistered scene id\n");
    EXPECT_EQ(count(log, "a.update"), 3);
    EXPECT_EQ(count(log, "a.init"), 1);
}

// With no scene ever set, both passes run with nothing to update or draw. The loop still ends
// through the clock's exit, and active_scene stays null.
TEST_F(SceneLoop, AFirstRequestForAnUnregisteredSceneLeavesTheLoopRunningWithoutAScene) {
    manager.set_next_scene(99);  // replaces the fixture's request
    ::testing::internal::CaptureStderr();
    script({24 * ms, 48 * ms});
    manager.start();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "yox: set_next_scene() with an unregistered scene id\n");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager.active_scene, nullptr);
}

// 40 ms would allow five steps, but exit raised in the first stops the loop after that update: no
// more steps and no draw, yet the scene is still cleaned up.
TEST_F(SceneLoop, ExitDuringAStepFinishesThatUpdateDrawsNothingAndCleansUp) {
    a->on_update = [](RecordingScene&) { yox::core::exit(); };
    script({40 * ms});
    manager.start();
    const std::vector<std::string> expected = {"a.init", "a.update", "a.cleanup"};
    EXPECT_EQ(log, expected);
}

TEST_F(SceneLoop, FramesPerSecondAdvanceByWholeSeconds) {
    // The pass at exactly 1 s is past 999,999,999 ns: two passes counted; the 1.2 s pass
    // starts the next second.
    script({500 * ms, 1000 * ms, 1200 * ms});
    manager.start();
    EXPECT_EQ(manager.get_fps(), 2);
}

// Overrides both calls, so GameObject's own motion step never runs for these objects; only the
// order of calls is logged.
struct CountingObject : yox::game::GameObject {
    CountingObject(std::vector<std::string>& log, std::string name)
        : log(log), name(std::move(name)) {}
    void update(float) override { log.push_back(name + ".update"); }
    void draw() override { log.push_back(name + ".draw"); }
    std::vector<std::string>& log;
    std::string name;
};

TEST(SceneObjects, UpdateDropsTheDeadSkipsTheInactiveAndAddsQueuedObjectsAfterwards) {
    Manager manager;
    SceneBase scene(manager);
    std::vector<std::string> log;
    auto live = std::make_shared<CountingObject>(log, "live");
    auto dead = std::make_shared<CountingObject>(log, "dead");
    auto idle = std::make_shared<CountingObject>(log, "idle");
    auto queued = std::make_shared<CountingObject>(log, "queued");
    // dead has alive false and idle has active false, while queued waits in objects_to_create.
    dead->alive = false;
    idle->active = false;
    scene.objects = {live, dead, idle};
    scene.objects_to_create = {queued};

    // The dead object is expected to be removed and the inactive one skipped but kept. queued is
    // appended only after the existing objects were updated, so this call does not update it.
    scene.update(0.008f);
    EXPECT_EQ(log, (std::vector<std::string>{"live.update"}));
    // live, idle and queued remain, with queued last.
    ASSERT_EQ(scene.objects.size(), 3u);
    EXPECT_EQ(scene.objects[2], queued);
    EXPECT_TRUE(scene.objects_to_create.empty());

    log.clear();
    // On the next call queued is an ordinary member and is updated after live.
    scene.update(0.008f);
    EXPECT_EQ(log, (std::vector<std::string>{"live.update", "queued.update"}));
}

// draw() is expected to sort objects by z_index in place, keeping insertion order for equal
// values. It then draws every active object, whatever its alive flag.
TEST(SceneObjects, DrawSortsStablyByZAndSkipsOnlyInactiveObjects) {
    Manager manager;
    SceneBase scene(manager);
    std::vector<std::string> log;
    auto two = std::make_shared<CountingObject>(log, "two");
    auto a = std::make_shared<CountingObject>(log, "a");
    auto b = std::make_shared<CountingObject>(log, "b");
    auto hidden = std::make_shared<CountingObject>(log, "hidden");
    two->z_index = 2;
    a->z_index = 1;
    b->z_index = 1;
    b->alive = false;  // drawn until the next update removes it
    hidden->active = false;
    scene.objects = {two, a, b, hidden};
    scene.draw();
    EXPECT_EQ(log, (std::vector<std::string>{"a.draw", "b.draw", "two.draw"}));
    // Sorting kept insertion order among equal z values.
    EXPECT_EQ(scene.objects[1], a);
    EXPECT_EQ(scene.objects[2], b);
}

// Velocity is advanced before position: v.y = 0 + 100 × 0.5 = 50, then y = 50 × 0.5 = 25 and x =
// 10 × 0.5 = 5. Likewise angular velocity is 1 + 2 × 0.5 = 2 and rotation 2 × 0.5 = 1. Stepping
// position with the old velocity would leave y at 0.
TEST(SceneObjects, EulerStepUsesTheNewVelocity) {
    yox::game::GameObject object;
    object.velocity = {10.0f, 0.0f};
    object.acceleration = {0.0f, 100.0f};
    object.angular_velocity = 1.0f;
    object.angular_acceleration = 2.0f;
    object.update(0.5f);
    EXPECT_FLOAT_EQ(object.velocity.y, 50.0f);
    EXPECT_FLOAT_EQ(object.transform.position.x, 5.0f);
    EXPECT_FLOAT_EQ(object.transform.position.y, 25.0f);
    EXPECT_FLOAT_EQ(object.angular_velocity, 2.0f);
    EXPECT_FLOAT_EQ(object.rotation, 1.0f);
}

// Both the object list and the queue of objects not yet added are expected to be emptied.
TEST(SceneObjects, CleanupEmptiesBothLists) {
    Manager manager;
    SceneBase scene(manager);
    scene.objects.push_back(std::make_shared<yox::game::GameObject>());
    scene.objects_to_create.push_back(std::make_shared<yox::game::GameObject>());
    scene.cleanup();
    EXPECT_TRUE(scene.objects.empty());
    EXPECT_TRUE(scene.objects_to_create.empty());
}

}  // namespace
