// The viewer's one hook for optional panels. Training mode's overlays
// (hitbox spheres, input display, frame data) attach here once they exist:
// call their attach functions below with the viewer's engine and the
// fight's controller; they may add behaviours to the fighters
// (gc.player1 / gc.player2 once the round is set up: from the frame after
// this call) or objects of their own. The fighters' inputs as replayed are
// what Input::fighterAxis returns on this engine.
#include "match/game_controller.h"
#include "platform/engine.h"
#include "replay/replay_viewer.h"

namespace vk {

void attachViewerPanels(Engine& engine, GameController& gc) {
    (void)engine;
    (void)gc;
}

}  // namespace vk
