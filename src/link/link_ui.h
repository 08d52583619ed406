#pragma once
// Small widget helpers shared by the two link screen builders.
#include <string>

#include "platform/math.h"
#include "platform/ui.h"

namespace vk {

class Scene;

namespace linkui {

// A rectangle of `size` centred at `offset` from `anchor` of the parent.
UiRect at(Vec2 anchor, Vec2 size, Vec2 offset = {0.f, 0.f});
// The whole parent.
UiRect fill();

GameObject* panel(Scene& s, const std::string& name, GameObject* parent, UiRect rect, Color color);
Text* text(Scene& s, const std::string& name, GameObject* parent, UiRect rect, const std::string& words, float size,
           Color color = {1.f, 1.f, 1.f, 1.f});
// A button that calls `op` on `target` with `arg` when clicked.
Button* button(Scene& s, const std::string& name, GameObject* parent, UiRect rect, const std::string& label,
               GameObject* target, const std::string& op, OpArg arg = {});

}  // namespace linkui
}  // namespace vk
