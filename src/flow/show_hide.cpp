/*
 * Registers show, hide and replay under their operation names, in a table built once.
 */
#include "flow/show_hide.h"
#include "platform/scene.h"

namespace vk {

const OpTable& ShowHide::opTable() {
    static const OpTable t =
        OpTable().add("show", &ShowHide::show).add("hide", &ShowHide::hide).add("replay", &ShowHide::replay);
    return t;
}

}  // namespace vk
