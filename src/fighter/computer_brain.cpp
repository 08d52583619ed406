// Placeholder until the brains are built.
#include "fighter/computer_brain.h"

namespace vk {

void brainTick(FighterController&) {}

}  // namespace vk
