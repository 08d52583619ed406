// The dummy's tape: frames found by game time, at most ten seconds.
#include <gtest/gtest.h>

#include "flow/training/training_tape.h"

namespace vk {
namespace {

// Every channel gets the same number, so checking v[0] is enough to tell which frame was found.
TrainingTape::Values valuesOf(float v) {
    TrainingTape::Values out{};
    out.fill(v);
    return out;
}

TEST(TrainingTape, FindsTheFrameThatCoversATime) {
    TrainingTape tape;
    // Frames of uneven length, and frames of a held game that last nothing.
    ASSERT_TRUE(tape.record(0.25f, valuesOf(1.f)));
    // These frames are accepted, since record returns true, but add neither length nor an entry.
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(tape.record(0.f, valuesOf(9.f)));
    ASSERT_TRUE(tape.record(0.5f, valuesOf(2.f)));
    ASSERT_TRUE(tape.record(0.125f, valuesOf(3.f)));
    EXPECT_DOUBLE_EQ(tape.duration(), 0.875);
    EXPECT_EQ(tape.frames(), 3u) << "a held game's frames are not kept";
    struct Case {
        double t;
        bool found;
        float value;
    };
    // A frame covers its start but not its end: 1 holds on [0, 0.25), 2 on [0.25, 0.75) and 3 on
    // [0.75, 0.875). The tape's exact end therefore finds nothing.
    const Case cases[] = {{-0.01, false, 0.f}, {0.0, true, 1.f},  {0.2499, true, 1.f}, {0.25, true, 2.f},
                          {0.7499, true, 2.f}, {0.75, true, 3.f}, {0.875, false, 0.f}, {5.0, false, 0.f}};
    for (const Case& c : cases) {
        TrainingTape::Values v{};
        ASSERT_EQ(tape.at(c.t, v), c.found) << "t " << c.t;
        if (c.found) {
            EXPECT_EQ(v[0], c.value) << "t " << c.t;
        }
    }
}

TEST(TrainingTape, HoldsTenSecondsAtMost) {
    TrainingTape tape;
    int kept = 0;
    while (tape.record(1.f / 60.f, valuesOf(1.f))) ++kept;
    EXPECT_TRUE(tape.full());
    EXPECT_GE(tape.duration(), TrainingTape::kMaxSeconds);
    // A frame is taken whole while the tape is still short of the limit, so the last one may
    // overshoot by less than its own length.
    EXPECT_LT(tape.duration(), TrainingTape::kMaxSeconds + 1.0 / 60.0);
    // The refused call that ended the loop must not have stored a frame.
    EXPECT_EQ(static_cast<size_t>(kept), tape.frames());
    EXPECT_FALSE(tape.record(1.f / 60.f, valuesOf(1.f)));
    tape.clear();
    EXPECT_TRUE(tape.empty());
    EXPECT_EQ(tape.duration(), 0.0);
}

}  // namespace
}  // namespace vk
