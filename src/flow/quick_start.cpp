#include "flow/quick_start.h"

#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/scene.h"

namespace vk {

void openLadderWith(GameController& gc, int difficulty, int opponent) {
    std::vector<int>* ladders[] = {&gc.easyArcade, &gc.mediumArcade, &gc.hardArcade, &gc.hardestArcade,
                                   &gc.insaneArcade};
    if (difficulty < 0 || difficulty > 4) return;
    std::vector<int>& l = *ladders[difficulty];
    if (!l.empty()) l.front() = opponent;
}

void startQuickFight(GameController& gc, int p1, int p2, int difficulty) {
    openLadderWith(gc, difficulty, p2);
    gc.skipIntroVideo();
    match::show(gc.startScreen, false);
    gc.gamePlaySelection(0);
    gc.setDifficulty(difficulty);
    gc.selectedPlayer = p1;
    gc.startGameAfterDelay();
}

}  // namespace vk
