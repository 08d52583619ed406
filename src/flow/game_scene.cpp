#include "flow/game_scene.h"

#include "camera/camera_control.h"
#include "fighter/fighter_template.h"
#include "flow/any_input.h"
#include "flow/game_manager.h"
#include "flow/screens/screens.h"
#include "flow/start_game.h"
#include "flow/training/training_screens.h"
#include "match/fight_scene.h"
#include "match/game_controller.h"
#include "match/stage_template.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

GameSceneConfig loadGameSceneConfig(Engine& engine) {
    GameSceneConfig c;
    const std::string& dir = engine.config().contentDir;
    c.characters = loadRoster(dir, engine.log());
    c.stages = loadStageList(engine);
    for (const std::string& name : c.characters) {
        FighterFile d;
        c.tints.push_back(loadFighterData(dir, name, engine.log(), d) ? d.primary.body : Color{0.5f, 0.5f, 0.5f, 1.f});
    }
    return c;
}

namespace {

// The fighters' pictures go by name: data/pictures/promo_<name>.png and
// icon_<name>.png. Until they exist the tiles show the fighter's colour.
void presentFighters(GameController* gc, const GameSceneConfig& c, Engine& e) {
    gc->charactersPromo.clear();
    gc->charactersInGameIcon.clear();
    gc->heroVoices.clear();
    for (size_t i = 0; i < c.characters.size(); ++i) {
        gc->charactersPromo.push_back("promo_" + c.characters[i]);
        gc->charactersInGameIcon.push_back("icon_" + c.characters[i]);
        gc->heroVoices.push_back(e.audio().clip("voice_" + std::to_string(i)));
    }
    gc->charactersTint = c.tints;
    gc->badgePictures = {"badge_0", "badge_1", "badge_2", "badge_3", "badge_4"};
}

}  // namespace

GameController* buildGameScene(Scene& scene, const GameSceneConfig& config) {
    Engine& e = scene.engine();
    FightScene fs = buildFightScene(scene, {config.characters, config.stages});
    GameScene g(scene, config);
    g.gc = fs.controller;
    g.gcObject = fs.controller->gameObject();
    g.camera = fs.camera;
    g.canvas = fs.canvas;
    presentFighters(g.gc, config, e);

    // The fight camera waits for the intro to end (or to be skipped).
    GameObject* mainCam = fs.camera->gameObject();
    g.gc->mainCamera = mainCam;
    mainCam->setActive(false);
    fs.canvas->setActive(false);

    GameObject* music = scene.createObject("Music");
    auto* tune = music->addComponent<AudioSource>();
    tune->group = SoundGroup::Music;
    tune->clip = e.audio().clip("music_loop");
    tune->loop = true;
    tune->playOnAwake = true;
    fs.camera->music.emplace_back(tune);

    screens::buildMenuBackdrop(g);
    screens::buildSettingsScreen(g);
    screens::buildMainMenu(g);
    screens::buildPlayStyleScreen(g);
    screens::buildDifficultyScreen(g);
    screens::buildFighterSelectScreen(g);
    screens::buildTwoPlayerSelectScreen(g);
    screens::buildOnlinePlaceholder(g);
    screens::buildVersusScreen(g);
    screens::buildFightHud(g);
    screens::buildResultScreens(g);
    screens::buildPauseScreen(g);
    screens::buildComboList(g);
    buildTrainingScreens(g);
    screens::buildIntro(g);
    screens::buildTitleScreen(g);
    if (auto* any = g.gc->startScreen->getComponent<AnyInput>()) any->blocker = g.gc->introVideoComponent;
    screens::buildMenuInput(g);

    scene.createObject("GameManager")->addComponent<GameManager>();

    // What shows when the scene starts: the intro over the main menu and
    // its backdrop. Everything else waits for the flow.
    g.gc->backgroundImage->setActive(true);
    g.gc->mainMenuScreen->setActive(true);
    return g.gc;
}

void buildStartupScene(Scene& scene) {
    kit::Kit k(scene);
    GameObject* camObj = scene.createObject("SplashCamera");
    camObj->addComponent<Camera>()->background = {0.f, 0.f, 0.f, 1.f};
    GameObject* splash = scene.createObject("Splash");
    auto* img = splash->addComponent<Image>();
    img->rect = kit::fill();
    img->color = {0.f, 0.f, 0.f, 1.f};
    k.text("SplashStudio", splash, kit::at({0.5f, 0.45f}, {900.f, 60.f}), "A Vornakeltrix production", 36.f,
           kit::kMuted);
    k.text("SplashHint", splash, kit::at({0.5f, 0.85f}, {900.f, 30.f}), "press any key", 20.f, {0.4f, 0.4f, 0.45f, 1.f});
    auto* start = splash->addComponent<StartGame>();
    auto* any = splash->addComponent<AnyInput>();
    any->target = splash;
    any->op = "startGame";
    any->timeout = 2.f;
    any->armDelay = 0.1f;
    (void)start;
}

void registerGameScenes(Scene& scene) {
    Engine& e = scene.engine();
    registerFighterTemplates(scene, e.config().contentDir);
    registerStageTemplates(scene);
    scene.registerScene(kStartupSceneIndex, [](Scene& s) { buildStartupScene(s); });
    // The content is read again at each load: a reload is also how a
    // changed file comes into the game.
    scene.registerScene(kGameSceneIndex, [](Scene& s) { buildGameScene(s, loadGameSceneConfig(s.engine())); });
}

}  // namespace vk
