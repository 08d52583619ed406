#include "platform/engine.h"

#include <algorithm>
#include <atomic>

#include "engine/curl_http.h"
#include "engine/headless_device.h"
#include "engine/local_rating_prompt.h"
#include "engine/logged_adverts.h"
#include "engine/scheduler.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/device.h"
#include "platform/effects.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/net.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

Engine::Engine(EngineConfig config, std::unique_ptr<PreferenceStore> prefs, std::unique_ptr<Device> device)
    : config_(std::move(config)), random_(config_.seed), prefs_(std::move(prefs)), device_(std::move(device)) {
    log_.setEcho(config_.logToStderr);
    if (!prefs_) prefs_ = std::make_unique<MemoryPreferenceStore>();
    if (!device_) {
        // No data folder: a test or a tool, which must never start a browser.
        auto d = std::make_unique<HeadlessDevice>(log_, std::string());
        d->launchBrowser = false;
        device_ = std::move(d);
    }
    scheduler_ = std::make_unique<Scheduler>(*this);
    physics_ = std::make_unique<PhysicsWorld>(*this);
    animation_ = std::make_unique<AnimationSystem>(*this);
    input_ = std::make_unique<Input>(*this);
    audio_ = std::make_unique<Audio>(*this);
    rendering_ = std::make_unique<Rendering>(*this);
    ui_ = std::make_unique<Ui>(*this);
    effects_ = std::make_unique<Effects>(*this);
    http_ = makeCurlHttp(log_);
    adverts_ = std::make_unique<LoggedAdverts>(log_);
    rating_ = std::make_unique<LocalRatingPrompt>(*this, std::string());
    scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // Live objects go first, while the scene is still reachable through
    // scene(): onDestroy callbacks may look things up or ask for more
    // destruction. Then the scene itself (the templates).
    if (scene_) scene_->clear();
    scene_.reset();
    // Then the game-wide shared objects, while the facilities they may hold
    // on to (a socket of the network facility, say) still exist.
    shared_.clear();
}

size_t Engine::nextSharedSlot() {
    // Slots are handed out during static initialisation of the first call
    // of each type; an atomic keeps that safe from any thread.
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::setPreferenceStore(std::unique_ptr<PreferenceStore> prefs) {
    if (prefs) prefs_ = std::move(prefs);
}

std::unique_ptr<PreferenceStore> Engine::exchangePreferenceStore(std::unique_ptr<PreferenceStore> prefs) {
    if (!prefs) return nullptr;
    std::swap(prefs_, prefs);
    return prefs;
}

Network& Engine::network() {
    if (!network_) network_ = std::make_unique<Network>(*this);
    return *network_;
}

void Engine::setDevice(std::unique_ptr<Device> device) {
    if (device) device_ = std::move(device);
}

void Engine::setRatingPrompt(std::unique_ptr<RatingPrompt> prompt) {
    if (prompt) rating_ = std::move(prompt);
}

namespace {
// One callback over every started, active and enabled behaviour. An index
// loop over the live vector: callbacks may add behaviours (they wait for
// their start) and teardown only nulls entries until the end of the frame.
template <class F>
inline void eachRunning(const std::vector<Behaviour*>& bs, F&& f) {
    for (size_t i = 0; i < bs.size(); ++i) {
        Behaviour* b = bs[i];
        if (b && b->started() && b->isActiveAndEnabled()) f(*b);
    }
}
}  // namespace

void Engine::frame(float realSeconds) {
    // NaN and negative durations (a clock that went backwards) count as 0.
    float real = realSeconds > 0.f ? std::min(realSeconds, Time::kMaxFrame) : 0.f;
    time_.unscaledDeltaTime_ = real;
    // A requested single step stands in for the real frame and the playback rate.
    float rate = time_.playbackRate_;
    float played = real;
    if (time_.pendingStep_ > 0.f) {
        played = time_.pendingStep_;
        rate = 1.f;
        time_.pendingStep_ = 0.f;
    }
    time_.deltaTime_ = played * time_.timeScale_ * rate;
    time_.unscaledTime_ += real;
    time_.time_ += time_.deltaTime_;
    ++time_.frameCount_;
    phase_ = FramePhase::BeforeDelayedCalls;
    input_->beginFrame();
    if (network_) {
        network_->pump();
        stageDone(FrameStage::Network);
    }

    Scene& scene = *scene_;
    // 1. Start of new behaviours.
    scene.runStarts();
    stageDone(FrameStage::Starts);

    // 2. Physics steps. The bound keeps a slow machine from spiralling: at
    // most as many steps as the longest frame holds (at a time scale above 1
    // the rest of a long frame is dropped).
    time_.fixedAccumulator_ += time_.deltaTime_;
    const float fixed = time_.fixedDeltaTime_;
    const int maxSteps = static_cast<int>(Time::kMaxFrame / fixed + 0.5f) + 1;
    int steps = 0;
    while (time_.fixedAccumulator_ + 1e-7 >= fixed && steps < maxSteps) {
        time_.inFixedStep_ = true;
        eachRunning(scene.behaviours(), [](Behaviour& b) { b.fixedUpdate(); });
        stageDone(FrameStage::FixedUpdate);
        physics_->step(fixed);
        time_.inFixedStep_ = false;
        stageDone(FrameStage::PhysicsStep);
        time_.fixedAccumulator_ -= fixed;
        ++steps;
    }
    if (steps == maxSteps) time_.fixedAccumulator_ = 0.0;

    // 3. Frame steps.
    eachRunning(scene.behaviours(), [](Behaviour& b) { b.update(); });
    stageDone(FrameStage::Update);

    // 4. Due delayed calls, then the web replies that came in (they complete
    // what tasks await), then background tasks. Delayed calls stop while
    // time does: not even one asked for with no delay runs during a pause.
    phase_ = FramePhase::DelayedCalls;
    if (time_.timeScale_ > 0.f && rate > 0.f) scheduler_->runDue(time_.time_);
    phase_ = FramePhase::AfterDelayedCalls;
    stageDone(FrameStage::DelayedCalls);
    http_->deliver();
    stageDone(FrameStage::WebReplies);
    scheduler_->resumeTasks();
    stageDone(FrameStage::Tasks);

    // 5. Animation, with its events.
    animation_->update(time_.deltaTime_);
    effects_->update(time_.deltaTime_);
    stageDone(FrameStage::Animation);

    // 6. Late steps.
    eachRunning(scene.behaviours(), [](Behaviour& b) { b.lateUpdate(); });
    stageDone(FrameStage::LateUpdate);

    // 7. End-of-frame destruction and scene loads.
    scene.endOfFrame();
    stageDone(FrameStage::EndOfFrame);

    // 8. Audio follows what the frame did to its sources, in every kind of
    // run (headless too: an output may be plugged in without a window);
    // then rendering.
    audio_->update();
    stageDone(FrameStage::Audio);
    rendering_->present();
    stageDone(FrameStage::Render);
    phase_ = FramePhase::BetweenFrames;
}

void Engine::runFrames(int frames, float frameSeconds) {
    for (int i = 0; i < frames; ++i) frame(frameSeconds);
}

void Engine::runFor(float seconds, float frameSeconds) {
    if (!(frameSeconds > 0.f) || !(seconds > 0.f)) return;
    int n = static_cast<int>(seconds / frameSeconds + 0.5f);
    runFrames(n, frameSeconds);
}

}  // namespace vk
