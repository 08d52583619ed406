// The arcade difficulty choice: five ladders, each with how far the player
// got on it, and what completing it unlocks.
#include "flow/fighter_unlocks.h"
#include "flow/screens/screens.h"
#include "match/check_if_defeated.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

// Lays out one row for each of the five ladders and ties the row to the ladder's index, 0 to 4.
// That index is the argument of setDifficulty, the value CheckIfDefeated holds on the progress
// label, and the key for the unlock. The order of the labels must therefore follow the difficulty
// numbers.
void buildDifficultyScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* gc = g.gcObject;
    GameObject* screen = k.screen("ModeSelectionScreen", kit::kScrim);
    g.gc->modeSelectionScreen = screen;
    k.title(screen, "CHOOSE YOUR LADDER");
    k.panel("LadderBacking", screen, kit::at({0.5f, 0.f}, {880.f, 430.f}, {0.f, 328.f}), {0.02f, 0.03f, 0.06f, 0.6f});
    const char* const labels[] = {"Easy", "Medium", "Hard", "Hardest", "Insane"};
    // Rows are 84 apart, so the last is centred at 160 + 4 * 84 = 496. The backing spans 113 to
    // 543 and covers them all.
    float y = 160.f;
    for (int d = 0; d < 5; ++d) {
        const std::string n = std::to_string(d);
        k.button("Difficulty" + n + "Button", screen, kit::at({0.5f, 0.f}, {300.f, 60.f}, {-260.f, y}), labels[d],
                 gc, "setDifficulty", d);
        Text* progress = k.text("Difficulty" + n + "Progress", screen, kit::at({0.5f, 0.f}, {340.f, 32.f}, {90.f, y - 12.f}),
                                "<color=#9aa6bb>Not beaten yet</color>", 22.f, kit::kText, TextAlign::Left);
        // Without this the colour tag would not be treated as markup.
        progress->rich = true;
        progress->gameObject()->addComponent<CheckIfDefeated>()->difficulty = d;
        // A ladder without an unlock gives null and gets no third label.
        if (const FighterUnlock* u = unlockOfLadder(d))
            k.text("Difficulty" + n + "Unlocks", screen, kit::at({0.5f, 0.f}, {340.f, 24.f}, {90.f, y + 16.f}),
                   "Unlocks " + unlockedNames(*g.gc, *u), 17.f, kit::kTitle, TextAlign::Left);
        y += 84.f;
    }
    k.button("DifficultyBack", screen, kit::at({0.f, 1.f}, {180.f, 50.f}, {120.f, -50.f}), "Back", gc,
             "goToGameSelectionScreen");
}

}  // namespace vk::screens
