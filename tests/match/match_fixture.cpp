/*
 * Builds the fight scene once per test and leaves the controller waiting, so a test can still
 * change preferences and controller fields before the round is built. Starting the round then
 * activates the controller and steps it. Hits bypass physics: a touch is handed straight to the
 * hurt volume's handler, and the following frame resolves it.
 */
#include "match_fixture.h"

#include "fighter/fighter_template.h"
#include "match/detect_impact.h"
#include "match/fight_templates.h"
#include "match/stage_template.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace vk::test {

EngineConfig testConfig() {
    EngineConfig c;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

std::vector<std::string> registerContent(Engine& engine) {
    registerStageTemplates(engine.scene());
    registerFightTemplates(engine.scene(), engine.config().contentDir);
    return loadRoster(engine.config().contentDir, engine.log());
}

MatchTest::MatchTest() : engine(testConfig()), wide(engine.shared<GameWideState>()) {
    names = registerContent(engine);
    EXPECT_GE(names.size(), 14u) << "the fighter roster did not load";
    fs = buildFightScene(engine.scene(), {names, loadStageList(engine)});
    gc = fs.controller;
    engine.prefs().setInt("GameMode", 7);
}

// The second index picks both the opponent and the stage, so (3, 5) gives fighter 5 on stage 5.
void MatchTest::startRound(int p1, int p2) {
    gc->selectedPlayer = p1;
    gc->currentStage = p2;
    gc->selectedStage = p2;
    gc->gameObject()->setActive(true);
    step();  // the controller starts and builds the round
    step();  // the fighters start
}

// A failed assertion here leaves this helper alone; the calling test runs on.
void MatchTest::contact(GameObject* entering, FighterController& victim, const char* hurtName) {
    GameObject* h = part(victim, hurtName);
    ASSERT_TRUE(h && entering);
    h->getComponent<DetectImpact>()->onTriggerEnter(*entering->getComponent<Collider>());
}

void MatchTest::strike(FighterController& attacker, FighterController& victim, bool kick) {
    GameObject* limb = (kick ? attacker.rightFoot : attacker.rightHand).get();
    limb->setActive(true);
    contact(limb, victim);
    step();
}

// A hidden text reads as empty, so a stale call-out does not count.
std::string MatchTest::callOut(int side) const {
    Text* t = (side == 1 ? gc->player1CounterText : gc->player2CounterText).get();
    return t && t->gameObject()->activeSelf() ? t->text : std::string();
}

}  // namespace vk::test
