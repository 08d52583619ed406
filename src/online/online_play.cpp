#include "online/online_play.h"

#include "common/play_styles.h"
#include "flow/game_scene.h"
#include "match/fight_observer.h"
#include "match/game_controller.h"
#include "online/online_screens.h"
#include "platform/engine.h"

namespace vk {

namespace {

// The end of an online fight goes to the online half: the result screen,
// both fighters' progression and the uploads. A two-player or survival
// fight with a stale opponent left set is not an online fight.
struct OnlineResultTaker final : FightObserver {
    bool joined = false;
    void fightDecided(GameController& gc, const FightOutcome& outcome) override {
        if (!gc.opdCurrentPlayer || !gc.singlePlayerGame || gc.gamePlayStyle == play_style::kSurvival) return;
        gc.onlineResultUpdate(outcome.winner == 1);
    }
};

}  // namespace

void addOnlinePlay(Engine& engine) {
    OnlineResultTaker& taker = engine.shared<OnlineResultTaker>();
    if (taker.joined) return;
    taker.joined = true;
    engine.shared<FightObservers>().add(&taker);
    using Place = GameSceneExtensions::Place;
    GameSceneExtensions& x = engine.shared<GameSceneExtensions>();
    x.add(Place::First, &screens::buildAliasBox);
    x.add(Place::AfterSelections, &screens::buildOnlineScreen);
    x.add(Place::AfterResults, &screens::buildOnlineFightParts);
}

}  // namespace vk
