#include "online/badge_look.h"

#include <string>

#include "platform/scene.h"

namespace vk {

Color BadgeLook::colourOf(int badge) {
    // Iron, bronze, silver, gold, and the blue of the last one.
    static constexpr Color kColours[] = {{0.45f, 0.47f, 0.52f, 1.f},
                                         {0.72f, 0.45f, 0.22f, 1.f},
                                         {0.78f, 0.8f, 0.85f, 1.f},
                                         {0.95f, 0.76f, 0.2f, 1.f},
                                         {0.35f, 0.7f, 1.f, 1.f}};
    return badge >= 0 && badge < 5 ? kColours[badge] : Color{0.3f, 0.3f, 0.3f, 1.f};
}

void BadgeLook::lateUpdate() {
    Image* img = gameObject()->getComponent<Image>();
    if (!img) return;
    int index = -1;
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i] == img->picture) index = static_cast<int>(i);
    img->color = colourOf(index);
    if (Text* t = rank.get()) {
        const std::string words = index >= 0 ? std::to_string(index + 1) : std::string();
        if (t->text != words) t->text = words;
    }
}

}  // namespace vk
