#pragma once
// A box of the start-up player check (the alias box, the registration
// error box) as the menus show it. The check shows and hides the box's
// object; its window (a scrim over the screen and the box on it) comes up
// only over the menus: it waits while the intro, the title, the versus
// screen or a fight (its result screens and pause included) is up, so it
// never appears in the middle of a round or takes a press meant for the
// title. While the window is up, its field (the alias) takes the keyboard.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class GameController;

class PlayerCheckBox : public ComponentOf<PlayerCheckBox, Behaviour> {
public:
    static constexpr const char* kTypeName = "PlayerCheckBox";
    Ref<GameController> gc;
    ObjRef window;
    Ref<InputField> field;  // may be empty

    void onEnable() override { place(); }
    void update() override { place(); }
    // Whether the screen under it leaves room for the box now.
    bool menusShown() const;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(window);
        v(field);
    }

private:
    void place();
};

}  // namespace vk
