#include "flow/attract_mode.h"

#include <memory>
#include <vector>

#include "common/play_styles.h"
#include "fighter/fighter_controller.h"
#include "flow/demo_preferences.h"
#include "flow/game_scene.h"
#include "match/game_controller.h"
#include "match/match_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace vk {


const OpTable& AttractMode::opTable() {
    static const OpTable t =
        OpTable().add("startDemo", &AttractMode::startDemo).add("endDemo", &AttractMode::endDemo);
    return t;
}

bool AttractMode::running() const { return engine().shared<AttractState>().running; }

void AttractMode::start() {
    AttractState& st = engine().shared<AttractState>();
    // Back from a demo: straight to the title, without the intro.
    if (st.returning)
        if (GameController* c = gc.get()) c->skipIntroVideo();
}

bool AttractMode::titleShown() const {
    const GameController* c = gc.get();
    if (!c) return false;
    const GameObject* title = c->startScreen.get();
    const GameObject* intro = c->introVideoComponent.get();
    return title && title->activeInHierarchy() && !(intro && intro->activeInHierarchy());
}

void AttractMode::update() {
    Engine& e = engine();
    AttractState& st = e.shared<AttractState>();
    if (st.returning) {
        // Every behaviour of the new scene has started (on the demo's store:
        // a start counts nothing): the player's store comes back as it was.
        st.returning = false;
        if (auto* demo = dynamic_cast<DemoPreferenceStore*>(&e.prefs())) {
            const int writes = demo->writes();
            e.exchangePreferenceStore(demo->release());
            e.log().line("demo over: " + std::to_string(writes) + " store writes of the demo dropped");
        }
    }
    GameController* c = gc.get();
    if (!c) return;
    const float dt = e.time().unscaledDeltaTime();
    if (st.running) {
        // Both fighters on their brains, whatever each round set up.
        for (FighterController* f : {c->player1FighterController.get(), c->player2FighterController.get()})
            if (f) f->isPlayer = false;
        show(c->player1Controls, false);
        show(c->player2Controls, false);
        demoTime_ += dt;
        const bool decided = c->fightDecided();
        decidedFor_ = decided ? decidedFor_ + dt : 0.f;
        if (decidedFor_ >= afterDecided || demoTime_ >= longest) endDemo();
        return;
    }
    if (!titleShown() || e.input().anyKeyDown()) {
        idle_ = 0.f;
        return;
    }
    idle_ += dt;
    if (idle_ >= idleSeconds) startDemo();
}

void AttractMode::startDemo() {
    Engine& e = engine();
    AttractState& st = e.shared<AttractState>();
    GameController* c = gc.get();
    if (!c || st.running || st.returning) return;
    std::vector<int> fighters;
    for (int i = 0; i < static_cast<int>(c->characters.size()); ++i)
        if (c->fighterAvailable(i) && c->fighterUnlocked(i)) fighters.push_back(i);
    if (fighters.empty() || c->allStages.empty()) {
        idle_ = 0.f;
        return;
    }
    st.running = true;
    // The player's store goes under the demo's: a stand-in holds its place
    // for the moment of the swap.
    std::unique_ptr<PreferenceStore> player = e.exchangePreferenceStore(std::make_unique<MemoryPreferenceStore>());
    e.exchangePreferenceStore(std::make_unique<DemoPreferenceStore>(std::move(player)));
    Random& r = e.random();
    const int p1 = fighters[static_cast<size_t>(r.range(0, static_cast<int>(fighters.size())))];
    const int p2 = fighters[static_cast<size_t>(r.range(0, static_cast<int>(fighters.size())))];
    const int stage = r.range(0, static_cast<int>(c->allStages.size()));
    e.log().line("demo: " + c->nameOf(p1) + " against " + c->nameOf(p2) + " on " + c->allStages[static_cast<size_t>(stage)]);

    show(c->startScreen, false);
    show(c->mainMenuScreen, false);
    // Two fighters on one device: no ladder, no records; both are then
    // handed to their brains.
    c->gamePlayStyle = play_style::kTwoPlayers;
    c->singlePlayerGame = false;
    c->currentRound = 1;
    c->totalRounds = 2;
    c->player1Selected(p1);
    c->player2Selected(p2);
    c->forcedStage = stage;
    c->startGameAfterDelay();
    show(banner, true);
    demoTime_ = decidedFor_ = 0.f;
}

void AttractMode::endDemo() {
    Engine& e = engine();
    AttractState& st = e.shared<AttractState>();
    if (!st.running) return;
    st.running = false;
    st.returning = true;
    // A hit's slow motion must not carry into the title.
    e.time().setTimeScale(1.f);
    scene().loadScene(kGameSceneIndex);
}

}  // namespace vk
