#pragma once
// The game's window on the rating prompt, on the main menu: each time the
// menu shows, it points the prompt at the game's store page and puts the
// window up only when the prompt wants to ask, "AdShown" holds exactly 2 and
// the player has not rated yet. Stars, "later", and a feedback form for low
// ratings. It sits on a holder that shows with the menu and shows or hides
// the window below it, so a window put away comes back with the next menu.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class RatingWindow : public ComponentOf<RatingWindow, Behaviour> {
public:
    static constexpr const char* kTypeName = "RatingWindow";
    VK_DECLARE_OPS

    ObjRef window;         // the panel itself
    ObjRef starsPanel;     // the question and the five stars
    ObjRef feedbackPanel;  // the form offered after a low rating
    Ref<InputField> feedbackField;

    void onEnable() override;
    void rate(int stars);
    void later();
    void sendFeedback();
    bool asking() const;  // the window is up
    void visitRefs(RefVisitor& v) override {
        v(window);
        v(starsPanel);
        v(feedbackPanel);
        v(feedbackField);
    }
};

}  // namespace vk
