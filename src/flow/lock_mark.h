#pragma once
// On a fighter's tile: shows its lock badge while the fighter still waits
// for a completed ladder (refreshed each time the tile is shown).
#include "platform/behaviour.h"

namespace vk {

class GameController;

class LockMark : public ComponentOf<LockMark, Behaviour> {
public:
    static constexpr const char* kTypeName = "LockMark";
    Ref<GameController> gc;
    int fighter = 0;
    ObjRef mark;
    void onEnable() override;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(mark);
    }
};

}  // namespace vk
