#pragma once
// The computer brains: the tick that a computer-driven fighter's frame step
// runs before its input stage, raising the fighter's decision flags.

namespace vk {

class FighterController;

// One frame's brain work for a computer fighter (isPlayer false).
void brainTick(FighterController& fighter);

}  // namespace vk
