#pragma once
// The last inputs of one fighter, newest first, each with the frames it was
// held: what an input display shows. An input is a direction, in number-pad
// notation seen from the fighter (6 toward the opponent, 4 away, 8 up, 2
// down, 5 neutral), and the buttons held with it. A new entry starts
// whenever either changes. Frames are sixtieths of a second of game time.
#include <deque>
#include <string>

namespace vk {

class FighterController;

struct InputEntry {
    int direction = 5;
    unsigned buttons = 0;  // InputHistory::Button bits
    double seconds = 0.0;
    int frames() const;
};

class InputHistory {
public:
    static constexpr size_t kEntries = 20;
    enum Button : unsigned {
        HighPunch = 1u << 0,
        LowPunch = 1u << 1,
        HighKick = 1u << 2,
        LowKick = 1u << 3,
        Power = 1u << 4,
        Block = 1u << 5,
        Taunt = 1u << 6,
        SuperCharge = 1u << 7,
    };

    // One frame of input (`dt` game seconds).
    void observe(int direction, unsigned buttons, float dt);
    // What the fighter is pressing now: for a human what its input stage
    // reads of its named axes (FighterController::axisValue, axisPressed),
    // for the computer its decision flags (read after the frame's steps).
    static void read(FighterController& f, int& direction, unsigned& buttons);
    void clear();

    const std::deque<InputEntry>& entries() const { return entries_; }
    // Grows whenever the entries or the newest one's frame count change.
    int version() const { return version_; }
    // "↗ HP+LK" and the like.
    static std::string describe(const InputEntry& e);

private:
    std::deque<InputEntry> entries_;
    int version_ = 0;
};

}  // namespace vk
