// The online screen (onlineScreenSelection): the player's own fighter on
// the left (its record at the registry: level, badge, online wins and
// losses), the fighters the registry offers on the right, one row each
// (alias, fighter, level, wins, losses, badge; pressing a row takes it as
// the opponent), refresh and back, and the box that says when the
// registry could not be reached.
#include "camera/camera_control.h"
#include "online/online_screens.h"
#include "match/game_controller.h"
#include "online/online_list_view.h"
#include "online/online_player_data.h"
#include "platform/scene.h"

namespace vk::screens {

Image* badgeImage(GameScene& g, const std::string& name, GameObject* parent, UiRect rect) {
    // White: the badge pictures carry their own metal, a tint would only dull it.
    Image* img = g.kit.image(name, parent, rect, {1.f, 1.f, 1.f, 1.f});
    if (!g.gc->badgePictures.empty()) img->picture = g.gc->badgePictures.front();
    return img;
}

namespace {

// The list's columns, as x ranges of its width (reference pixels from its
// left edge): the heads and every row use the same.
struct Column {
    const char* head;
    float x0, x1;
    TextAlign align;
};
constexpr float kListWidth = 800.f;
constexpr Column kAliasCol{"PLAYER", 16.f, 236.f, TextAlign::Left};
constexpr Column kFighterCol{"FIGHTER", 240.f, 460.f, TextAlign::Left};
constexpr Column kLevelCol{"LEVEL", 450.f, 530.f, TextAlign::Center};
constexpr Column kWinCol{"WINS", 530.f, 610.f, TextAlign::Center};
constexpr Column kLossCol{"LOSSES", 610.f, 700.f, TextAlign::Center};
constexpr Column kBadgeCol{"BADGE", 705.f, 775.f, TextAlign::Center};

UiRect columnRect(const Column& c) {
    // Anchored to the left edge, over the full height of the row.
    UiRect r;
    r.anchorMin = {0.f, 0.f};
    r.anchorMax = {0.f, 1.f};
    r.offsetMin = {c.x0, 0.f};
    r.offsetMax = {c.x1, 0.f};
    return r;
}

Text* cell(kit::Kit& k, const std::string& name, GameObject* row, const Column& c, const std::string& words, float size,
           Color color = kit::kText) {
    return k.text(name, row, columnRect(c), words, size, color, c.align);
}

// The row template: a button over the whole row, the record's labels on
// it; kept out of the scene's list (a template object), copied by the list
// rebuild.
GameObject* rowTemplate(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* row = g.scene.createTemplateObject("RowElement");
    auto* b = row->addComponent<Button>();
    b->rect = kit::at({0.5f, 0.f}, {kListWidth - 16.f, 40.f}, {0.f, 20.f});
    b->normalColor = {0.1f, 0.13f, 0.2f, 0.95f};
    // The row passes itself: a copy's binding points at the copy.
    b->bind(g.gcObject, "selectOnlineFighter", row);
    auto* opd = row->addComponent<OnlinePlayerData>();
    const float size = 21.f;
    opd->aliasText = cell(k, "AliasText", row, kAliasCol, "", size);
    opd->fighterText = cell(k, "FighterText", row, kFighterCol, "", size, kit::kMuted);
    opd->levelText = cell(k, "LevelText", row, kLevelCol, "", size);
    opd->winText = cell(k, "WinText", row, kWinCol, "", size);
    opd->lossText = cell(k, "LossText", row, kLossCol, "", size);
    UiRect badge;
    badge.anchorMin = badge.anchorMax = {0.f, 0.5f};
    const float mid = (kBadgeCol.x0 + kBadgeCol.x1) * 0.5f;
    badge.offsetMin = {mid - 15.f, -15.f};
    badge.offsetMax = {mid + 15.f, 15.f};
    opd->badgeImage = badgeImage(g, "BadgeImage", row, badge);
    return row;
}

void ownFighterPanel(GameScene& g, GameObject* screen, OnlineListView* view) {
    kit::Kit& k = g.kit;
    CameraControl* cc = g.camera;
    GameObject* own = k.panel("OwnFighterPanel", screen, kit::at({0.f, 0.f}, {320.f, 480.f}, {200.f, 360.f}));
    k.text("OwnFighterHead", own, kit::at({0.5f, 0.f}, {300.f, 34.f}, {0.f, 30.f}), "YOUR FIGHTER", 24.f, kit::kTitle);
    g.gc->fighter1ImageOnlineSelection =
        k.image("Fighter1ImageOnlineSelection", own, kit::at({0.5f, 0.f}, {120.f, 120.f}, {0.f, 120.f}),
                {0.15f, 0.17f, 0.22f, 1.f});
    cc->fighterName = k.text("FighterName", own, kit::at({0.5f, 0.f}, {300.f, 36.f}, {0.f, 205.f}), "", 28.f);
    cc->fighterBadge = badgeImage(g, "FighterBadge", own, kit::at({0.5f, 0.f}, {56.f, 56.f}, {0.f, 262.f}));
    struct Stat {
        const char* name;
        const char* label;
        Ref<Text>* field;
    };
    const Stat stats[] = {{"FighterLevel", "Level", &cc->fighterLevel},
                          {"FighterWin", "Online wins", &cc->fighterWin},
                          {"FighterLoss", "Online losses", &cc->fighterLoss}};
    float y = 318.f;
    for (const Stat& s : stats) {
        k.text(std::string(s.name) + "Label", own, kit::at({0.f, 0.f}, {170.f, 32.f}, {105.f, y}), s.label, 22.f,
               kit::kMuted, TextAlign::Left);
        *s.field = k.text(s.name, own, kit::at({1.f, 0.f}, {100.f, 32.f}, {-70.f, y}), "-", 24.f, kit::kText,
                          TextAlign::Right);
        y += 38.f;
    }
    view->ownStatus = k.text("OwnFighterStatus", own, kit::at({0.5f, 1.f}, {300.f, 28.f}, {0.f, -24.f}), "", 20.f,
                             kit::kMuted);
}

// The box the failed requests show: over the whole screen, its buttons
// first in the screen's controls so a pad reaches them at once.
GameObject* errorBox(GameScene& g, GameObject* screen) {
    kit::Kit& k = g.kit;
    GameObject* box = k.panel("OnlineErrorBox", screen, kit::fill(), {0.f, 0.f, 0.f, 0.6f});
    auto* scrim = box->getComponent<Image>();
    scrim->raycastTarget = true;  // presses do not reach the list behind
    scrim->order = 20;
    GameObject* win = k.panel("OnlineErrorWindow", box, kit::at({0.5f, 0.5f}, {620.f, 250.f}), kit::kPanel);
    k.text("OnlineErrorTitle", win, kit::at({0.5f, 0.f}, {580.f, 40.f}, {0.f, 40.f}), "NO CONNECTION", 30.f, kit::kWarn);
    k.text("OnlineErrorText", win, kit::at({0.5f, 0.f}, {580.f, 32.f}, {0.f, 88.f}),
           "The online registry did not answer.", 22.f);
    k.text("OnlineErrorText2", win, kit::at({0.5f, 0.f}, {580.f, 32.f}, {0.f, 118.f}),
           "Check the connection and try again.", 22.f, kit::kMuted);
    k.button("OnlineErrorRetry", win, kit::at({0.5f, 1.f}, {220.f, 50.f}, {-120.f, -45.f}), "Try again", g.gcObject,
             "goToOnlineScreen");
    k.button("OnlineErrorBack", win, kit::at({0.5f, 1.f}, {220.f, 50.f}, {120.f, -45.f}), "Back", g.gcObject,
             "goToCharacterSelection");
    box->setActive(false);
    return box;
}

}  // namespace

void buildOnlineScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    CameraControl* cc = g.camera;
    cc->badge = g.gc->badgePictures;
    GameObject* screen = k.screen("OnlineScreenSelection", kit::kScrim);
    g.gc->onlineScreenSelection = screen;
    k.title(screen, "ONLINE");
    cc->onlineErrorBox = errorBox(g, screen);

    // The list: its two fixed children are the column heads and the status
    // line; the rebuild adds the rows after them.
    GameObject* list = k.panel("ListOfPlayers", screen, kit::at({1.f, 0.f}, {kListWidth, 480.f}, {-440.f, 360.f}));
    cc->listOfPlayers = list;
    // Inset like the rows, so the heads stand over their columns.
    GameObject* heads = k.panel("ListHeads", list, kit::at({0.5f, 0.f}, {kListWidth - 16.f, 36.f}, {0.f, 20.f}),
                                {0.f, 0.f, 0.f, 0.35f});
    for (const Column* c : {&kAliasCol, &kFighterCol, &kLevelCol, &kWinCol, &kLossCol, &kBadgeCol})
        cell(k, std::string("Head") + c->head, heads, *c, c->head, 17.f, kit::kTitle);
    auto* view = list->addComponent<OnlineListView>();
    view->camera = cc;
    view->status = k.text("ListStatus", list, kit::at({0.f, 1.f}, {640.f, 30.f}, {340.f, -24.f}), "", 22.f,
                          kit::kMuted);
    view->firstRowTop = 44.f;
    view->rowHeight = 46.f;
    view->rowsPerPage = 8;
    cc->RowElement = rowTemplate(g);

    // Paging, at the list's bottom right (not in the list: its children
    // after the fixed two are rows).
    view->pageUp = k.button("ListEarlier", screen, kit::at({1.f, 0.f}, {46.f, 40.f}, {-130.f, 576.f}),
                            "\xE2\x96\xB2", list, "showEarlierRows")
                       ->gameObject();
    view->pageDown = k.button("ListLater", screen, kit::at({1.f, 0.f}, {46.f, 40.f}, {-74.f, 576.f}),
                              "\xE2\x96\xBC", list, "showLaterRows")
                         ->gameObject();

    ownFighterPanel(g, screen, view);

    k.text("OnlineHint", screen, kit::at({0.5f, 0.f}, {900.f, 30.f}, {0.f, 104.f}),
           "Pick an opponent: the computer fights with that player's fighter.", 20.f, kit::kMuted);
    k.button("OnlineRefresh", screen, kit::at({1.f, 1.f}, {200.f, 50.f}, {-140.f, -45.f}), "Refresh", cc->gameObject(),
             "reListPlayers");
    k.button("OnlineBack", screen, kit::at({0.f, 1.f}, {200.f, 50.f}, {140.f, -45.f}), "Back", g.gcObject,
             "goToCharacterSelection");
}

}  // namespace vk::screens
