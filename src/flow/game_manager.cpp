#include "flow/game_manager.h"

#include "common/saved_keys.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rating_prompt.h"
#include "platform/scene.h"

namespace vk {

namespace {
// The game scene is loaded again on every restart and quit to menu; the
// count is of application starts, so one engine (one run) counts once.
struct StartCounted {
    bool done = false;
};
}  // namespace

const OpTable& GameManager::opTable() {
    static const OpTable t = OpTable().add("Init", &GameManager::Init);
    return t;
}

void GameManager::Init() {
    Engine& e = engine();
    auto& counted = e.shared<StartCounted>();
    if (counted.done) return;
    counted.done = true;
    const int n = e.prefs().getInt(keys::gameOpenCounter, defaults::gameOpenCounter) + 1;
    e.prefs().setInt(keys::gameOpenCounter, n);
    e.ratingPrompt().appStarted(n);
}

}  // namespace vk
