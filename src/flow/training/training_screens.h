#pragma once
// The training screens in the game scene: the set-up screen (both fighters
// and the stage), the session's window in the pause menu, the status line
// and button bar on the fight canvas, the TrainingMode behaviour that runs
// them and the overlays it switches. Built after the pause screen (its
// window goes inside it) and wired into GameController::trainingMode.
namespace vk {

struct GameScene;
class TrainingMode;

TrainingMode* buildTrainingScreens(GameScene& g);

}  // namespace vk
