#pragma once
// The two scenes of the game, built by code:
//   build index 0, the start-up scene: a short splash whose StartGame loads
//     the game scene on any input or after two seconds;
//   build index 1, the game scene: the fight (match/fight_scene.h) and every
//     screen around it, the menu backdrop with its follow camera, the intro,
//     GameManager, and the pad navigation of the menus.
// Each screen has its own builder under flow/screens/ (screens.h); they
// share the GameScene below. Content comes from data/ (the roster, stages,
// the fighters' colours for the placeholder tiles, data/screens/).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow/screen_kit.h"
#include "platform/math.h"

namespace vk {

class Engine;
class Scene;
class GameObject;
class GameController;
class CameraControl;
class MenuController;
class RatingWindow;

struct GameSceneConfig {
    std::vector<std::string> characters;  // fighter template names = display names, by fighter index
    std::vector<std::string> stages;      // stage template names
    std::vector<Color> tints;             // each fighter's colour, for its placeholder tile
};

// Reads the roster, the stage list and the fighters' colours (a fighter whose
// file cannot be read gets a grey tile; the reason is logged).
GameSceneConfig loadGameSceneConfig(Engine& engine);

// What the screen builders share while the game scene is being built.
struct GameScene {
    GameScene(Scene& s, const GameSceneConfig& c) : scene(s), kit(s), config(c) {}
    Scene& scene;
    kit::Kit kit;
    const GameSceneConfig& config;
    GameController* gc = nullptr;
    GameObject* gcObject = nullptr;
    CameraControl* camera = nullptr;
    GameObject* canvas = nullptr;  // the fight's on-screen display
    MenuController* menu = nullptr;
    RatingWindow* rating = nullptr;
    GameObject* musicSource = nullptr;
};

// Screens that come with a facility of their own (online play, the local
// link, the replay list): the facility adds its builders here and the flow
// runs them at their place among its own screens, knowing nothing of them.
// Game-wide, so every load of the game scene has them
// (engine.shared<GameSceneExtensions>()).
struct GameSceneExtensions {
    // Where an extension's screens go. The order of the scene's objects is
    // the order of their behaviours' steps and of the pad's walk through the
    // controls, so each builder keeps the place it has always had.
    enum class Place {
        First,            // before every menu screen (boxes whose controls lead the pad's walk)
        AfterSelections,  // after the fighter selections, before the fight's display
        AfterResults,     // after the result screens
        Last,             // after every screen of the game
    };
    using Builder = std::function<void(GameScene&)>;
    void add(Place place, Builder build) { builders.push_back({place, std::move(build)}); }
    // Runs the builders of one place, in the order they were added.
    void build(Place place, GameScene& g) const {
        for (const auto& [at, b] : builders)
            if (at == place) b(g);
    }
    std::vector<std::pair<Place, Builder>> builders;
};

// Start-up scene content.
void buildStartupScene(Scene& scene);
// The game scene; returns its controller (inactive, as the menus expect).
GameController* buildGameScene(Scene& scene, const GameSceneConfig& config);

// Registers the fighter and stage templates and both scenes by build index
// on this scene (once per engine: the templates are kept across loads).
void registerGameScenes(Scene& scene);

inline constexpr int kStartupSceneIndex = 0;
inline constexpr int kGameSceneIndex = 1;

}  // namespace vk
