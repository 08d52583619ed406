#include "flow/game_scene.h"

#include <set>

#include "camera/camera_control.h"
#include "fighter/fighter_template.h"
#include "match/fight_templates.h"
#include "flow/any_input.h"
#include "common/deactive_after_time.h"
#include "flow/game_manager.h"
#include "flow/screens/screens.h"
#include "flow/start_game.h"
#include "flow/training/training_screens.h"
#include "match/fight_scene.h"
#include "match/game_controller.h"
#include "match/stage_template.h"

#include "platform/audio.h"
#include "platform/content_file.h"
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

// Pictures already said to be missing in this run: a scene reload does not
// say it again.
struct MissingPictures {
    std::set<std::string> said;
};

bool havePicture(Engine& e, const std::string& name) {
    std::string why;
    if (contentFileUsable(e.config().contentDir + "/pictures/" + name + ".png", why, kMediaFileCap)) return true;
    if (e.shared<MissingPictures>().said.insert(name).second)
        e.log().line("picture " + name + " " + why + ": its tile shows the fighter's colour");
    return false;
}

// The fighters' pictures go by name: data/pictures/promo_<name>.png and
// icon_<name>.png (scripts/gen_pictures.sh). A picture is drawn untinted
// (white); a fighter without both keeps the coloured tile.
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
    for (size_t i = 0; i < c.characters.size() && i < gc->charactersTint.size(); ++i) {
        const bool promo = havePicture(e, gc->charactersPromo[i]);
        const bool icon = havePicture(e, gc->charactersInGameIcon[i]);
        if (promo && icon) gc->charactersTint[i] = {1.f, 1.f, 1.f, 1.f};
    }
    gc->badgePictures = {"badge_0", "badge_1", "badge_2", "badge_3", "badge_4"};
    // A fighter whose template cannot be built keeps its tile and its index
    // (the loader has logged why) but cannot be picked.
    gc->charactersAvailable.clear();
    for (const std::string& name : c.characters) gc->charactersAvailable.push_back(e.scene().loadTemplate(name) != nullptr);
}

// Says why a fighter cannot be picked, over whatever screen is up.
void buildUnavailableNotice(GameScene& g) {
    GameObject* box = g.kit.panel("UnavailableNotice", nullptr, kit::at({0.5f, 0.f}, {820.f, 56.f}, {0.f, 150.f}),
                                  {0.3f, 0.06f, 0.06f, 0.96f});
    g.gc->unavailableNoticeText = g.kit.text("UnavailableNoticeText", box, kit::fill(), "", 24.f);
    box->addComponent<DeactiveAfterTime>()->time = 3.f;
    box->setActive(false);
    g.gc->unavailableNotice = box;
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

    const GameSceneExtensions& more = e.shared<GameSceneExtensions>();
    // The player check's boxes (online play) first: their controls lead the
    // pad's walk while they are up (they draw over everything by their order).
    more.build(GameSceneExtensions::Place::First, g);
    screens::buildMenuBackdrop(g);
    screens::buildSettingsScreen(g);
    screens::buildMainMenu(g);
    screens::buildPlayStyleScreen(g);
    screens::buildDifficultyScreen(g);
    // The versus screen before the selections: the one-player choice shows
    // the opponent's name from the versus screen's label.
    screens::buildVersusScreen(g);
    screens::buildFighterSelectScreen(g);
    screens::buildTwoPlayerSelectScreen(g);
    // The online screen, then the local link's choice, host and pad screens.
    more.build(GameSceneExtensions::Place::AfterSelections, g);
    screens::buildFightHud(g);
    screens::buildResultScreens(g);
    more.build(GameSceneExtensions::Place::AfterResults, g);  // the online fight's parts
    screens::buildPauseScreen(g);
    screens::buildComboList(g);
    buildTrainingScreens(g);
    screens::buildIntro(g);
    screens::buildTitleScreen(g);
    more.build(GameSceneExtensions::Place::Last, g);  // the replay list
    // Without the replays' screen (a game built without them) its entry goes.
    if (!g.gc->replaysScreen)
        if (GameObject* b = g.gc->mainMenuScreen->findDescendant("ReplaysButton")) b->setActive(false);
    if (auto* any = g.gc->startScreen->getComponent<AnyInput>()) any->blocker = g.gc->introVideoComponent;
    screens::buildMenuInput(g);
    buildUnavailableNotice(g);

    scene.createObject("GameManager")->addComponent<GameManager>();
    // Every sound effect of the screens and the fight's banners (the
    // announcer's calls count as effects) follows the effects volume; the
    // fighters join the list as each round makes them.
    for (GameObject* root : scene.roots()) fs.camera->addEffectSources(root);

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
    registerFightTemplates(scene, e.config().contentDir);
    registerStageTemplates(scene);
    scene.registerScene(kStartupSceneIndex, [](Scene& s) { buildStartupScene(s); });
    // The content is read again at each load: a reload is also how a
    // changed file comes into the game.
    scene.registerScene(kGameSceneIndex, [](Scene& s) { buildGameScene(s, loadGameSceneConfig(s.engine())); });
}

}  // namespace vk
