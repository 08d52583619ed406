/*
 * Prepares a headless exhibition and plays its menus. setUpExhibition checks that the fight can be
 * had, fills the store, loads the game scene and adds three objects: a DemoPad, a MenuWalk and the
 * ExhibitionDriver it returns. From then on MenuWalk::update does the pressing, at most one step a
 * frame, from the intro to FightButton.
 */
#include "flow/exhibition_walk.h"

#include <algorithm>

#include "flow/game_scene.h"
#include "flow/quick_start.h"
#include "common/saved_keys.h"
#include "flow/ui_clicks.h"
#include "match/demo_pad.h"
#include "match/exhibition_driver.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

void MenuWalk::update() {
    if (done() || stuck_) return;
    // frames_ is never reset, so maxFrames is the budget of the whole walk, waits included. With
    // reactionFrames at 20 a press comes every 21 frames at best, so the seven steps of
    // setUpExhibition need at least 147 of the 3000.
    if (++frames_ > maxFrames) {
        stuck_ = true;
        if (print) print("Menu: \"" + steps[next_] + "\" never came up");
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    Engine& e = engine();
    GameObject* o = reachableByName(e, steps[next_]);
    if (!o) {
        // The last press may not have taken (a screen still arming itself):
        // while its control is still up, press it again.
        if (next_ > 0 && retries_ < 5 && reachableByName(e, steps[next_ - 1])) {
            ++retries_;
            clickByName(e, steps[next_ - 1]);
            wait_ = reactionFrames;
        }
        return;
    }
    // What the player would read on it: a button's label without its markup.
    std::string label = o->name();
    // The label is read before the press, which may take the control's screen away.
    if (auto* b = o->getComponent<Button>()) {
        std::string words = b->label;
        // A fighter's tile has its name on a label of its own.
        if (words.empty())
            if (Text* t = o->getComponentInChildren<Text>()) words = t->text;
        if (!words.empty()) label = plainText(words);
    }
    clickByName(e, steps[next_]);
    if (print) print("Menu: " + label);
    ++next_;
    retries_ = 0;
    wait_ = reactionFrames;
}

ExhibitionDriver* setUpExhibition(Engine& e, const ExhibitionSettings& st, std::function<void(const std::string&)> print,
                                  std::string* why) {
    Scene& scene = e.scene();
    auto refuse = [&](const std::string& reason) -> ExhibitionDriver* {
        if (why)
            *why = reason;
        else
            e.log().line("exhibition: " + reason);
        return nullptr;
    };
    const GameSceneConfig config = loadGameSceneConfig(e);
    registerGameScenes(scene);
    // Asked before the store is written or the scene loaded, so a refusal here leaves both as they
    // were.
    if (std::string problem = fightProblem(scene, config, st.p1, st.p2); !problem.empty()) return refuse(problem);
    PreferenceStore& p = e.prefs();
    // A player who has been everywhere: every fighter may be picked.
    for (int d = 2; d <= 4; ++d) p.setInt(keys::difficultyKey(d), 8);
    p.setInt(keys::TotalRounds, st.rounds);
    scene.loadSceneNow(kGameSceneIndex);
    GameController* gc = findGameController(scene);
    if (!gc) return refuse("the game scene has no GameController");
    openLadderWith(*gc, st.difficulty, st.p2);

    GameObject* pad = scene.createObject("DemoPad");
    auto* demo = pad->addComponent<DemoPad>();
    demo->playerNumber = "";
    demo->seed = e.config().seed;
    GameObject* walkObj = scene.createObject("MenuWalk");
    auto* walk = walkObj->addComponent<MenuWalk>();
    walk->steps = {"IntroVideo", "StartScreen", "PlayButton", "ArcadeButton", "Difficulty" + std::to_string(st.difficulty) + "Button",
                   "Fighter" + std::to_string(st.p1) + "Button", "FightButton"};
    // A copy, because the driver takes the original by move below.
    walk->print = print;
    GameObject* d = scene.createObject("ExhibitionDriver");
    auto* driver = d->addComponent<ExhibitionDriver>();
    driver->controller = gc;
    driver->print = std::move(print);
    // The default of 2 round wins gives 4 * 2 + 3 = 11 rounds; the floor of 5 matters only for
    // settings below 1.
    driver->maxRounds = std::max(5, 4 * st.rounds + 3);
    return driver;
}

}  // namespace vk
