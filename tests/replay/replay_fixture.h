#pragma once
// A game with replays on: a fresh engine (in-memory store, no data folder:
// the recorder keeps its last replay in memory), the game scene loaded,
// and short ways to start fights through the flow and play them back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "match/game_controller.h"
#include "platform/engine.h"
#include "replay/replay_file.h"
#include "replay/replay_verify.h"

namespace vk::test {

inline constexpr float kDt = 1.f / 60.f;

EngineConfig replayConfig(uint64_t seed = 5);
std::string contentDir();

class ReplayRun {
public:
    explicit ReplayRun(uint64_t seed = 5, int gameMode = 7);
    Engine& e() { return *engine; }
    void step(int frames = 1) { engine->runFrames(frames, kDt); }
    // Holds a key for `frames` frames, then lets go.
    void hold(const std::string& key, int frames);
    // A two-player fight started as the menus do (versus screen, 5 s).
    void twoPlayers(int p1, int p2);
    // Straight into an arcade fight (the --fight path: between frames).
    void arcade(int p1, int p2, int difficulty);
    // Frames until the recorder has handed over its replay (bounded).
    bool untilRecorded(int maxFrames);
    const ReplayFile& last();

    std::unique_ptr<Engine> engine;
    GameController* gc = nullptr;
};

// Writes the replay to a file and verifies it as --verify does.
VerifyResult verifyFile(const ReplayFile& r, const std::string& name);

}  // namespace vk::test
