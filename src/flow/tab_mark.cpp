/*
 * Each update shows the mark exactly while the window is active in the hierarchy; an unset window
 * counts as closed.
 */
#include "flow/tab_mark.h"

#include "platform/object.h"

namespace vk {

void TabMark::update() {
    GameObject* m = mark.get();
    const GameObject* w = window.get();
    if (!m) return;
    const bool open = w && w->activeInHierarchy();
    if (m->activeSelf() != open) m->setActive(open);
}

}  // namespace vk
