// The title screen: backdrop, passing helicopters, wordmark, controls and best score.
#pragma once

#include "engine/color.h"
#include "engine/scene.h"
#include "game/background.h"
#include "game/init.h"

#include <vector>

// One helicopter crossing the title screen.
struct Flyby {
    float x = 0.0f;  // horizontal centre of the sprite
    float y = 0.0f;  // top of the sprite before bobbing
    float vx = 0.0f;
    float scale = 1.0f;
    yox::Color tint{255, 255, 255, 255};
};

class Menu : public yox::scene::Scene<ProgramState> {
public:
    explicit Menu(yox::scene::SceneManager<ProgramState>& manager);

    void init() override;
    void update(float dt) override;
    void draw() override;
    void add_flyby();

    Background background;
    std::vector<Flyby> flybys;
    float elapsed = 0.0f;
    float flyby_timer = 0.0f;
    int best_score = 0;
};
