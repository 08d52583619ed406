#pragma once
// The engine context handed to all game code (through any component's
// engine()): time, the scene, the random source, the log, the preference
// store, device services and the facilities. There is no global engine:
// tests make as many fresh ones as they like.
//
// Frame order (Engine::frame), written once here and in docs/architecture.md:
//   0. input: the input tap hears the frame begin (replays); pressed-this-
//      frame flags roll over; built-in menu navigation
//      (when switched on) moves the selection; then the network facility's
//      per-frame processing (Network::pump: completed connects, discovery
//      announcements, message-layer messages), once an engine uses it
//   1. start of new behaviours
//   2. physics steps, as many 0.02 s steps of scaled time as have accrued
//      (none while the time scale or the playback rate is 0); each: fixedUpdate of every
//      behaviour, then simulation and contact callbacks
//   3. frame steps (update)
//   4. due delayed calls, then web replies that came in, then background tasks
//   5. animation update, with its events
//   6. late steps (lateUpdate)
//   7. end-of-frame destruction, then a pending scene load
//   8. audio follows its sources' volumes, then rendering (front end only)
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/time.h"

namespace vk {

class Scene;
class Scheduler;
class PhysicsWorld;
class AnimationSystem;
class Input;
class Audio;
class Rendering;
class Ui;
class Effects;
class Http;
class Network;
class Adverts;
class RatingPrompt;

// The stages of Engine::frame, in order; an observer hears the end of each.
enum class FrameStage {
    Network,       // 0, only once the network facility is in use
    Starts,        // 1
    FixedUpdate,   // 2, each physics step: after the behaviours' fixedUpdate
    PhysicsStep,   // 2, each physics step: after the simulation and its contacts
    Update,        // 3
    DelayedCalls,  // 4
    WebReplies,    // 4
    Tasks,         // 4
    Animation,     // 5
    LateUpdate,    // 6
    EndOfFrame,    // 7
    Audio,         // 8: sources' volumes pushed to the output
    Render,        // 8
};

// Where the frame loop stands. A replay notes at which point an operation
// came (a pause from a key during the frame steps, a click between two
// frames), since a time scale set before a frame's delayed calls stops them
// in that frame already.
enum class FramePhase {
    BetweenFrames,
    BeforeDelayedCalls,  // steps 0 to 3
    DelayedCalls,        // step 4, while the due calls run
    AfterDelayedCalls,   // the rest of step 4 to step 8
};

struct EngineConfig {
    uint64_t seed = 1;
    std::string contentDir = "data";  // where content data files live
    bool logToStderr = true;
    std::string dataDir{};  // the player's data folder (own bindings); empty: none, nothing written
};

class Engine {
public:
    // Null store or device: an in-memory store and a headless device.
    explicit Engine(EngineConfig config = {}, std::unique_ptr<PreferenceStore> prefs = nullptr,
                    std::unique_ptr<Device> device = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const { return config_; }
    // Start-up only, before the first frame: the real store and device need
    // the engine's log, so they come after it.
    void setPreferenceStore(std::unique_ptr<PreferenceStore> prefs);
    // Puts `prefs` in place and hands the store it replaces back (the attract
    // demo plays on a store of its own and gives the player's back after).
    std::unique_ptr<PreferenceStore> exchangePreferenceStore(std::unique_ptr<PreferenceStore> prefs);
    void setDevice(std::unique_ptr<Device> device);
    // The advertising service (adverts that are only logged) and the rating
    // prompt (the default cannot keep feedback; start-up gives it the data
    // folder's).
    void setRatingPrompt(std::unique_ptr<RatingPrompt> prompt);
    Adverts& adverts() { return *adverts_; }
    RatingPrompt& ratingPrompt() { return *rating_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Log& log() { return log_; }
    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return *scheduler_; }
    PreferenceStore& prefs() { return *prefs_; }
    Device& device() { return *device_; }
    PhysicsWorld& physics() { return *physics_; }
    AnimationSystem& animation() { return *animation_; }
    Input& input() { return *input_; }
    Audio& audio() { return *audio_; }
    Rendering& rendering() { return *rendering_; }
    Ui& ui() { return *ui_; }
    Effects& effects() { return *effects_; }
    Http& http() { return *http_; }
    // The network facility, made on first use (with it, the sockets' worker
    // thread): engines that never touch the network start no thread.
    Network& network();
    bool hasNetwork() const { return network_ != nullptr; }

    // One frame of `realSeconds` of real time (capped at Time::kMaxFrame).
    void frame(float realSeconds);
    FramePhase framePhase() const { return phase_; }
    // Runs `frames` frames of a fixed duration: the deterministic clock.
    void runFrames(int frames, float frameSeconds = 1.f / 60.f);
    // Runs frames of a fixed duration until `seconds` of real time passed.
    void runFor(float seconds, float frameSeconds = 1.f / 60.f);

    // Hears the end of every stage of a frame (profiling, tools, tests of the
    // frame order). One observer; an empty function removes it.
    void setFrameObserver(std::function<void(FrameStage)> observer) { observer_ = std::move(observer); }

    // Game-wide shared objects that outlive scene reloads (the match-wide
    // values, say), made on first use. One per type per engine. Fighters
    // read them every frame: each type gets a slot number once per program,
    // and a read is an index into this engine's slots.
    template <class T>
    T& shared() {
        static const size_t slot = nextSharedSlot();
        if (slot >= shared_.size()) shared_.resize(slot + 1);
        if (!shared_[slot]) shared_[slot] = std::make_shared<T>();
        return *static_cast<T*>(shared_[slot].get());
    }

private:
    EngineConfig config_;
    Log log_;
    Time time_;
    Random random_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Audio> audio_;
    std::unique_ptr<Rendering> rendering_;
    std::unique_ptr<Ui> ui_;
    std::unique_ptr<Effects> effects_;
    std::unique_ptr<Http> http_;  // results are shared states: tasks awaiting them may outlive it
    std::unique_ptr<Adverts> adverts_;
    std::unique_ptr<RatingPrompt> rating_;
    static size_t nextSharedSlot();
    std::vector<std::shared_ptr<void>> shared_;  // by slot
    std::function<void(FrameStage)> observer_;
    FramePhase phase_ = FramePhase::BetweenFrames;
    // After the scene: behaviours close their sockets before the facility goes.
    std::unique_ptr<Network> network_;
    void stageDone(FrameStage s) {
        if (observer_) observer_(s);
    }
    std::unique_ptr<Scene> scene_;  // last: torn down first, while the facilities still exist
};

}  // namespace vk
