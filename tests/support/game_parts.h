#pragma once
// The game scene as the game builds it: online play and the local link
// join it, as the app has them join every engine it makes.
#include "flow/game_scene.h"
#include "link/link_screens.h"
#include "online/online_play.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::test {

inline void registerWholeGame(Engine& engine) {
    addOnlinePlay(engine);
    addLinkScreens(engine);
    registerGameScenes(engine.scene());
}

}  // namespace vk::test
