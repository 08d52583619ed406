#pragma once
// An on-screen button that drives a named virtual axis while it is held:
// the axis takes `axisValue` on the first frame of the press, with no ramp,
// and 0 on release or when the finger slides off. On a remote device
// (`isClient`) the press goes to the link object instead of the local axis.
#include <string>

#include "platform/behaviour.h"

namespace vk {

class AxisTouchButton : public ComponentOf<AxisTouchButton, Behaviour> {
public:
    static constexpr const char* kTypeName = "AxisTouchButton";

    std::string axisName = "Horizontal";
    float axisValue = 1.f;
    // Name of the virtual axis this button drives while enabled; empty while disabled.
    std::string m_Axis;
    bool isClient = false;
    ObjRef clientNetworkComponent;

    void onEnable() override;
    void start() override;
    void onDisable() override;
    void onPointerDown() override;
    void onPointerUp() override;
    void onPointerEnter() override;
    void onPointerExit() override;

    // The single argument a remote press hands to "SendMyDataMessage": the
    // axis name and the value, joined by a tab (an operation takes one value).
    static std::string remotePressText(const std::string& axis, float value);

    void visitRefs(RefVisitor& v) override { v(clientNetworkComponent); }

private:
    void bindAxis();
    void send(float value);
    bool madeAxis_ = false;
};

}  // namespace vk
