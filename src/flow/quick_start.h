#pragma once
// Starts for the run modes that name their fighters on the command line
// (--fight, --exhibition): they go through the flow's own operations, with
// the ladder of the chosen difficulty opening with the named opponent.
#include <string>

namespace vk {

class GameController;
class Scene;
struct GameSceneConfig;

// Why a fight of fighter p1 against p2 (on p2's stage) cannot be had, or
// empty when it can: the indices do not fit the roster, there is no stage,
// or the template of either fighter or of the stage cannot be built (its
// loader has said why in the log). A broken fighter keeps its place in the
// roster, so every other fighter keeps its index (ladders, locks and saved
// keys go by index); only the fights that need it are refused. The
// templates must be registered (registerGameScenes does it); they are built
// once and kept, so asking costs the round set-up nothing.
std::string fightProblem(Scene& scene, const GameSceneConfig& config, int p1, int p2);

// The ladder of difficulty d (an arcade ladder) opens with `opponent`.
void openLadderWith(GameController& gc, int difficulty, int opponent);

// Straight into round 1 of an arcade fight of fighter p1 against p2 (the
// computer) at that difficulty: no intro, title or versus wait. Fighter p1
// is taken as it is, locked or not.
void startQuickFight(GameController& gc, int p1, int p2, int difficulty);

}  // namespace vk
