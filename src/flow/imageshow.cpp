/*
 * Registers imageHide by name, so buttons and events can call it.
 */
#include "flow/imageshow.h"
#include "platform/scene.h"

namespace vk {

const OpTable& imageshow::opTable() {
    static const OpTable t = OpTable().add("imageHide", &imageshow::imageHide);
    return t;
}

}  // namespace vk
