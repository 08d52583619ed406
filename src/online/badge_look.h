#pragma once
// The look of a badge image until the badge pictures exist: the image
// shows badge_N by name (the registry client and the result panel set it),
// and while data/pictures has no such file the front end draws the image
// as a plain panel in its colour. This gives each of the five badges a
// colour of its own and its rank ("1" to "5") on a label above it, so the
// badges tell apart.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

namespace kit {
class Kit;
}

class BadgeLook : public ComponentOf<BadgeLook, Behaviour> {
public:
    static constexpr const char* kTypeName = "BadgeLook";
    std::vector<std::string> pictures;  // the five badge pictures, index 0 to 4
    Ref<Text> rank;                     // optional label drawn over the badge

    void lateUpdate() override;
    void visitRefs(RefVisitor& v) override { v(rank); }

    // The colour of badge i (0 to 4); grey for anything else.
    static Color colourOf(int badge);
};

// A badge image for the screens: an image named `name` under `parent`,
// with its rank label and a BadgeLook that knows the five `pictures`.
Image* makeBadgeImage(kit::Kit& k, const std::vector<std::string>& pictures, const std::string& name,
                      GameObject* parent, UiRect rect, float rankSize);

}  // namespace vk
