#pragma once
// Frame and physics time. Gameplay reads time only from here, never from the
// wall clock. During physics-step callbacks deltaTime() is the fixed step.
#include <cstdint>

namespace vk {

class Time {
public:
    // Scaled seconds of the current step: the frame duration in frame
    // callbacks, the fixed step (0.02) in physics-step callbacks.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float frameDeltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float timeScale() const { return timeScale_; }
    // Negative and NaN scales stop time; the scale is capped at kMaxTimeScale.
    void setTimeScale(float s) { timeScale_ = s > 0.f ? (s < kMaxTimeScale ? s : kMaxTimeScale) : 0.f; }
    // A second factor on game time for tools that play the game slower or
    // hold it (training, a replay viewer). The game's own time scale (the
    // impact slow motion, the pause) keeps working underneath: a frame lasts
    // real time x timeScale x playbackRate. 0 holds the game like a pause.
    float playbackRate() const { return playbackRate_; }
    void setPlaybackRate(float r) { playbackRate_ = r > 0.f ? (r < kMaxTimeScale ? r : kMaxTimeScale) : 0.f; }
    // The next frame lasts `seconds` (times the time scale) whatever the
    // real frame took and whatever the playback rate: frame by frame
    // stepping of a held game. Only the latest request counts.
    void stepFrame(float seconds) { pendingStep_ = seconds > 0.f ? (seconds < kMaxFrame ? seconds : kMaxFrame) : 0.f; }
    bool stepPending() const { return pendingStep_ > 0.f; }
    // Scaled seconds since the engine started (scene loads do not reset
    // it); what delayed calls and delayed destruction count in.
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    uint64_t frameCount() const { return frameCount_; }

    // The clock at one moment. A replay restores it where its fight began,
    // so that delayed calls and physics steps fall on the same frames as
    // when the fight was recorded. Not for gameplay.
    struct Clock {
        double time = 0.0;
        double fixedAccumulator = 0.0;
        float timeScale = 1.f;
        float deltaTime = 0.f;           // the current frame's scaled duration
        float unscaledDeltaTime = 0.f;
    };
    Clock clock() const { return {time_, fixedAccumulator_, timeScale_, deltaTime_, unscaledDeltaTime_}; }
    void restoreClock(const Clock& c) {
        time_ = c.time;
        fixedAccumulator_ = c.fixedAccumulator;
        setTimeScale(c.timeScale);
        deltaTime_ = c.deltaTime;
        unscaledDeltaTime_ = c.unscaledDeltaTime;
    }

    // Longest real frame taken into account: a long stall (a debugger, a
    // window drag) is not replayed as a burst of physics steps.
    static constexpr float kMaxFrame = 0.1f;
    static constexpr float kMaxTimeScale = 100.f;

private:
    friend class Engine;
    float deltaTime_ = 0.f;
    float unscaledDeltaTime_ = 0.f;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.f;
    float playbackRate_ = 1.f;
    float pendingStep_ = 0.f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace vk
