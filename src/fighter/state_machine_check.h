#pragma once
// What a fighter's state machine must hold for the fighter to act at all:
// every animator parameter the fighter and the match set or read, with its
// kind, and the states the control loop tests on its two layers ("Idle",
// "BeamConst" and "MainPower" on the base layer, "Init" and "Crouch" on the
// second). A fighter built on a machine without them would stand frozen, so
// the fighter loader refuses it instead.
#include <string>

namespace vk {

class Log;
struct AnimatorController;

// True when `c` holds all of it. Otherwise one log line per kind of fault
// (missing parameters, parameters of the wrong kind, missing layers, the
// missing states of a layer), each naming `file`.
bool checkFighterStateMachine(const AnimatorController& c, const std::string& file, Log& log);

}  // namespace vk
