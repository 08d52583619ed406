#pragma once
// The game-wide values of GameController that other behaviours read
// (fighters, power balls, the camera, the settings screen). They belong to
// the whole program, not to one scene: they live as a shared object of the
// engine (engine.shared<GameWideState>()), so a scene reload keeps them and
// a test gets fresh ones with a fresh engine. They sit here, outside
// src/match, because the fighters read them and the fighter code must not
// depend on the match.

namespace vk {

struct GameWideState {
    float GameSpeed = 1.3f;  // fighters' animation playback speed; rage adds 0.2
    bool beamStruggle = false;
    float beamStruggleCounter = 0.f;  // seconds the current beam struggle has run
    float DistanceBetweenPlayers = 0.f;  // refreshed every physics step by the match
    int gameMODE = 0;
    bool vibrateMode = true;  // landed hits and presses vibrate the device
};

}  // namespace vk
