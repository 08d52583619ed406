/*
 * Sets up a game that records its fights, starts fights in it and plays the recordings back. A
 * ReplayRun loads the game scene and keeps the controller found there; twoPlayers or arcade starts
 * a fight, step and hold feed it frames and keys, and last reads the finished replay from the
 * engine's recorder. verifyFile sends a replay through a real file, so encoding is covered too.
 */
#include "replay_fixture.h"

#include <unistd.h>

#include <fstream>

#include "flow/game_scene.h"
#include "flow/quick_start.h"
#include "match/match_helpers.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"
#include "replay/replay_recorder.h"
#include "support/game_parts.h"

namespace vk::test {

std::string contentDir() { return std::string(VK_SOURCE_DIR) + "/data"; }

EngineConfig replayConfig(uint64_t seed) {
    EngineConfig c;
    c.seed = seed;
    c.contentDir = contentDir();
    c.logToStderr = false;
    return c;
}

ReplayRun::ReplayRun(uint64_t seed, int gameMode) : engine(std::make_unique<Engine>(replayConfig(seed))) {
    engine->prefs().setInt("GameMode", gameMode);
    engine->prefs().setInt("TotalRounds", 1);
    ReplayDesk::of(*engine);
    vk::test::registerWholeGame(*engine);
    engine->scene().loadSceneNow(kGameSceneIndex);
    for (GameObject* r : engine->scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    step(3);
}

// Runs frames + 1 frames: the extra one lets the game see the key up, so hold("j", 3) takes four.
void ReplayRun::hold(const std::string& key, int frames) {
    engine->input().setKey(key, true);
    step(frames);
    engine->input().setKey(key, false);
    step();
}

void ReplayRun::twoPlayers(int p1, int p2) {
    gc->skipIntroVideo();
    show(gc->startScreen, false);
    gc->gamePlaySelection(2);
    gc->player1Selected(p1);
    gc->player2Selected(p2);
    gc->startGame2Player();
    step(5 * 60 + 2);
}

void ReplayRun::arcade(int p1, int p2, int difficulty) {
    startQuickFight(*gc, p1, p2, difficulty);
    step(2);
}

// With no recording running it steps no frames and answers for the replay already there.
bool ReplayRun::untilRecorded(int maxFrames) {
    ReplayRecorder& r = ReplayDesk::of(*engine).recorder();
    for (int i = 0; i < maxFrames && r.recording(); ++i) step();
    return !r.recording() && r.last().has_value();
}

const ReplayFile& ReplayRun::last() { return *ReplayDesk::of(*engine).recorder().last(); }

VerifyResult verifyFile(const ReplayFile& r, const std::string& name) {
    // The process id keeps test processes running side by side apart.
    const std::string path = ::testing::TempDir() + "/" + name + "_" + std::to_string(::getpid()) + ".vkr";
    const std::vector<uint8_t> b = encodeReplay(r);
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // verifyReplay opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return verifyReplay(path, contentDir());
}

}  // namespace vk::test
