// The play style choice: arcade, survival, two players, online, training.
// Online also offers to register the player's online name when there is
// none yet.
#include "camera/camera_control.h"
#include "common/play_styles.h"
#include "flow/show_hide.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

// Looks the survival records up by name once, while building, so g.canvas must be set by then for
// them to follow the choice. A missing canvas or object only leaves those bindings out.
void buildPlayStyleScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* gc = g.gcObject;
    GameObject* screen = k.screen("GameSelectionScreen", kit::kScrim);
    g.gc->gameSelectionScreen = screen;
    k.title(screen, "CHOOSE HOW TO PLAY");
    k.panel("PlayStyleBacking", screen, kit::at({0.5f, 0.f}, {880.f, 434.f}, {0.f, 332.f}), {0.02f, 0.03f, 0.06f, 0.6f});

    // The fight display's survival records show in survival fights only.
    GameObject* records = g.canvas ? g.canvas->findDescendant("SurvivalRecords") : nullptr;
    // Skips the add when the object already carries a ShowHide, so the operations bound below have
    // one receiver.
    if (records && !records->getComponent<ShowHide>()) records->addComponent<ShowHide>();

    struct Style {
        const char* name;
        const char* label;
        const char* about;
        int style;
    };
    const Style styles[] = {
        {"ArcadeButton", "Arcade", "Climb a ladder of eight opponents", play_style::kArcade},
        {"SurvivalButton", "Survival", "One round each, until you fall", play_style::kSurvival},
        {"TwoPlayersButton", "Two players", "Two fighters on one keyboard or two pads", play_style::kTwoPlayers},
        {"OnlineButton", "Online", "Fight other players' fighters", play_style::kOnline},
        {"TrainingButton", "Training", "Learn combos against a dummy", play_style::kTraining},
    };
    // Rows are centred 84 units apart, at 170, 254, 338, 422 and 506, inside a backing that runs
    // from 115 to 549. A sixth, at 590, would fall below it.
    float y = 170.f;
    for (const Style& st : styles) {
        // Made without an operation of its own: two or three are bound one by one below.
        Button* b = k.button(st.name, screen, kit::at({0.5f, 0.f}, {360.f, 64.f}, {-150.f, y}), st.label, nullptr, {});
        b->bind(gc, "gamePlaySelection", st.style);
        // Each style binds one of the two, so picking another style after survival hides the
        // records again.
        if (records) b->bind(records, st.style == 1 ? "show" : "hide");
        if (st.style == 3) b->bind(g.camera->gameObject(), "offerRegistration");
        k.text(std::string(st.name) + "About", screen, kit::at({0.5f, 0.f}, {420.f, 64.f}, {250.f, y}), st.about, 20.f,
               kit::kMuted, TextAlign::Left);
        y += 84.f;
    }
    k.button("PlayStyleBack", screen, kit::at({0.f, 1.f}, {180.f, 50.f}, {120.f, -50.f}), "Back", gc, "goToMainMenu");
}

}  // namespace vk::screens
