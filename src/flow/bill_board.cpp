/*
 * Copies the main camera's rotation on each update; without a main camera the object keeps its
 * own.
 */
#include "flow/bill_board.h"

#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

void BillBoard::update() {
    if (Camera* cam = engine().rendering().mainCamera()) gameObject()->setRotation(cam->gameObject()->rotation());
}

}  // namespace vk
