#pragma once
// The checkpoint of a fight a replay keeps every 60 frames: the handful of
// values a player would name (positions, health, states, round, wins,
// clock) as they are, and a hash of each larger part (animation, balls,
// the rest of the match), so that playback can say which field went wrong
// first ("desync at frame 840: fighter 2 health 57 != 61").
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

class Engine;
class GameController;

class StateSnapshot {
public:
    enum class Kind { Float, Int, States, Hash };
    struct Field {
        const char* name;
        int words;
        Kind kind;
    };
    // The fields in order (a format change when they change).
    static const std::vector<Field>& fields();
    static size_t wordCount();

    // The fight's state now; zeros for what is missing (no fighters yet).
    static std::vector<uint32_t> take(Engine& engine, const GameController* gc);

    // Empty when the two agree; else "fighter 2 health 57 != 61" for the
    // first field that differs (the replayed value first). `gc` names the
    // animation states.
    static std::string firstDifference(const std::vector<uint32_t>& replayed, const std::vector<uint32_t>& recorded,
                                       const GameController* gc);
};

}  // namespace vk
