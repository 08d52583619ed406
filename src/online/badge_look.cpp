/*
 * On each late update the colour and rank are worked out afresh from the picture the image holds,
 * so code that changes the picture need not tell the look.
 */
#include "online/badge_look.h"

#include <string>

#include "flow/screen_kit.h"
#include "platform/scene.h"

namespace vk {

Color BadgeLook::colourOf(int badge) {
    // Iron, bronze, silver, gold, and the blue of the last one.
    static constexpr Color kColours[] = {{0.45f, 0.47f, 0.52f, 1.f},
                                         {0.72f, 0.45f, 0.22f, 1.f},
                                         {0.78f, 0.8f, 0.85f, 1.f},
                                         {0.95f, 0.76f, 0.2f, 1.f},
                                         {0.35f, 0.7f, 1.f, 1.f}};
    // The 5 must match the table's length, or a badge reads past its end.
    return badge >= 0 && badge < 5 ? kColours[badge] : Color{0.3f, 0.3f, 0.3f, 1.f};
}

void BadgeLook::lateUpdate() {
    Image* img = gameObject()->getComponent<Image>();
    if (!img) return;
    int index = -1;
    // The search runs to the end, so of two equal names the later index wins. A match at index 2
    // gives silver and "3"; no match leaves -1, grey and an empty label.
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i] == img->picture) index = static_cast<int>(i);
    img->color = colourOf(index);
    if (Text* t = rank.get()) {
        const std::string words = index >= 0 ? std::to_string(index + 1) : std::string();
        if (t->text != words) t->text = words;
    }
}

Image* makeBadgeImage(kit::Kit& k, const std::vector<std::string>& pictures, const std::string& name,
                      GameObject* parent, UiRect rect, float rankSize) {
    Image* img = k.image(name, parent, rect, BadgeLook::colourOf(0));
    auto* look = img->gameObject()->addComponent<BadgeLook>();
    look->pictures = pictures;
    look->rank = k.text(name + "Rank", img->gameObject(), kit::fill(), "", rankSize, {0.05f, 0.05f, 0.08f, 1.f});
    return img;
}

}  // namespace vk
