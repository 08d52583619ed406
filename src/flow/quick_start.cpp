/*
 * Checks whether a named pair can fight, and starts such a fight by calling GameController's menu
 * steps from code. startQuickFight checks neither fighter index, so its caller needs an empty
 * answer from fightProblem first.
 */
#include "flow/quick_start.h"

#include "common/play_styles.h"
#include "flow/game_scene.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/scene.h"

namespace vk {

std::string fightProblem(Scene& scene, const GameSceneConfig& config, int p1, int p2) {
    const int n = static_cast<int>(config.characters.size());
    if (n == 0) return "no fighters to load (the roster is missing, empty or invalid)";
    if (p1 < 0 || p1 >= n || p2 < 0 || p2 >= n)
        return "fighters " + std::to_string(p1) + " and " + std::to_string(p2) + " are not both among the " +
               std::to_string(n) + " fighters";
    // Must come before the modulo below, which would divide by zero on an empty list.
    if (config.stages.empty()) return "no stages to fight on (the stage list is missing, empty or invalid)";
    for (int idx : {p1, p2})
        if (!scene.loadTemplate(config.characters[idx]))
            return "fighter " + std::to_string(idx) + " (\"" + config.characters[idx] +
                   "\") cannot be built; the lines above say why";
    // The stage follows the second fighter's index and wraps round: with 8 stages, fighter 10 gets
    // stage 2.
    const int stage = p2 % static_cast<int>(config.stages.size());
    if (!scene.loadTemplate(config.stages[stage]))
        return "stage " + std::to_string(stage) + " (\"" + config.stages[stage] +
               "\") cannot be built; the lines above say why";
    return {};
}

void openLadderWith(GameController& gc, int difficulty, int opponent) {
    std::vector<int>* ladders[] = {&gc.easyArcade, &gc.mediumArcade, &gc.hardArcade, &gc.hardestArcade,
                                   &gc.insaneArcade};
    if (difficulty < 0 || difficulty > 4) return;
    std::vector<int>& l = *ladders[difficulty];
    // Only the first entry is replaced, so the ladder keeps its length and its later opponents.
    if (!l.empty()) l.front() = opponent;
}

void startQuickFight(GameController& gc, int p1, int p2, int difficulty) {
    // p2 reaches the controller only as the ladder's first entry, which takes a difficulty of 0 to
    // 4 and a ladder that is not empty.
    openLadderWith(gc, difficulty, p2);
    gc.skipIntroVideo();
    show(gc.startScreen, false);
    gc.gamePlaySelection(play_style::kArcade);
    gc.setDifficulty(difficulty);
    gc.selectedPlayer = p1;
    gc.startGameAfterDelay();
}

}  // namespace vk
