#pragma once
// Marks a tab button while its window is the one shown (a bar under the
// button), so the player sees which tab is open whatever opened it.
#include "platform/behaviour.h"

namespace vk {

class TabMark : public ComponentOf<TabMark, Behaviour> {
public:
    static constexpr const char* kTypeName = "TabMark";
    ObjRef window;  // the tab's window
    ObjRef mark;    // shown while `window` is

    void update() override;
    void visitRefs(RefVisitor& v) override {
        v(window);
        v(mark);
    }
};

}  // namespace vk
