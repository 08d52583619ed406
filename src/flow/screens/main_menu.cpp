// The main menu: play, settings, combo list, controls, quit (more entries
// go in the same column); the house advert in the corner and the rating
// window over it when the rating prompt asks.
#include "flow/application_manager.h"
#include "flow/menu_controller.h"
#include "flow/own_game_display.h"
#include "flow/rating_window.h"
#include "camera/camera_control.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {

void buildHouseAdvert(GameScene& g, GameObject* menu) {
    kit::Kit& k = g.kit;
    GameObject* ad = k.panel("OwnGameDisplay", menu, kit::at({1.f, 1.f}, {360.f, 110.f}, {-200.f, -75.f}),
                             {0.12f, 0.09f, 0.2f, 0.95f});
    ad->addComponent<OwnGameDisplay>();
    k.text("OwnGameTitle", ad, kit::at({0.5f, 0.f}, {340.f, 30.f}, {0.f, 20.f}), "NEW FROM OUR STUDIO", 18.f,
           kit::kTitle);
    k.text("OwnGameName", ad, kit::at({0.5f, 0.f}, {340.f, 30.f}, {0.f, 48.f}), "Skyline Couriers", 26.f);
    k.button("OwnGameButton", ad, kit::at({0.5f, 1.f}, {200.f, 30.f}, {0.f, -20.f}), "See it in the store", ad,
             "onClickOfAd");
    g.camera->bigAd = ad;
}

void buildRatingWindow(GameScene& g, GameObject* menu) {
    kit::Kit& k = g.kit;
    GameObject* holder = g.scene.createObject("RatingPrompt", menu);
    auto* rw = holder->addComponent<RatingWindow>();
    GameObject* win = k.panel("RatingWindow", holder, kit::at({0.5f, 0.5f}, {560.f, 300.f}), {0.07f, 0.09f, 0.16f, 0.98f});
    win->getComponent<Image>()->order = 10;  // over the menu's buttons
    win->getComponent<Image>()->raycastTarget = true;  // presses on it do not reach the menu behind
    win->setActive(false);                            // the holder decides when it shows
    rw->window = win;

    GameObject* stars = k.panel("RatingStars", win, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    k.text("RatingQuestion", stars, kit::at({0.5f, 0.f}, {520.f, 36.f}, {0.f, 44.f}), "Enjoying Vornakeltrix?", 28.f,
           kit::kTitle);
    k.text("RatingQuestion2", stars, kit::at({0.5f, 0.f}, {520.f, 32.f}, {0.f, 82.f}),
           "How many stars would you give it?", 24.f);
    for (int n = 1; n <= 5; ++n)
        k.button("RateStars" + std::to_string(n), stars, kit::at({0.5f, 0.5f}, {86.f, 64.f}, {(n - 3) * 96.f, 20.f}),
                 std::to_string(n) + " *", holder, "rate", n);
    k.button("RateLater", stars, kit::at({0.5f, 1.f}, {200.f, 48.f}, {0.f, -44.f}), "Later", holder, "later");

    GameObject* form = k.panel("RatingFeedback", win, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    form->setActive(false);
    k.text("FeedbackQuestion", form, kit::at({0.5f, 0.f}, {520.f, 60.f}, {0.f, 44.f}),
           "Thank you! What should we make better?", 24.f);
    InputField* field = k.field("FeedbackField", form, kit::at({0.5f, 0.5f}, {500.f, 50.f}, {0.f, -10.f}),
                                "Type your thoughts here", 300);
    k.button("FeedbackSend", form, kit::at({0.5f, 1.f}, {180.f, 48.f}, {-100.f, -44.f}), "Send", holder, "sendFeedback");
    k.button("FeedbackSkip", form, kit::at({0.5f, 1.f}, {180.f, 48.f}, {100.f, -44.f}), "No thanks", holder, "later");

    rw->starsPanel = stars;
    rw->feedbackPanel = form;
    rw->feedbackField = field;
    g.rating = rw;
}

}  // namespace

void buildMainMenu(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* gc = g.gcObject;
    GameObject* menu = k.screen("MainMenuScreen");
    g.gc->mainMenuScreen = menu;
    k.text("MainMenuLogo", menu, kit::at({0.f, 0.f}, {520.f, 90.f}, {300.f, 80.f}), "<b>VORNAKELTRIX</b>", 64.f,
           kit::kTitle)
        ->rich = true;
    k.text("MainMenuTagline", menu, kit::at({0.f, 0.f}, {520.f, 30.f}, {300.f, 128.f}), "Eight opponents. One ladder.",
           22.f, kit::kMuted);

    auto* quit = menu->addComponent<ApplicationManager>();
    (void)quit;
    GameObject* options = g.menu ? g.menu->gameObject() : nullptr;
    // Online play and the local link add their entries to this list.
    std::vector<kit::Kit::Entry> entries = {
        {"PlayButton", "Play", gc, "goToGameSelectionScreen", {}},
        {"SettingsButton", "Settings", gc, "goToOptionsScreen", {}},
        {"ComboListButton", "Combo list", gc, "openComboListInGame", {}},
        {"ReplaysButton", "Replays", gc, "goToReplaysScreen", {}},
        {"ControlsButton", "Controls", gc, "goToOptionsScreen", {}},
        {"LocalLinkButton", "Local link", nullptr, {}, {}},  // bound by buildLinkScreens
        {"QuitButton", "Quit", menu, "Quit", {}},
    };
    std::vector<Button*> buttons = k.column(menu, 0.f, 190.f, entries);
    for (Button* b : buttons) {
        // The column sits a third of the way in, clear of the fighter behind.
        b->rect.offsetMin.x += 300.f;
        b->rect.offsetMax.x += 300.f;
    }
    // Controls opens the settings on their controls tab, Settings on the first tab.
    if (options)
        for (Button* b : buttons) {
            if (b->gameObject()->name() == "ControlsButton") b->bind(options, "showControls");
            if (b->gameObject()->name() == "SettingsButton") b->bind(options, "showGameplay");
        }
    k.text("MainMenuHint", menu, kit::at({0.f, 1.f}, {560.f, 28.f}, {300.f, -30.f}),
           "Mouse, arrows + Enter, or a pad.  Q / E turn the view, F holds it.", 16.f, kit::kMuted);

    buildHouseAdvert(g, menu);
    buildRatingWindow(g, menu);
}

}  // namespace vk::screens
