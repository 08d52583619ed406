// The pause menu, over the frozen fight.
#include "flow/screens/screens.h"
#include "platform/scene.h"
#include "match/game_controller.h"

namespace vk::screens {

// Darkens the fight and centres a window with four choices on it. The controller keeps the screen
// in pauseScreen, and each button names its operation as text on the controller's object, so
// renaming an operation there means changing the string here too.
void buildPauseScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("PauseScreen", {0.f, 0.f, 0.f, 0.55f}, 50);
    g.gc->pauseScreen = screen;
    GameObject* box = k.panel("PauseWindow", screen, kit::at({0.5f, 0.5f}, {420.f, 430.f}), kit::kPanel);
    // Presses between the buttons stop at the window.
    box->getComponent<Image>()->raycastTarget = true;
    k.text("PauseTitle", box, kit::at({0.5f, 0.f}, {380.f, 60.f}, {0.f, 45.f}), "PAUSED", 48.f, kit::kTitle);
    k.column(box, 0.5f, 95.f,
             {{"ResumeButton", "Resume", g.gcObject, "resumeGame", {}},
              {"RestartButton", "Restart", g.gcObject, "restartGame", {}},
              {"PauseComboListButton", "Combo list", g.gcObject, "openComboListInGame", {}},
              {"QuitToMenuButton", "Quit to menu", g.gcObject, "quitToMenu", {}}});
}

}  // namespace vk::screens
