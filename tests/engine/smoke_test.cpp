/*
 * Runs a default engine for three frames and expects a frame count of exactly 3.
 */
#include <gtest/gtest.h>
#include "platform/engine.h"
TEST(Smoke, Frames) { vk::Engine e; e.runFrames(3); EXPECT_EQ(e.time().frameCount(), 3u); }
