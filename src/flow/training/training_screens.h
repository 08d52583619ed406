#pragma once
// The training screens in the game scene: the set-up screen (both fighters
// and the stage), the session's window in the pause menu, the status line
// and button bar on the fight canvas, the TrainingMode behaviour that runs
// them and the overlays it switches. Built after the pause screen (its
// window goes inside it) and wired into GameController::trainingMode.
namespace vk {

struct GameScene;
class TrainingMode;
class GameController;

TrainingMode* buildTrainingScreens(GameScene& g);

// Straight into a session of fighter p1 against the dummy p2 (the run
// modes' --training): the intro and the menus skipped. A fighter that is
// still locked is said in the log and the stored choice kept.
void startQuickTraining(GameController& gc, int p1, int p2);

}  // namespace vk
