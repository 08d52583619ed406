/*
 * Moves the beam line's end to the ball's local position each physics step.
 */
#include "match/increase_beam.h"

#include "platform/scene.h"  // Ref<T>::get

namespace vk {

void IncreaseBeam::fixedUpdate() {
    VolumetricLine* line = vlb.get();
    GameObject* b = ball.get();
    if (line && b) line->endPos = b->localPosition;
}

}  // namespace vk
