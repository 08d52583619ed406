#pragma once
// On the intro object: after a reload asked by the flow (restart, quit to
// menu) the game comes back without the intro.
#include "platform/behaviour.h"

namespace vk {

class CheckVideoPlayback : public ComponentOf<CheckVideoPlayback, Behaviour> {
public:
    static constexpr const char* kTypeName = "CheckVideoPlayback";

    ObjRef mainCam;  // the camera the intro keeps hidden

    void start() override;
    void visitRefs(RefVisitor& v) override { v(mainCam); }
};

}  // namespace vk
