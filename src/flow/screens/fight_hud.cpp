// What the flow adds to the fight's display: the fighters' names and icons
// beside their bars, the pause button, and the control hints for one or two
// players.
#include "flow/fight_only_button.h"
#include "flow/touch_pad.h"
#include "link/axis_touch_button.h"
#include "flow/key_words.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {

// One round button of the touch pad: holds `axis` at `value` while touched.
void padButton(GameScene& g, GameObject* pad, const char* name, const char* label, const char* axis, float value,
               UiRect rect, Color color) {
    GameObject* o = g.scene.createObject(name, pad);
    auto* img = o->addComponent<Image>();
    img->rect = rect;
    img->color = color;
    auto* b = o->addComponent<AxisTouchButton>();
    // The same axis can serve two buttons with opposite values: TouchLeft holds Horizontal at -1,
    // TouchRight at 1.
    b->axisName = axis;
    b->axisValue = value;
    g.kit.text(std::string(name) + "Label", o, kit::fill(), label, 22.f);
}

// Movement on the left thumb, the strikes on the right: fighter 1's axes,
// as the keyboard and the pads feed them.
void buildTouchPad(GameScene& g, GameObject* canvas) {
    // A see-through panel over the whole canvas. It only groups the buttons, so that one setActive
    // shows or hides them together.
    GameObject* pad = g.kit.panel("TouchPad", canvas, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    const Color move{0.2f, 0.3f, 0.5f, 0.55f}, strike{0.5f, 0.2f, 0.2f, 0.55f}, power{0.55f, 0.45f, 0.1f, 0.6f};
    const Vec2 s{96.f, 96.f};
    // Anchored to the bottom left corner, where a negative y goes up. With 96-wide buttons, left
    // covers x 42 to 138, up and down 144 to 240, and right 246 to 342, so the columns stay 6
    // apart and no two buttons overlap.
    padButton(g, pad, "TouchLeft", "<", "Horizontal", -1.f, kit::at({0.f, 1.f}, s, {90.f, -150.f}), move);
    padButton(g, pad, "TouchRight", ">", "Horizontal", 1.f, kit::at({0.f, 1.f}, s, {294.f, -150.f}), move);
    padButton(g, pad, "TouchUp", "^", "Vertical", 1.f, kit::at({0.f, 1.f}, s, {192.f, -252.f}), move);
    padButton(g, pad, "TouchDown", "v", "Vertical", -1.f, kit::at({0.f, 1.f}, s, {192.f, -60.f}), move);
    const Vec2 t{92.f, 80.f};
    // Anchored to the bottom right corner, so x is negative too. Columns are 100 apart for 92-wide
    // buttons and rows 90 apart for 80-high ones, leaving gaps of 8 and 10. Capital letters mark
    // the high strikes, small ones the low.
    padButton(g, pad, "TouchHighPunch", "P", "HighPunch", 1.f, kit::at({1.f, 1.f}, t, {-290.f, -240.f}), strike);
    padButton(g, pad, "TouchHighKick", "K", "HighKick", 1.f, kit::at({1.f, 1.f}, t, {-190.f, -240.f}), strike);
    padButton(g, pad, "TouchLowPunch", "p", "LowPunch", 1.f, kit::at({1.f, 1.f}, t, {-290.f, -150.f}), strike);
    padButton(g, pad, "TouchLowKick", "k", "LowKick", 1.f, kit::at({1.f, 1.f}, t, {-190.f, -150.f}), strike);
    padButton(g, pad, "TouchBlock", "Block", "Block", 1.f, kit::at({1.f, 1.f}, t, {-290.f, -60.f}), move);
    padButton(g, pad, "TouchPower", "Power", "Power", 1.f, kit::at({1.f, 1.f}, t, {-190.f, -60.f}), power);
    pad->setActive(false);
    // The toggle sits on the canvas, not on the pad it is given, so hiding the pad leaves the
    // toggle's own object active.
    auto* toggle = canvas->addComponent<TouchPadToggle>();
    toggle->gc = g.gc;
    toggle->pad = pad;
    // The two hint panels are read from the controller here, so buildFightHud must have stored
    // them before it calls this function.
    toggle->hints = {g.gc->player1Controls, g.gc->player2Controls};
}

}  // namespace

void buildFightHud(GameScene& g) {
    kit::Kit& k = g.kit;
    GameController* gc = g.gc;
    GameObject* canvas = g.canvas;
    gc->gameCanvas = canvas;

    // The second fighter's icon and name mirror the first's: the anchor moves to the right edge
    // and the x offset changes sign. A change to one side needs the same change on the other.
    gc->fighter1MainGameplay = k.image("Fighter1MainGameplay", canvas, kit::at({0.f, 0.f}, {34.f, 34.f}, {22.f, 92.f}),
                                       {0.3f, 0.3f, 0.35f, 1.f});
    gc->fighter2MainGameplay = k.image("Fighter2MainGameplay", canvas, kit::at({1.f, 0.f}, {34.f, 34.f}, {-22.f, 92.f}),
                                       {0.3f, 0.3f, 0.35f, 1.f});
    // Starts empty. The box is 300 wide and centred 400 from the edge, so the left-aligned name
    // begins at 250; the other name ends 250 from the right edge.
    gc->inGamePlayer1Name = k.text("InGamePlayer1Name", canvas, kit::at({0.f, 0.f}, {300.f, 26.f}, {400.f, 92.f}), "",
                                   22.f, kit::kText, TextAlign::Left);
    gc->inGamePlayer2Name = k.text("InGamePlayer2Name", canvas, kit::at({1.f, 0.f}, {300.f, 26.f}, {-400.f, 92.f}), "",
                                   22.f, kit::kText, TextAlign::Right);

    // The pause button shows while a round runs (its holder shows and hides it).
    GameObject* holder = g.scene.createObject("PauseButtonHolder", canvas);
    Button* pause = k.button("PauseButton", holder, kit::at({0.5f, 0.f}, {110.f, 32.f}, {0.f, 92.f}), "Pause",
                             g.gcObject, "pauseGame");
    pause->normalColor = {0.1f, 0.12f, 0.18f, 0.7f};
    auto* only = holder->addComponent<FightOnlyButton>();
    only->gc = gc;
    // The component gets the button's object rather than the holder it sits on, so the holder can
    // stay active while the button is hidden.
    only->button = pause->gameObject();

    // The hints name the keys (or pad buttons) bound now.
    const char* one =
        "{Horizontal-}/{Horizontal+} walk  {Vertical+} jump  {Vertical-} crouch  {HighPunch}/{LowPunch} punch  "
        "{HighKick}/{LowKick} kick  {Power} power  {Block} block  {pause} pause";
    // Axis names with a 2 before the sign, or at the end, are the second player's: {Vertical2+}
    // beside {Vertical+}.
    const char* two =
        "P1: {Vertical+}{Horizontal-}{Vertical-}{Horizontal+}, {HighPunch}/{LowPunch}/{HighKick}/{LowKick}, {Power}     "
        "P2: {Vertical2+}{Horizontal2-}{Vertical2-}{Horizontal2+}, {HighPunch2}/{LowPunch2}/{HighKick2}/{LowKick2}, "
        "{Power2}     Esc or Start: pause";
    GameObject* p1 = k.panel("Player1Controls", canvas, kit::at({0.5f, 1.f}, {860.f, 26.f}, {0.f, -16.f}),
                             {0.f, 0.f, 0.f, 0.35f});
    // The text is created empty because followBindings supplies the words, from the template with
    // its braces. The compact style is asked for here and on the other hint line, but not in the
    // combo list.
    followBindings(k.text("Player1ControlsText", p1, kit::fill(), "", 16.f, kit::kMuted), one, KeyWordStyle::Compact);
    // Takes the same place as the one-player panel, only wider for the longer text, so the two
    // must not show at once. That is why this one starts hidden.
    GameObject* p2 = k.panel("Player2Controls", canvas, kit::at({0.5f, 1.f}, {1000.f, 26.f}, {0.f, -16.f}),
                             {0.f, 0.f, 0.f, 0.35f});
    followBindings(k.text("Player2ControlsText", p2, kit::fill(), "", 16.f, kit::kMuted), two, KeyWordStyle::Compact);
    p2->setActive(false);
    gc->player1Controls = p1;
    gc->player2Controls = p2;
    // Must come after the two assignments above, since the pad's toggle takes both panels from the
    // controller.
    buildTouchPad(g, canvas);

    // The survival records sit just above the control hints.
    if (GameObject* records = canvas->findDescendant("SurvivalRecords"))
        if (auto* img = records->getComponent<Image>()) img->rect = kit::at({0.5f, 1.f}, {620.f, 30.f}, {0.f, -50.f});
}

}  // namespace vk::screens
