#pragma once
// A recording of the dummy's controls: for every frame, how long it lasted
// (game seconds) and the value of each named input that fighter 2 reads
// ("Horizontal2", "HighPunch2", ...). Playing it back writes the same values
// into those axes frame by frame, so the dummy goes through the input stage
// and the key buffer exactly as it did while the player drove it.
//
// In memory only, at most kMaxSeconds of game time. A frame is found by game
// time rather than by count: played back at the same frame pacing it is
// frame for frame; at another speed it keeps to the recorded timing.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/fighter_axes.h"

namespace vk {

class TrainingTape {
public:
    static constexpr int kAxes = static_cast<int>(kFighterAxes.size());
    static constexpr double kMaxSeconds = 10.0;
    using Values = std::array<float, kAxes>;

    // The inputs' base names, in the order of Values (the fighters' own
    // list); a fighter reads each with its playerNumber after it.
    static const std::array<std::string_view, kAxes>& axisNames() { return kFighterAxes; }
    // Whether input k is a button (pressed when above 0) rather than a direction.
    static bool isButton(int k) { return k >= static_cast<int>(kFighterDirections); }

    void clear();
    // Adds one frame; false (and nothing kept) once the tape is full. A frame
    // of no duration (a held game) is not kept.
    bool record(float dt, const Values& values);
    bool full() const { return length_ >= kMaxSeconds; }
    bool empty() const { return frames_.empty(); }
    size_t frames() const { return frames_.size(); }
    double duration() const { return length_; }
    // The values of the frame that covers `t` seconds into the tape; false
    // before its start and from its end on.
    bool at(double t, Values& out) const;

private:
    struct Frame {
        double start;
        float dt;
        Values values;
    };
    std::vector<Frame> frames_;
    double length_ = 0.0;
};

}  // namespace vk
