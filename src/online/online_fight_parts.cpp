// What an online fight adds to the screens around it: the players' names
// on the versus screen, both fighters' badges beside their names in the
// fight, and the online result screen (youOnlineScreen): who won, and both
// fighters' power, strength, speed, level and badge as the match changed
// them, with the way back to the online fighter choice and to the main
// menu.
#include "camera/camera_control.h"
#include "flow/arm_buttons.h"
#include "online/online_screens.h"
#include "match/game_controller.h"
#include "online/online_only.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {

GameObject* onlineOnly(GameScene& g, const std::string& name, GameObject* parent) {
    GameObject* holder = g.scene.createObject(name, parent);
    holder->addComponent<OnlineOnly>()->gc = g.gc;
    return holder;
}

// One half of the result panel: the fighter's name, its badge and its four
// values, each under the half's own labels.
struct Half {
    Ref<Text>* name;
    Ref<Text>* power;
    Ref<Text>* strength;
    Ref<Text>* speed;
    Ref<Text>* level;
    Ref<Image>* badge;
    const char* suffix;
    const char* heading;
};

void half(GameScene& g, GameObject* panel, const Half& h, float centreX) {
    kit::Kit& k = g.kit;
    GameObject* side = k.panel(std::string("OnlineResult") + h.suffix, panel,
                               kit::at({0.5f, 0.f}, {330.f, 222.f}, {centreX, 186.f}), {0.f, 0.f, 0.f, 0.3f});
    k.text(std::string("OnlineResultHeading") + h.suffix, side, kit::at({0.5f, 0.f}, {310.f, 22.f}, {0.f, 16.f}),
           h.heading, 16.f, kit::kTitle);
    // The fight's labels of the players' names belong here: the panel is
    // where an online fight names its fighters by alias.
    if (Text* n = h.name->get()) {
        n->gameObject()->setParent(side);
        n->rect = kit::at({0.5f, 0.f}, {310.f, 30.f}, {0.f, 42.f});
        n->fontSize = 22.f;
        n->align = TextAlign::Center;
    }
    *h.badge = badgeImage(g, std::string("UpgradedBadge") + h.suffix, side, kit::at({1.f, 0.f}, {56.f, 56.f}, {-44.f, 110.f}));
    struct Row {
        const char* label;
        Ref<Text>* field;
    };
    const Row rows[] = {{"Power", h.power}, {"Strength", h.strength}, {"Speed", h.speed}, {"Level", h.level}};
    float y = 78.f;
    for (const Row& r : rows) {
        k.text(std::string(r.label) + "Label" + h.suffix, side, kit::at({0.f, 0.f}, {120.f, 32.f}, {80.f, y}), r.label,
               20.f, kit::kMuted, TextAlign::Left);
        *r.field = k.text(std::string("Upgraded") + r.label + h.suffix, side,
                          kit::at({0.f, 0.f}, {90.f, 32.f}, {195.f, y}), "-", 22.f, kit::kText, TextAlign::Right);
        y += 36.f;
    }
}

void resultScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    GameObject* panel = gc->youOnlineScreen.get();
    if (!panel) return;
    // Below the round's banner, like the other result screens.
    if (auto* img = panel->getComponent<Image>()) img->rect = kit::at({0.5f, 0.5f}, {760.f, 400.f}, {0.f, 100.f});
    if (Text* t = gc->whoWonOnline.get()) {
        t->rect = kit::at({0.5f, 0.f}, {720.f, 60.f}, {0.f, 44.f});
        t->color = kit::kTitle;
    }
    half(g, panel,
         {&gc->upgradedCharacterNamePlayer1, &gc->upgradedPowerValuePlayer1, &gc->upgradedStrengthValuePlayer1,
          &gc->upgradedSpeedValuePlayer1, &gc->upgradedLevelPlayer1, &gc->upgradedBadgePlayer1, "Player1", "YOU"},
         -185.f);
    half(g, panel,
         {&gc->upgradedCharacterNamePlayer2, &gc->upgradedPowerValuePlayer2, &gc->upgradedStrengthValuePlayer2,
          &gc->upgradedSpeedValuePlayer2, &gc->upgradedLevelPlayer2, &gc->upgradedBadgePlayer2, "Player2",
          "OPPONENT"},
         185.f);
    k.text("OnlineResultNote", panel, kit::at({0.5f, 1.f}, {720.f, 24.f}, {0.f, -78.f}),
           "Both fighters' new values go to the registry.", 16.f, kit::kMuted);
    k.button("OnlineResultBack", panel, kit::at({0.5f, 1.f}, {240.f, 48.f}, {-130.f, -40.f}), "Fight online again",
             g.gcObject, "goBackOnline");
    k.button("OnlineResultMainMenu", panel, kit::at({0.5f, 1.f}, {240.f, 48.f}, {130.f, -40.f}), "Main menu",
             g.gcObject, "goToMainMenu");
    panel->addComponent<ArmButtons>();
}

}  // namespace

void buildOnlineFightParts(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    CameraControl* cc = g.camera;

    if (GameObject* versus = gc->versusScreen.get()) {
        GameObject* names = onlineOnly(g, "OnlineVersusNames", versus);
        gc->player1VersusFighterName =
            k.text("Player1VersusFighterName", names, kit::at({0.25f, 0.86f}, {520.f, 36.f}), "", 26.f, kit::kMuted);
        gc->player2VersusFighterName =
            k.text("Player2VersusFighterName", names, kit::at({0.75f, 0.86f}, {520.f, 36.f}), "", 26.f, kit::kMuted);
    }
    if (GameObject* canvas = g.canvas) {
        GameObject* badges = onlineOnly(g, "OnlineFightBadges", canvas);
        cc->inGamePlayer1Badge = badgeImage(g, "InGamePlayer1Badge", badges, kit::at({0.f, 0.f}, {26.f, 26.f}, {234.f, 92.f}));
        cc->inGamePlayer2Badge =
            badgeImage(g, "InGamePlayer2Badge", badges, kit::at({1.f, 0.f}, {26.f, 26.f}, {-234.f, 92.f}));
    }
    resultScreen(g);
}

}  // namespace vk::screens
