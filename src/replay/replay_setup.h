#pragma once
// The settings that shape a fight, as a replay's header names them, both
// ways: written from the flow's state when a recording starts, and put back
// on a fresh game scene when it plays. Anything the fight reads that the
// inputs and the seed do not give belongs here: the play style, fighters,
// stage, difficulty, ladder place, the stored values the fight reads
// ("GameMode", "TotalRounds", "Speed", "ComboWindow", the fighters' ball
// counts; a key the store did not hold stays out and plays back as the
// default, so a replay from before the combo window waits 0.5 s), the
// game-wide speed, what survival carries from level to level, and an
// online opponent's record. Settings that change nothing in the fight
// ("Vibration", volumes) are left out.
#include <cstdint>
#include <string>

#include "match/fight_observer.h"
#include "replay/replay_file.h"

namespace vk {

class Engine;
class GameController;
class PreferenceStore;

class ReplaySetup {
public:
    static void describe(Engine& engine, GameController& gc, ReplayHeader& h);
    // Seeds a fresh store with the stored values the fight reads.
    static void seedStore(const ReplayHeader& h, PreferenceStore& store);
    // The flow's state as it was when the fight began (the controller of a
    // freshly loaded game scene); false, with the reason, when the header
    // names fighters or a stage this game does not have.
    static bool apply(const ReplayHeader& h, Engine& engine, GameController& gc, std::string& why);

    static void describeOutcome(const FightOutcome& o, size_t frames, double seconds, ReplayHeader& h);
    static FightOutcome recordedOutcome(const ReplayHeader& h);
    // "Arden Vale vs Bryn Halloway" and the like, for lists and messages.
    static std::string fighters(const ReplayHeader& h);
    static std::string winnerName(const ReplayHeader& h);
    static std::string playStyleName(int style);

    // The content digest of this engine's content folder (worked out once).
    static const std::string& contentHash(Engine& engine);
};

}  // namespace vk
