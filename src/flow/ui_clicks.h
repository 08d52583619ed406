#pragma once
// Pressing on-screen controls by name the way a pointer does: find the
// object, check that a press at its centre reaches it (it is shown, and
// nothing is drawn over it that takes the press), then press and release
// there through the UI. Headless runs and tests walk the menus with it.
#include <string>
#include <string_view>

#include "platform/math.h"

namespace vk {

class Engine;
class GameObject;

// The shown object of that name that a press at its centre would reach; null otherwise.
GameObject* reachableByName(Engine& engine, std::string_view name);
// Presses and releases at the centre of that object; false (with the reason
// in `why`, when given) when it is not reachable.
bool clickByName(Engine& engine, std::string_view name, std::string* why = nullptr);
// A drag of a slider to a fraction (0..1) of its width.
bool dragSliderByName(Engine& engine, std::string_view name, float fraction);

}  // namespace vk
