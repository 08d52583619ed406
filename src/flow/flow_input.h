#pragma once
// Back and pause: a cancel input (Esc, Backspace, the pad's B or Back) goes
// one screen back in the menus and closes the combo list or the pause menu;
// in a fight the pause input (Esc, a pad's Start) pauses and resumes. Esc
// never quits: that is the main menu's entry or the window's close button.
#include "platform/behaviour.h"

namespace vk {

class GameController;
class RatingWindow;
class MenuController;

class FlowInput : public ComponentOf<FlowInput, Behaviour> {
public:
    static constexpr const char* kTypeName = "FlowInput";
    VK_DECLARE_OPS

    Ref<GameController> gc;
    Ref<RatingWindow> ratingWindow;
    Ref<MenuController> settings;  // its combo list stands in for a tab

    void update() override;
    // One screen back from the menu screen in front (with the back sound
    // when there was one to go back to).
    void back();
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(ratingWindow);
        v(settings);
    }

private:
    bool stepBack();  // false: nothing behind the screen in front
    void wentBack();
};

}  // namespace vk
