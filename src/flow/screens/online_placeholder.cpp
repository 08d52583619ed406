// The online screen's place (onlineScreenSelection): the online work builds
// its content; until then it is an empty, hidden screen, and nothing leads to it.
#include "flow/screens/screens.h"
#include "platform/scene.h"
#include "match/game_controller.h"

namespace vk::screens {

void buildOnlinePlaceholder(GameScene& g) {
    GameObject* screen = g.kit.screen("OnlineScreenSelection", kit::kScrim);
    g.kit.title(screen, "ONLINE");
    g.kit.button("OnlineBack", screen, kit::at({0.f, 1.f}, {180.f, 50.f}, {120.f, -50.f}), "Back", g.gcObject,
                 "goToGameSelectionScreen");
    g.gc->onlineScreenSelection = screen;
}

}  // namespace vk::screens
