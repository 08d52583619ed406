// The play style choice: arcade, survival, two players, online, training.
// Online play comes with the online screen; until then its button says so.
#include "flow/deactive_after_time.h"
#include "flow/show_hide.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

void buildPlayStyleScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* gc = g.gcObject;
    GameObject* screen = k.screen("GameSelectionScreen", kit::kScrim);
    g.gc->gameSelectionScreen = screen;
    k.title(screen, "CHOOSE HOW TO PLAY");
    k.panel("PlayStyleBacking", screen, kit::at({0.5f, 0.f}, {880.f, 434.f}, {0.f, 332.f}), {0.02f, 0.03f, 0.06f, 0.6f});

    // The fight display's survival records show in survival fights only.
    GameObject* records = g.canvas ? g.canvas->findDescendant("SurvivalRecords") : nullptr;
    if (records && !records->getComponent<ShowHide>()) records->addComponent<ShowHide>();

    struct Style {
        const char* name;
        const char* label;
        const char* about;
        int style;
    };
    const Style styles[] = {
        {"ArcadeButton", "Arcade", "Climb a ladder of eight opponents", 0},
        {"SurvivalButton", "Survival", "One round each, until you fall", 1},
        {"TwoPlayersButton", "Two players", "Two fighters on one keyboard or two pads", 2},
        {"OnlineButton", "Online", "Fight other players' fighters", 3},
        {"TrainingButton", "Training", "Learn combos against a dummy", GameController::kTrainingPlayStyle},
    };
    GameObject* soon = k.panel("OnlineComingSoon", screen, kit::at({0.5f, 1.f}, {560.f, 60.f}, {0.f, -150.f}));
    k.text("OnlineComingSoonText", soon, kit::fill(), "Online play is coming soon.", 26.f, kit::kTitle);
    soon->addComponent<DeactiveAfterTime>()->time = 2.5f;
    soon->addComponent<ShowHide>();
    soon->setActive(false);

    float y = 170.f;
    for (const Style& st : styles) {
        Button* b = k.button(st.name, screen, kit::at({0.5f, 0.f}, {360.f, 64.f}, {-150.f, y}), st.label, nullptr, {});
        if (st.style == 3) {
            b->bind(soon, "replay");
        } else {
            b->bind(gc, "gamePlaySelection", st.style);
            if (records) b->bind(records, st.style == 1 ? "show" : "hide");
        }
        k.text(std::string(st.name) + "About", screen, kit::at({0.5f, 0.f}, {420.f, 64.f}, {250.f, y}), st.about, 20.f,
               kit::kMuted, TextAlign::Left);
        y += 84.f;
    }
    k.button("PlayStyleBack", screen, kit::at({0.f, 1.f}, {180.f, 50.f}, {120.f, -50.f}), "Back", gc, "goToMainMenu");
}

}  // namespace vk::screens
