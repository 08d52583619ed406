#include "online/online_play.h"

#include "flow/game_scene.h"
#include "online/online_screens.h"
#include "platform/engine.h"

namespace vk {

namespace {
struct OnlinePlayJoined {
    bool joined = false;
};
}  // namespace

void addOnlinePlay(Engine& engine) {
    bool& joined = engine.shared<OnlinePlayJoined>().joined;
    if (joined) return;
    joined = true;
    using Place = GameSceneExtensions::Place;
    GameSceneExtensions& x = engine.shared<GameSceneExtensions>();
    x.add(Place::First, &screens::buildAliasBox);
    x.add(Place::AfterSelections, &screens::buildOnlineScreen);
    x.add(Place::AfterResults, &screens::buildOnlineFightParts);
}

}  // namespace vk
