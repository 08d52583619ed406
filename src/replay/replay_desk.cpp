/*
 * Builds the replay recorder and library on first request and hooks them into the engine, so
 * finished fights get saved.
 */
#include "replay/replay_desk.h"

#include "flow/game_scene.h"
#include "match/fight_observer.h"
#include "platform/engine.h"
#include "replay/replay_library.h"
#include "replay/replay_recorder.h"
#include "replay/replay_screen.h"

namespace vk {

ReplayDesk::ReplayDesk() = default;
ReplayDesk::~ReplayDesk() {
    recorder_.reset();
    library_.reset();
}

ReplayDesk& ReplayDesk::of(Engine& engine) {
    ReplayDesk& d = engine.shared<ReplayDesk>();
    // A set recorder_ marks the desk as built, so later calls don't register the observer and menu
    // screen again.
    if (d.recorder_) return d;
    const std::string dir = engine.config().dataDir;
    // Without the empty check, no data folder would give "/replays", at the filesystem root.
    d.library_ = std::make_unique<ReplayLibrary>(dir.empty() ? std::string() : dir + "/replays", engine.log());
    d.recorder_ = std::make_unique<ReplayRecorder>(engine);
    ReplayLibrary* lib = d.library_.get();
    d.recorder_->onFinished = [lib](const ReplayFile& f) { lib->save(f); };
    engine.shared<FightObservers>().add(d.recorder_.get());
    // The main menu's "Replays" list, in every load of the game scene.
    engine.shared<GameSceneExtensions>().add(GameSceneExtensions::Place::Last, &buildReplaysScreen);
    return d;
}

}  // namespace vk
