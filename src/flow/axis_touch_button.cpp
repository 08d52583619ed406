#include "flow/axis_touch_button.h"

#include <cstdio>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace vk {

void AxisTouchButton::bindAxis() {
    if (m_Axis == axisName) return;
    Input& in = engine().input();
    // Builder code sets the name after the component is enabled: give back
    // an axis made under the old name before taking the new one.
    if (!m_Axis.empty() && madeAxis_) in.removeVirtualAxis(m_Axis);
    // An axis another button already made is shared, value and all.
    madeAxis_ = !in.virtualAxisExists(axisName);
    if (madeAxis_) in.registerVirtualAxis(axisName);
    m_Axis = axisName;
}

void AxisTouchButton::onEnable() { bindAxis(); }
void AxisTouchButton::start() { bindAxis(); }

void AxisTouchButton::onDisable() {
    engine().input().removeVirtualAxis(m_Axis.empty() ? axisName : m_Axis);
    m_Axis.clear();
    madeAxis_ = false;
}

std::string AxisTouchButton::remotePressText(const std::string& axis, float value) {
    char num[32];
    std::snprintf(num, sizeof num, "%g", static_cast<double>(value));
    return axis + "\t" + num;
}

void AxisTouchButton::send(float value) {
    if (isActiveAndEnabled()) bindAxis();
    const std::string& name = m_Axis.empty() ? axisName : m_Axis;
    if (isClient) {
        GameObject* link = clientNetworkComponent.get();
        if (!link) {
            engine().log().line("AxisTouchButton " + gameObject()->name() +
                                ": no clientNetworkComponent to send the press to");
            return;
        }
        link->sendMessage("SendMyDataMessage", OpArg(remotePressText(name, value)));
        return;
    }
    engine().input().setVirtualAxis(name, value);
}

void AxisTouchButton::onPointerDown() { send(axisValue); }
void AxisTouchButton::onPointerUp() { send(0.f); }
void AxisTouchButton::onPointerEnter() {}
void AxisTouchButton::onPointerExit() { send(0.f); }

}  // namespace vk
