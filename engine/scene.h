// Scenes and the scene manager with its fixed-step main loop.
#pragma once

#include "engine/core.h"
#include "engine/display.h"
#include "engine/game_object.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace yox::scene {

namespace detail {

// Writes the unregistered-scene message straight to the standard error stream, bypassing
// the log on purpose; out of line so that includers are spared <iostream>.
void report_unregistered_scene();

}  // namespace detail

template <typename StateId, typename Clock>
class SceneManager;

template <typename StateId, typename Clock = std::chrono::steady_clock>
class Scene {
public:
    explicit Scene(SceneManager<StateId, Clock>& manager) : manager(manager) {}
    virtual ~Scene() = default;

    virtual void init() {}

    virtual void update(float dt) {
        std::erase_if(objects, [](const auto& object) { return !object->alive; });
        // The size is read again after each call: an update may add objects.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            std::shared_ptr<game::GameObject> object = objects[i];
            if (object->active && object->alive) object->update(dt);
        }
        objects.insert(objects.end(), objects_to_create.begin(), objects_to_create.end());
        objects_to_create.clear();
    }

    virtual void draw() {
        auto by_z = [](const auto& a, const auto& b) { return a->z_index < b->z_index; };
        if (!std::is_sorted(objects.begin(), objects.end(), by_z))
            std::stable_sort(objects.begin(), objects.end(), by_z);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            std::shared_ptr<game::GameObject> object = objects[i];
            if (object->active) object->draw();
        }
    }

    virtual void cleanup() {
        objects.clear();
        objects_to_create.clear();
    }

    SceneManager<StateId, Clock>& manager;
    std::vector<std::shared_ptr<game::GameObject>> objects;
    std::vector<std::shared_ptr<game::GameObject>> objects_to_create;
};

// Clock is a seam for tests; the program runs on the monotonic clock, so a wall clock
// set back cannot stall the loop.
template <typename StateId, typename Clock = std::chrono::steady_clock>
class SceneManager {
public:
    using SceneType = Scene<StateId, Clock>;

    void register_scene(StateId id, std::shared_ptr<SceneType> scene) {
        scenes[id] = std::move(scene);
    }

    void set_next_scene(StateId id) {
        next_scene = id;
        change_scene = true;
    }

    void start() {
        using std::chrono::nanoseconds;
        constexpr std::int64_t max_credit = 250'000'000;
        const std::int64_t step = timestep.count();
        std::int64_t pass_mark = now_ns();
        std::int64_t frame_mark = now_ns();
        std::int64_t accumulator = 0;
        int frames = 0;

        while (!core::is_exiting()) {
            const std::int64_t pass_time = now_ns();
            accumulator += std::clamp<std::int64_t>(pass_time - pass_mark, 0, max_credit);
            while (accumulator >= step) {
                if (!core::is_exiting()) run_step();
                accumulator -= step;
            }
            if (!core::is_exiting() && active_scene) {
                display::clear();
                active_scene->draw();
                display::present();
            }
            ++frames;
            if (pass_time - frame_mark > 999'999'999) {
                fps = frames;
                frame_mark += 1'000'000'000;
                frames = 0;
            }
            pass_mark = pass_time;
        }
        if (active_scene) active_scene->cleanup();
    }

    int get_fps() const { return fps; }

    // Declared in this order so that the map is destroyed first and the current scene last.
    std::shared_ptr<SceneType> active_scene;
    StateId next_scene{};
    bool change_scene = false;
    std::unordered_map<StateId, std::shared_ptr<SceneType>> scenes;
    std::chrono::nanoseconds timestep{8'000'000};
    int fps = 0;

private:
    static std::int64_t now_ns() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    }

    void run_step() {
        core::update();
        if (change_scene) {
            change_scene = false;
            auto found = scenes.find(next_scene);
            if (found == scenes.end()) {
                detail::report_unregistered_scene();
            } else {
                if (active_scene) active_scene->cleanup();
                active_scene = found->second;
                active_scene->init();
            }
        }
        if (active_scene) active_scene->update(static_cast<float>(timestep.count()) / 1e9f);
    }
};

}  // namespace yox::scene
