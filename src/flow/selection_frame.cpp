/*
 * Each update matches the frame's active flag to whether this object is the UI's current
 * selection; disabling the component hides the frame.
 */
#include "flow/selection_frame.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace vk {

void SelectionFrame::update() {
    GameObject* f = frame.get();
    if (!f) return;
    const bool selected = engine().ui().currentSelected() == gameObject();
    if (f->activeSelf() != selected) f->setActive(selected);
}

void SelectionFrame::onDisable() {
    if (GameObject* f = frame.get()) f->setActive(false);
}

}  // namespace vk
