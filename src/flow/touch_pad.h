#pragma once
// The fight's touch pad: on-screen buttons (AxisTouchButton) for fighter 1's
// movement, strikes, power and block, shown while a round runs and the last
// input was a touch of the screen; a key, a pad or the mouse hides it again,
// and the control hints (`hints`) show in its place.
#include <vector>

#include "platform/behaviour.h"

namespace vk {

class GameController;
class GameScene;

class TouchPadToggle : public ComponentOf<TouchPadToggle, Behaviour> {
public:
    static constexpr const char* kTypeName = "TouchPadToggle";
    Ref<GameController> gc;
    ObjRef pad;                // the buttons' panel
    std::vector<ObjRef> hints; // hidden while the pad shows

    void update() override;
    void visitRefs(RefVisitor& v) override {
        v(gc);
        v(pad);
        v(hints);
    }

private:
    bool hintsHidden_ = false;
};

}  // namespace vk
