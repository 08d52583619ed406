#pragma once
// A box of the start-up player check (the alias box, the registration
// error box) as the menus show it. The check shows and hides the box's
// object; its window (a scrim over the screen and the box on it) comes up
// only over the menus: it waits while the intro, the title, the versus
// screen or a fight (its result screens and pause included) is up, so it
// never appears in the middle of a round or takes a press meant for the
// title.
//
// While the window is up it is modal: its field (the alias) takes the
// keyboard, and it takes the pad from the menus' walk (JoystickButtonControl,
// which would also walk the buttons of the screen behind, in one long line,
// and start again at the top after every key pressed): the stick, the d-pad
// and the arrows move between the box's own controls by where they sit, as
// on any on-screen keyboard, and Submit presses the one selected. When the
// window goes the walk gets the pad back.
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace vk {

class GameController;
class JoystickButtonControl;

class PlayerCheckBox : public ComponentOf<PlayerCheckBox, Behaviour> {
public:
    static constexpr const char* kTypeName = "PlayerCheckBox";
    Ref<GameController> gc;
    ObjRef window;
    Ref<InputField> field;               // may be empty
    Ref<JoystickButtonControl> menuWalk;  // found in the scene when empty

    void onEnable() override { place(); }
    void onDisable() override;
    void update() override;
    // Whether the screen under it leaves room for the box now.
    bool menusShown() const;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(window);
        v(field);
        v(menuWalk);
    }

private:
    void place();
    void takePad();
    void givePadBack();
    // The box's control nearest to `from` in direction `dir` (screen y
    // grows downwards), or null.
    Button* neighbour(Button* from, Vec2 dir) const;
    bool tookWalk_ = false;
    bool fresh_ = false;  // the window came up this frame
};

}  // namespace vk
