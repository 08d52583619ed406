#pragma once
// The training overlays, one attachable piece: the fighters' hit volumes
// drawn as outlined spheres over the scene, an input display per fighter,
// the hits and damage of the last combo on each side, and the frame data of
// each fighter's last move. Each part is switched on and off by itself.
//
// It only watches a GameController and its two fighters (whoever made
// them: a training session, a fight, a replay played back through the same
// match), so anything that runs a fight can attach it:
//     TrainingOverlays* o = attachTrainingOverlays(scene, gc);
//     o->setVolumes(true); o->setInputs(true); ...
// Its panels go on the controller's fight canvas (gc.gameCanvas), or on a
// canvas of their own when the controller has none.
//
// Colours stay apart for colour-blind players (the Okabe-Ito palette):
// blue hurt volumes, vermilion strike volumes while they are out, yellow
// power balls. Without a renderer (headless) the volumes cost nothing: the
// renderer asks for them only when it draws a frame. The data parts work
// in the late step, and only while they are switched on.
#include <array>
#include <vector>

#include "flow/training/combo_tracker.h"
#include "flow/training/frame_data_meter.h"
#include "flow/training/input_history.h"
#include "platform/behaviour.h"
#include "platform/rendering.h"
#include "platform/ui.h"

namespace vk {

class GameController;
class Scene;

class TrainingOverlays : public ComponentOf<TrainingOverlays, Behaviour>, public DebugDrawSource {
public:
    static constexpr const char* kTypeName = "TrainingOverlays";
    VK_DECLARE_OPS

    static constexpr Color kHurtColor{0.f, 114.f / 255.f, 178.f / 255.f, 1.f};       // blue
    static constexpr Color kStrikeColor{213.f / 255.f, 94.f / 255.f, 0.f, 1.f};      // vermilion
    static constexpr Color kBallColor{240.f / 255.f, 228.f / 255.f, 66.f / 255.f, 1.f};  // yellow

    Ref<GameController> gc;
    // The panels (set by attachTrainingOverlays); side 0 is fighter 1's.
    ObjRef inputsPanel[2], comboPanel, frameDataPanel;
    std::vector<Ref<Text>> inputFrames[2], inputKeys[2];  // one per row, newest at the top
    Ref<Text> comboText[2], frameDataText[2];

    bool showVolumes() const { return volumes_; }
    bool showInputs() const { return inputs_; }
    bool showCombo() const { return combo_; }
    bool showFrameData() const { return frameData_; }
    // Also by name ("setVolumes", ...), with a bool.
    void setVolumes(bool on);
    void setInputs(bool on);
    void setCombo(bool on);
    void setFrameData(bool on);

    // What the parts know (side 0: fighter 1 as the attacker or the one pressing).
    const InputHistory& inputs(int side) const { return history_[side & 1]; }
    const ComboTracker& combo(int side) const { return combos_[side & 1]; }
    const FrameData& frameData(int side) const { return meters_[side & 1].last(); }

    void drawDebug(DebugDraw& out) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;
    void visitRefs(RefVisitor& v) override;

private:
    void refreshPanels();
    void restart();

    bool volumes_ = false, inputs_ = false, combo_ = false, frameData_ = false;
    ObjectId fighters_[2] = {0, 0};  // the fighters watched: new ones start every part afresh
    int lastStreak_[2] = {0, 0};
    InputHistory history_[2];
    ComboTracker combos_[2];
    FrameDataMeter meters_[2];
    int shownInputs_[2] = {-1, -1}, shownCombo_[2] = {-1, -1}, shownFrames_[2] = {-1, -1};
};

// Makes the overlays (every part off) for the fight `gc` runs, their panels
// hidden until switched on.
TrainingOverlays* attachTrainingOverlays(Scene& scene, GameController& gc);

}  // namespace vk
