// The play scene: one run of the world, pause, game over, restart and the best score.
#pragma once

#include "engine/scene.h"
#include "game/init.h"
#include "game/world.h"
#include "platform/sdl.h"

#include <memory>

class Game : public yox::scene::Scene<ProgramState> {
public:
    explicit Game(yox::scene::SceneManager<ProgramState>& manager);

    void init() override;
    void update(float dt) override;
    void draw() override;
    // A new run in place, with the best score read again.
    void restart();
    void draw_paused() const;
    void draw_game_over() const;

    World world;
    // The world is drawn here first so that the shake can move it as one image.
    std::shared_ptr<SDL_Texture> frame_target;
    bool paused = false;
    float game_over_time = 0.0f;  // exactly 0 until the first game-over step
    bool new_high_score = false;
    int best_score = 0;
    float elapsed = 0.0f;  // never reset: it runs while paused and across visits
};
