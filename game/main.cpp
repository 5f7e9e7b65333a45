/*
 * Opens a window at the game's screen size, registers the three scenes and runs the scene manager
 * from INIT until it returns.
 */
#include "engine/yox.h"
#include "game/game.h"
#include "game/geometry.h"
#include "game/helpers.h"
#include "game/init.h"
#include "game/menu.h"

#include <memory>

int main(int, char**) {
    yox::core::init(static_cast<int>(SCREEN_W), static_cast<int>(SCREEN_H), 1);

    yox::scene::SceneManager<ProgramState> manager;
    manager.register_scene(ProgramState::INIT, std::make_shared<Init>(manager));
    manager.register_scene(ProgramState::MENU, std::make_shared<Menu>(manager));
    manager.register_scene(ProgramState::GAME, std::make_shared<Game>(manager));
    manager.set_next_scene(ProgramState::INIT);
    manager.start();
    // A best that no game over could store gets one last try.
    highscore::retry();
    return 0;
}
