#pragma once
// Builds the fight part of the game scene: the two fighter anchors, the
// (inactive) GameController, the main camera with CameraControl, a light,
// the impact effects and a minimal fight canvas with everything the match
// writes to. Screens around the fight (menus, versus, results) are added by
// the flow.
#include <string>
#include <vector>

namespace vk {

class Scene;
class GameObject;
class GameController;
class CameraControl;

struct FightSceneConfig {
    std::vector<std::string> characters;  // fighter template names by fighter index
    std::vector<std::string> stages;      // stage template names by stage index
};

struct FightScene {
    GameController* controller = nullptr;  // on "GameController", inactive
    CameraControl* camera = nullptr;
    GameObject* canvas = nullptr;
    GameObject* fighter1Anchor = nullptr;
    GameObject* fighter2Anchor = nullptr;
};

// Fighter 1's anchor stands at depth -6 facing +z, fighter 2's at +6 turned
// to face -z: each fighter's local depth then points at the other, and the
// fighters' local depth limits (-6 to 12) keep both on the stage floor.
constexpr float kAnchorDepth = 6.f;

FightScene buildFightScene(Scene& scene, const FightSceneConfig& config);

}  // namespace vk
