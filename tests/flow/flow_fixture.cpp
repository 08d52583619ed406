/*
 * Drives the real game the way a player would, by pointer, key and pad, and steps the engine's
 * frames in between so that screens can follow. The constructor prepares the store and loads the
 * scene; the menu helpers build on click, and the fight helpers on knockOut. They share gc, which
 * findController must refresh after a scene reload. A failed ASSERT leaves only the helper it
 * stands in, so the calling test runs on.
 */
#include "flow_fixture.h"

#include <algorithm>

#include "fighter/fighter_controller.h"
#include "match/detect_impact.h"
#include "platform/physics.h"
#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "engine/sqlite_prefs.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/game_parts.h"

namespace vk::test {

EngineConfig flowConfig(uint64_t seed, const std::string& contentDir) {
    EngineConfig c;
    c.seed = seed;
    c.contentDir = contentDir.empty() ? std::string(VK_SOURCE_DIR) + "/data" : contentDir;
    c.logToStderr = false;
    return c;
}

GameRun::GameRun(const std::string& storePath, bool brainsOff, const std::string& contentDir)
    : engine(flowConfig(1, contentDir)) {
    // The store is exchanged before the GameMode write below, so that the write lands in the store
    // the run uses; both come before the scene loads.
    if (!storePath.empty()) engine.setPreferenceStore(SqlitePreferenceStore::open(storePath, engine.log()));
    if (brainsOff) engine.prefs().setInt("GameMode", 7);
    vk::test::registerWholeGame(engine);
    loadGame();
}

void GameRun::loadGame() {
    engine.scene().loadSceneNow(kGameSceneIndex);
    findController();
}

void GameRun::findController() {
    // Cleared first, so a controller from an earlier scene can't pass the check below when the new
    // scene has none.
    gc = nullptr;
    for (GameObject* r : engine.scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    ASSERT_NE(gc, nullptr);
}

bool GameRun::reachable(const std::string& name) { return reachableByName(engine, name) != nullptr; }

void GameRun::choose(const std::string& name, int index) {
    click(name);
    GameObject* o = engine.scene().findByName(name);
    Dropdown* d = o ? o->getComponent<Dropdown>() : nullptr;
    ASSERT_TRUE(d && d->expanded) << name << " did not open";
    const Vec4 r = engine.ui().optionRect(*d, index);
    // The rectangle holds two corners, not a size: x from 10 to 50 gives a press at 30.
    const Vec2 p{(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
    engine.ui().pointerDown(7, p);
    engine.ui().pointerUp(7, p);
    step(2);
}

void GameRun::click(const std::string& name) {
    std::string why;
    ASSERT_TRUE(clickByName(engine, name, &why)) << why;
    step(2);
}

void GameRun::tapKey(const std::string& key, int frames) {
    engine.input().setKey(key, true);
    step(frames);
    engine.input().setKey(key, false);
    // One more frame runs with the key up, so that a following tap of the same key is a new press.
    step();
}

void GameRun::tapPad(const std::string& button, int frames) {
    engine.input().setPadButton(0, button, true);
    step(frames);
    engine.input().setPadButton(0, button, false);
    step();
}

void GameRun::padAxis(const std::string& axis, float value, int frames) {
    engine.input().setPadAxis(0, axis, value);
    step(frames);
    engine.input().setPadAxis(0, axis, 0.f);
    step();
}

void GameRun::toMainMenu() {
    seconds(4.f);  // the intro plays out by itself
    ASSERT_TRUE(shown(gc->startScreen)) << "no title screen after the intro";
    seconds(0.5f);
    click("StartScreen");
    ASSERT_TRUE(shown(gc->mainMenuScreen));
    ASSERT_FALSE(shown(gc->startScreen));
}

void GameRun::arcadeFight(int difficulty, int p1, bool fight) {
    click("PlayButton");
    click("ArcadeButton");
    click("Difficulty" + std::to_string(difficulty) + "Button");
    click("Fighter" + std::to_string(p1) + "Button");
    click("FightButton");
    ASSERT_TRUE(shown(gc->versusScreen));
    if (fight) {
        // 5.1 s comes to 326 frames of 1/64 s.
        seconds(5.1f);
        ASSERT_TRUE(gc->gameObject()->activeInHierarchy());
        ASSERT_TRUE(gc->player1FighterController);
    }
}

// Any loser other than 2 means fighter 1. Call it while the round runs: with gameOver already set
// no kick is made.
void GameRun::knockOut(int loser) {
    FighterController* victim = (loser == 2 ? gc->player2FighterController : gc->player1FighterController).get();
    FighterController* attacker = (loser == 2 ? gc->player1FighterController : gc->player2FighterController).get();
    ASSERT_TRUE(victim && attacker);
    // Most of the health goes at once; the last of it to kicks that land
    // on the hurt volume and go through the match's hit resolution.
    victim->health = std::min(victim->health, 8.f);
    GameObject* hurt = victim->gameObject()->findDescendant("HurtTorso");
    ASSERT_NE(hurt, nullptr);
    for (int kick = 0; kick < 20 && !gc->gameOver; ++kick) {
        GameObject* foot = attacker->rightFoot.get();
        ASSERT_NE(foot, nullptr);
        foot->setActive(true);
        hurt->getComponent<DetectImpact>()->onTriggerEnter(*foot->getComponent<Collider>());
        // 24 frames are 0.375 s; a shorter wait could let the next kick meet a hurt volume that
        // isn't ready. Twenty kicks bound the loop.
        step(24);  // the hurt volume takes another strike a little later
    }
    ASSERT_TRUE(gc->gameOver) << "the kicks did not knock fighter " << loser << " out";
    ASSERT_LE(victim->health, 0.f);
}

void GameRun::winFight() {
    for (int guard = 0; guard < 12; ++guard) {
        if (!gc->gameOver) knockOut(2);
        // A pending startGameAfterDelay means another round follows; without one the fight is
        // over. The 205 frames waited below let that call come due before the next knockout.
        if (!gc->isInvoking("startGameAfterDelay")) break;
        seconds(3.2f);
    }
    seconds(1.f);  // the result screen arms its buttons
}

// Same loop as winFight with fighter 1 as the loser.
void GameRun::loseFight() {
    for (int guard = 0; guard < 12; ++guard) {
        if (!gc->gameOver) knockOut(1);
        if (!gc->isInvoking("startGameAfterDelay")) break;
        seconds(3.2f);
    }
    seconds(1.f);
}

}  // namespace vk::test
