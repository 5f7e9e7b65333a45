// The game's scene ids and the loading scene, which fills the asset registries.
#pragma once

#include "engine/scene.h"

enum class ProgramState : int { INIT = 1, MENU = 2, GAME = 3 };

// Loads every asset, names the window, binds the controls and starts the music, then
// hands over to the title screen.
class Init : public yox::scene::Scene<ProgramState> {
public:
    explicit Init(yox::scene::SceneManager<ProgramState>& manager);

    void init() override;
    void update(float dt) override;
    void draw() override;
};
