// The settings screen: three tabs (gameplay, controls, graphics and sound),
// each change stored and applied at once by MenuController.
#include <string>
#include <utility>

#include "camera/camera_control.h"
#include "flow/controls_panel.h"
#include "flow/disable_for_mobile.h"
#include "flow/disable_on_apple_tv.h"
#include "flow/imageshow.h"
#include "flow/menu_controller.h"
#include "flow/only_on_apple_tv.h"
#include "flow/tab_mark.h"
#include "flow/key_words.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {

// The gameplay and graphics windows and the combo list share this rectangle. Centred at 360 and
// 420 high, it runs from 150 to 570 and starts 5 units under the tab buttons, which end at 145.
// The controls window has its top at 150 too, so move both together.
GameObject* tab(GameScene& g, GameObject* parent, const std::string& name) {
    return g.kit.panel(name, parent, kit::at({0.5f, 0.f}, {760.f, 420.f}, {0.f, 360.f}), kit::kPanel);
}

// Leaves pointers to its controls on m, which must already be attached to an object, since most
// operations here are addressed by name to that object.
void gameplayTab(GameScene& g, MenuController* m, GameObject* window) {
    kit::Kit& k = g.kit;
    GameObject* mo = m->gameObject();
    m->speedDrop = k.dropdown("SpeedDrop", window, k.row(window, "Speed", "Game speed", 60.f), {"Normal", "Fast"}, mo,
                              "updateSpeed");
    // The fast speed is a reward: a first completed arcade ladder unlocks it.
    m->speedDrop->interactable = false;
    // Sits between the speed row at 60 and the rounds row at 150, and is kept on m as an object so
    // that the whole line can be switched on or off.
    GameObject* note = k.text("SpeedLockNote", window, kit::at({0.5f, 0.f}, {620.f, 24.f}, {0.f, 96.f}),
                              "Complete any arcade ladder to unlock the fast speed.", 18.f, kit::kTitle)
                           ->gameObject();
    m->speedLockNote = note;
    // The labels are win counts, not positions: the third entry means 5 wins, so an entry's place
    // can't serve as the count.
    m->roundDrop = k.dropdown("RoundDrop", window, k.row(window, "Rounds", "Round wins per match", 150.f),
                              {"2", "3", "5"}, mo, "updateRounds");
    // Reports to the game controller's object, unlike the tab's other controls, which call the
    // menu controller's.
    m->vibrationDrop = k.dropdown("VibrationDrop", window, k.row(window, "Vibration", "Vibration", 220.f), {"Off", "On"},
                                  g.gcObject, "setVibrationMode");
    k.button("SettingsComboListButton", window, kit::at({0.5f, 0.f}, {300.f, 52.f}, {0.f, 320.f}), "Combo list", mo,
             "showComboList");
}

// The controls tab: the rebinding table (flow/controls_panel.h) with both
// players' keys and pads, and the help pictures for the keyboard and for
// touch over it on request.
void controlsTab(GameScene& g, MenuController* m, GameObject* window) {
    kit::Kit& k = g.kit;
    GameObject* mo = m->gameObject();
    buildControlsPanel(g.scene, window, ControlsPanelLayout{26.f, 23.f});
    // In the table's title row, at its right end.
    k.button("ShowKeyboardControls", window, kit::at({1.f, 0.f}, {104.f, 30.f}, {-292.f, 24.f}), "Keyboard", mo,
             "showDesktopControls");
    k.button("ShowTouchControls", window, kit::at({1.f, 0.f}, {104.f, 30.f}, {-180.f, 24.f}), "Touch", mo,
             "showMobileControls");
    // The three buttons stand 112 apart with 8 between them. They end 39 from the top, above the
    // pictures' start at 48, so they can still be pressed while a picture is open.
    k.button("HideControls", window, kit::at({1.f, 0.f}, {104.f, 30.f}, {-68.f, 24.f}), "Hide", mo, "hideControls");

    // The help pictures cover the table below its title row.
    const UiRect below{{0.f, 0.f}, {1.f, 1.f}, {12.f, 48.f}, {-12.f, -12.f}};
    GameObject* desk = k.panel("DesktopControls", window, below, {0.1f, 0.12f, 0.18f, 0.98f});
    desk->getComponent<Image>()->order = 6;
    desk->getComponent<Image>()->raycastTarget = true;  // presses do not reach the table behind
    // The help names the keys and pad buttons bound now.
    const std::vector<std::string> help = {
        "Player 1: {key:Horizontal-} / {key:Horizontal+} walk (hold to run), {key:Vertical+} jump, {key:Vertical-} crouch",
        "{key:HighPunch} high punch, {key:LowPunch} low punch, {key:HighKick} high kick, {key:LowKick} low kick",
        "{key:Power} power, {key:Block} block, {key:Taunt} taunt, {key:SuperCharge} super charge",
        "Player 2: {key:Horizontal2-} / {key:Horizontal2+} walk, {key:Vertical2+} jump, {key:Vertical2-} crouch,",
        "{key:HighPunch2} / {key:LowPunch2} / {key:HighKick2} / {key:LowKick2} strikes, {key:Power2} power",
        "Pads: stick or d-pad, {pad:HighPunch} / {pad:LowPunch} punches, {pad:HighKick} / {pad:LowKick} kicks,",
        "{pad:Power} power, {pad:Block} block, {pad:Taunt} taunt, {pad:SuperCharge} charge",
        "Esc or Start pauses a fight; {key:Cancel} or {pad:Cancel} goes back",
        "Press a cell of the table to bind a new key or pad button."};
    // Creates nine empty labels, DesktopControlsText0 to DesktopControlsText8, because
    // followBindings gets the wording: the templates in help still hold their key and pad marks.
    // Taking the count from help keeps labels and templates in step when a line is added.
    k.lines("DesktopControlsText", desk, kit::fill(24.f), std::vector<std::string>(help.size()), 20.f);
    for (size_t i = 0; i < help.size(); ++i)
        if (GameObject* line = desk->findDescendant("DesktopControlsText" + std::to_string(i)))
            followBindings(line->getComponent<Text>(), help[i]);
    desk->addComponent<DisableOnAppleTv>();
    desk->setActive(false);
    m->desktopControls = desk;
    // The picture of the on-screen pad, with its own close button.
    GameObject* touch = k.panel("MobileControls", window, below, {0.1f, 0.12f, 0.18f, 0.98f});
    touch->getComponent<Image>()->order = 6;
    touch->getComponent<Image>()->raycastTarget = true;
    // Fixed wording with no key or pad marks, so these lines need no followBindings.
    k.lines("MobileControlsText", touch, kit::fill(24.f),
            {"On a touch screen every menu answers a tap.",
             "In a fight the touch pad comes up as soon as you touch the screen:",
             "the arrows on the left walk, jump and crouch;",
             "the buttons on the right punch, kick, block and fire your power.",
             "Tap the pause button at the top to pause.",
             "A key or a pad hides the touch pad again."},
            22.f);
    // The component points at the panel that carries it, so the X button, which addresses the same
    // panel, closes the picture from inside. Hide in the title row goes to the menu controller
    // instead.
    auto* hide = touch->addComponent<imageshow>();
    hide->image = touch;
    k.button("CloseTouchPicture", touch, kit::at({1.f, 0.f}, {44.f, 36.f}, {-30.f, 24.f}), "X", touch, "imageHide");
    touch->setActive(false);
    m->mobileControls = touch;
    // Hints for the television edition's remote, which this one does not show.
    GameObject* remote = k.text("RemoteHint", window, kit::at({0.5f, 1.f}, {700.f, 24.f}, {0.f, -20.f}),
                                "Use the remote's touch surface to move through the menus.", 18.f, kit::kMuted)
                             ->gameObject();
    remote->addComponent<OnlyOnAppleTV>();
    GameObject* tvPad = k.text("TvPadHint", window, kit::at({0.5f, 1.f}, {700.f, 24.f}, {0.f, -44.f}),
                               "Pair a game pad with your television box to fight.", 18.f, kit::kMuted)
                            ->gameObject();
    tvPad->addComponent<DisableForMobile>();
}

// Rows follow at steps of 80, from 60 to 300. All four controls call the menu controller's object
// and are kept on m; what they show at first is not set here.
void graphicsTab(GameScene& g, MenuController* m, GameObject* window) {
    kit::Kit& k = g.kit;
    GameObject* mo = m->gameObject();
    m->qualityDrop = k.dropdown("QualityDrop", window, k.row(window, "Quality", "Picture quality", 60.f),
                                {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"}, mo, "updateGraphics");
    m->fpsDrop = k.dropdown("FpsDrop", window, k.row(window, "Fps", "Frame rate", 140.f), {"30", "60"}, mo, "updateFps");
    m->musicSlider = k.slider("MusicSlider", window, k.row(window, "Music", "Music volume", 220.f), mo, "updateMusic");
    m->sfxSlider = k.slider("SfxSlider", window, k.row(window, "Sfx", "Effects volume", 300.f), mo, "updateSFX");
}

}  // namespace

// The order matters: the menu controller comes first because the tab builders write to it, then
// the windows, then the tab marks, which need both buttons and windows, then the contents. Windows
// that start hidden are switched off once filled.
void buildSettingsScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("OptionsScreen", kit::kScrim);
    g.gc->optionsScreen = screen;
    k.title(screen, "SETTINGS");
    // Sits on the screen object itself, so the tab buttons, which target screen, and the tab
    // builders, which target m->gameObject(), address the same object.
    auto* m = screen->addComponent<MenuController>();
    m->cameraControl = g.camera;
    g.menu = m;

    k.button("GameplayTab", screen, kit::at({0.5f, 0.f}, {230.f, 50.f}, {-250.f, 120.f}), "Gameplay", screen,
             "showGameplay");
    k.button("ControlsTab", screen, kit::at({0.5f, 0.f}, {230.f, 50.f}, {0.f, 120.f}), "Controls", screen,
             "showControls");
    k.button("GraphicsTab", screen, kit::at({0.5f, 0.f}, {230.f, 50.f}, {250.f, 120.f}), "Picture & sound", screen,
             "showGraphics");
    GameObject* gameplay = tab(g, screen, "GameplayWindow");
    // The controls table is wider and taller than the other tabs.
    GameObject* controls =
        g.kit.panel("ControlsWindow", screen, kit::at({0.5f, 0.f}, {920.f, 534.f}, {0.f, 417.f}), kit::kPanel);
    GameObject* graphics = tab(g, screen, "GraphicsWindow");
    m->gameplayWindow = gameplay;
    m->controlsWindow = controls;
    m->graphicsWindow = graphics;
    // A gold bar under the open tab's button.
    for (auto [button, window] : {std::pair{"GameplayTab", gameplay}, std::pair{"ControlsTab", controls},
                                  std::pair{"GraphicsTab", graphics}}) {
        // Finds the button by the name it was built with above, so renaming a tab button means
        // changing this list too.
        GameObject* b = screen->findDescendant(button);
        // Anchored along the button's bottom edge, 6 units in from each side and from 6 to 2 above
        // the edge: a bar 218 wide and 4 high on a 230-wide button.
        GameObject* bar = k.panel(std::string(button) + "Mark", b, {{0.f, 1.f}, {1.f, 1.f}, {6.f, -6.f}, {-6.f, -2.f}},
                                  kit::kTitle);
        auto* mark = b->addComponent<TabMark>();
        mark->window = window;
        mark->mark = bar;
    }
    gameplayTab(g, m, gameplay);
    controlsTab(g, m, controls);
    graphicsTab(g, m, graphics);
    // Gameplay stays active, so it is the tab window left showing when the build ends.
    controls->setActive(false);
    graphics->setActive(false);

    // The combo list in place of the gameplay tab.
    GameObject* list = tab(g, screen, "SettingsComboList");
    k.text("SettingsComboListTitle", list, kit::at({0.5f, 0.f}, {700.f, 40.f}, {0.f, 30.f}), "COMBO LIST", 30.f,
           kit::kTitle);
    // An invisible panel (alpha 0) that only gives the lines their area: its margin of 50 starts
    // them where the title ends, at 30 + 20.
    GameObject* lines = k.panel("SettingsComboLines", list, kit::fill(50.f), {0.f, 0.f, 0.f, 0.f});
    fillComboList(g, lines);
    k.button("SettingsComboListClose", list, kit::at({0.5f, 1.f}, {200.f, 44.f}, {0.f, -30.f}), "Close", screen,
             "hideComboList");
    list->setActive(false);
    m->comboList = list;

    // Top left, clear of the controls table.
    k.button("SettingsBack", screen, kit::at({0.f, 0.f}, {150.f, 50.f}, {95.f, 120.f}), "Back", g.gcObject,
             "goToMainMenu");
}

}  // namespace vk::screens
