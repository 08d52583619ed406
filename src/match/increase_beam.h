#pragma once
// The beam of a fighter: keeps the line's end on the ball every physics step.
#include "platform/behaviour.h"
#include "platform/effects.h"

namespace vk {

class IncreaseBeam : public ComponentOf<IncreaseBeam, Behaviour> {
public:
    static constexpr const char* kTypeName = "IncreaseBeam";
    Ref<VolumetricLine> vlb;  // the line drawn from the beam's origin
    ObjRef ball;              // the ball at its head (a name containing "Beam")

    void fixedUpdate() override;

    void visitRefs(RefVisitor& v) override {
        v(vlb);
        v(ball);
    }
};

}  // namespace vk
