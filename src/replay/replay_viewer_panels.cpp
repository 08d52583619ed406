// The viewer's one hook for optional panels: training mode's overlays (hit
// volumes as outlined spheres, the input display, the combo, the frame data)
// over the fight as it is played back. They only watch the controller and
// its fighters, whose inputs as replayed are what Input::fighterAxis gives
// on this engine, so they read a replay as they read a training session.
#include "flow/training/training_overlays.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "replay/replay_viewer.h"

namespace vk {

namespace {
TrainingOverlays* overlaysOf(Engine& engine) {
    for (GameObject* root : engine.scene().roots())
        if (auto* o = root->getComponentInChildren<TrainingOverlays>(true)) return o;
    return nullptr;
}
}  // namespace

void attachViewerPanels(Engine& engine, GameController& gc) {
    if (!overlaysOf(engine)) attachTrainingOverlays(engine.scene(), gc);
    applyViewerOverlays(engine);
}

void applyViewerOverlays(Engine& engine) {
    TrainingOverlays* o = overlaysOf(engine);
    if (!o) return;
    const ViewerOverlayChoice& c = engine.shared<ViewerOverlayChoice>();
    o->setVolumes(c.volumes);
    o->setInputs(c.inputs);
    o->setCombo(c.combo);
    o->setFrameData(c.frameData);
}

}  // namespace vk
