// The end of a fight: the won-fight screen (next opponent, another fighter,
// main menu), the lost-fight screen (rematch, another fighter, main menu),
// the end of a survival run (its wins, time and the best run), and the
// ladder's completion (another fighter or the main menu only: a completed
// ladder has no next opponent and nothing to fight again).
#include "flow/arm_buttons.h"
#include "flow/hide_when_ladder_complete.h"
#include "flow/screens/screens.h"
#include "flow/survival_best_text.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {
// The fight's result panels come from the fight display; here they get
// their place below the round banner and their buttons.
void place(GameObject* screen, const char* titleName, const std::string& title) {
    if (auto* img = screen->getComponent<Image>()) img->rect = kit::at({0.5f, 0.5f}, {720.f, 330.f}, {0.f, 95.f});
    if (GameObject* t = *titleName ? screen->findDescendant(titleName) : nullptr)
        if (auto* x = t->getComponent<Text>()) {
            x->rect = kit::at({0.5f, 0.f}, {680.f, 70.f}, {0.f, 50.f});
            x->text = title;
            x->color = kit::kTitle;  // the result reads first, as on the other headings
        }
    screen->addComponent<ArmButtons>();
}

void buttons(GameScene& g, GameObject* screen, const std::vector<kit::Kit::Entry>& entries) {
    const float w = 220.f, gap = 16.f;
    const float left = -(static_cast<float>(entries.size()) * w + (entries.size() - 1) * gap) * 0.5f + w * 0.5f;
    for (size_t i = 0; i < entries.size(); ++i) {
        const kit::Kit::Entry& e = entries[i];
        g.kit.button(e.name, screen, kit::at({0.5f, 1.f}, {w, 48.f}, {left + static_cast<float>(i) * (w + gap), -50.f}),
                     e.label, e.target, e.op, e.arg);
    }
}
}  // namespace

void buildResultScreens(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    GameObject* gco = g.gcObject;

    if (GameObject* won = gc->youWonScreen.get()) {
        place(won, "YouWonTitle", "YOU WON!");
        k.text("YouWonNote", won, kit::at({0.5f, 0.f}, {680.f, 40.f}, {0.f, 120.f}), "On to the next opponent?", 26.f,
               kit::kMuted);
        buttons(g, won,
                {{"WonNextOpponent", "Next opponent", gco, "fightNextLevel", {}},
                 {"WonAnotherFighter", "Another fighter", gco, "fightCharacterSelectionLevel", {}},
                 {"WonMainMenu", "Main menu", gco, "goToMainMenu", {}}});
        won->addComponent<HideWhenLadderComplete>()->gc = gc;
    }
    if (GameObject* lost = gc->youLooseScreen.get()) {
        place(lost, "YouLooseTitle", "MATCH OVER");
        k.text("YouLooseNote", lost, kit::at({0.5f, 0.f}, {680.f, 40.f}, {0.f, 120.f}), "Fight again?", 26.f,
               kit::kMuted);
        buttons(g, lost,
                {{"LostRematch", "Rematch", gco, "reMatchLevel", {}},
                 {"LostAnotherFighter", "Another fighter", gco, "fightCharacterSelectionLevel", {}},
                 {"LostMainMenu", "Main menu", gco, "goToMainMenu", {}}});
    }
    if (GameObject* over = gc->youLooseSurvivalScreen.get()) {
        place(over, "", "");
        k.text("SurvivalOverTitle", over, kit::at({0.5f, 0.f}, {680.f, 70.f}, {0.f, 50.f}), "SURVIVAL OVER", 52.f,
               kit::kTitle);
        if (Text* t = gc->survivalLevel.get()) t->rect = kit::at({0.5f, 0.f}, {680.f, 44.f}, {0.f, 110.f});
        if (Text* t = gc->survivalTimeText.get()) t->rect = kit::at({0.5f, 0.f}, {680.f, 44.f}, {0.f, 155.f});
        Text* best = k.text("SurvivalBest", over, kit::at({0.5f, 0.f}, {680.f, 34.f}, {0.f, 200.f}), "", 22.f,
                            kit::kMuted);
        best->gameObject()->addComponent<SurvivalBestText>()->gc = gc;
        buttons(g, over, {{"SurvivalMainMenu", "Main menu", gco, "goToMainMenu", {}}});
    }

    GameObject* canvas = g.canvas;
    // Around the closing sequence's picture (fighter 2 in its defeat pose,
    // low in the middle): the banner under the round's message, the choices
    // off to the right.
    Text* banner = k.text("StageCompleted", canvas, kit::at({0.5f, 0.f}, {760.f, 80.f}, {-120.f, 410.f}),
                          "<b>LADDER COMPLETE!</b>", 64.f, kit::kTitle);
    banner->rich = true;
    banner->gameObject()->setActive(false);
    gc->stageCompleted = banner->gameObject();

    GameObject* done = k.panel("StageCompleteScreen", canvas, kit::at({1.f, 0.5f}, {340.f, 230.f}, {-200.f, 150.f}));
    k.text("StageCompleteText", done, kit::at({0.5f, 0.f}, {320.f, 30.f}, {0.f, 30.f}), "All eight opponents beaten!",
           22.f);
    done->addComponent<ArmButtons>();
    k.column(done, 0.5f, 70.f,
             {{"CompleteAnotherFighter", "Another fighter", gco, "fightCharacterSelectionLevel", {}},
              {"CompleteMainMenu", "Main menu", gco, "goToMainMenu", {}}},
             {260.f, 52.f});
    done->setActive(false);
    gc->stageCompleteScreen = done;

    GameObject* next = k.panel("NextLevelScreen", canvas, kit::at({0.5f, 0.5f}, {500.f, 100.f}));
    k.text("NextLevelText", next, kit::fill(), "Next level", 40.f);
    next->setActive(false);
    gc->nextLevelScreen = next;
}

}  // namespace vk::screens
