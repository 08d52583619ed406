/*
 * Each update compares the label on its own object with prefix plus source text and writes only on
 * a difference; an empty source clears the label, prefix included.
 */
#include "flow/mirror_text.h"
#include "platform/scene.h"

namespace vk {

void MirrorText::update() {
    Text* from = source.get();
    Text* to = gameObject()->getComponent<Text>();
    if (!from || !to) return;
    if (from->text.empty())
        to->text.clear();
    else if (to->text.size() != prefix.size() + from->text.size() || to->text.compare(prefix.size(), std::string::npos, from->text) != 0)
        to->text = prefix + from->text;
}

}  // namespace vk
