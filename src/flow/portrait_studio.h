#pragma once
// The studio the fighters' pictures are taken in (the --render-pictures run
// mode): one fighter from its template, idling, turned a little toward the
// camera, lit by a key and a rim light, in front of a backdrop in its own
// colour. The pictures are whatever the game's renderer draws of it, so a
// change of the fighters' looks reaches them by taking them again
// (scripts/gen_pictures.sh).
#include <string>

#include "platform/math.h"

namespace vk {

class Scene;
class GameObject;
class Camera;

enum class PortraitFraming {
    FullBody,          // the promo picture: head to feet
    HeadAndShoulders,  // the icon: the top of the figure
};

struct PortraitStudio {
    GameObject* root = nullptr;  // everything of the studio; destroy it for the next fighter
    GameObject* fighter = nullptr;
    Camera* camera = nullptr;
};

// Null fields when the fighter's template cannot be built (the loader has
// logged why). The camera looks at the fighter once framePortrait has run.
PortraitStudio buildPortraitStudio(Scene& scene, const std::string& templateName, Color tint);

// The fighter's extent now (its active parts, as the idle pose placed them):
// lowest and highest point, in world units.
struct FigureBounds {
    Vec3 min{0.f}, max{0.f};
    bool empty = true;
};
FigureBounds figureBounds(const GameObject* fighter);

// Aims the studio camera for that framing of a square picture.
void framePortrait(PortraitStudio& studio, PortraitFraming framing);

}  // namespace vk
