#pragma once
// Lets a control show, hide or replay another object by name of operation
// (a button may call several: "Survival" also shows the records panel).
#include "platform/behaviour.h"

namespace vk {

class ShowHide : public ComponentOf<ShowHide, Behaviour> {
public:
    static constexpr const char* kTypeName = "ShowHide";
    VK_DECLARE_OPS

    void show() { gameObject()->setActive(true); }
    void hide() { gameObject()->setActive(false); }
    // Hide and show again, so the object's appearance plays anew.
    void replay() { gameObject()->showAgain(); }
};

}  // namespace vk
