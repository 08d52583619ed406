#pragma once
// "Press any key": the first key, pad button, click or touch (or, with a
// timeout, the end of the wait) calls an operation by name, once per
// showing. Splash, intro and title screens use it.
#include <string>

#include "platform/behaviour.h"

namespace vk {

class AnyInput : public ComponentOf<AnyInput, Behaviour> {
public:
    static constexpr const char* kTypeName = "AnyInput";

    ObjRef target;        // whose behaviours get the call
    std::string op;
    OpArg arg;
    float armDelay = 0.25f;  // seconds shown before input counts: the press that opened it does not
    float timeout = -1.f;    // seconds until it calls by itself; below 0: never
    bool hideSelf = false;   // hide the own object when it calls
    // While this object is shown over it (the intro over the title), the
    // input is not for this one.
    ObjRef blocker;

    void onEnable() override;
    void update() override;
    void onPointerDown() override;
    bool fired() const { return fired_; }
    void visitRefs(RefVisitor& v) override;

private:
    void fire();
    bool blocked() const;
    float elapsed_ = 0.f;
    bool fired_ = false;
};

}  // namespace vk
