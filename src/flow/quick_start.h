#pragma once
// Starts for the run modes that name their fighters on the command line
// (--fight, --exhibition): they go through the flow's own operations, with
// the ladder of the chosen difficulty opening with the named opponent.
namespace vk {

class GameController;

// The ladder of difficulty d (an arcade ladder) opens with `opponent`.
void openLadderWith(GameController& gc, int difficulty, int opponent);

// Straight into round 1 of an arcade fight of fighter p1 against p2 (the
// computer) at that difficulty: no intro, title or versus wait. Fighter p1
// is taken as it is, locked or not.
void startQuickFight(GameController& gc, int p1, int p2, int difficulty);

}  // namespace vk
