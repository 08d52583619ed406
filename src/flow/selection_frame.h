#pragma once
// Shows a frame round a control while the keyboard or pad navigation has it
// selected: a fighter tile is mostly its picture, which would hide the
// button's own selected colour.
#include "platform/behaviour.h"

namespace vk {

class SelectionFrame : public ComponentOf<SelectionFrame, Behaviour> {
public:
    static constexpr const char* kTypeName = "SelectionFrame";
    ObjRef frame;  // shown while this object is the current selection

    void update() override;
    void onDisable() override;
    void visitRefs(RefVisitor& v) override { v(frame); }
};

}  // namespace vk
