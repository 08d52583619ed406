#pragma once
// Watching a replay: the player's fight on its own engine, driven at the
// speed the viewer asks for (paused, 0.25x, 1x, 4x, one frame at a time)
// with a bar of controls over the fight, and seeking (backwards by playing
// again from the start, which takes a fraction of a second headless). The
// window hands it each real frame; it plays as many recorded frames as fit
// and draws the last one.
//
// Keys: Space pause / play, 1 / 2 / 3 the speeds, . one frame (paused),
// Left / Right five seconds back / on, Home the start, Esc leave; the
// training overlays: F4 all of them, V the hit volumes, I the inputs, C the
// combo, D the frame data.
//
// Viewer panels: attachViewerPanels (replay_viewer_panels.cpp) is the one
// place where optional panels (training mode's overlays: hitbox spheres,
// input display, frame data) join the viewer's scene; it runs whenever the
// fight's scene is built, also after each seek.
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"
#include "replay/replay_file.h"

namespace vk {

class Engine;
class GameController;
class Renderer;
class ReplayPlayer;
class ReplayViewer;

// Which training overlays the viewer shows: kept on the viewer's engine, so
// a seek (which builds the fight's scene anew) keeps them.
struct ViewerOverlayChoice {
    bool volumes = false, inputs = false, combo = false, frameData = false;
    bool any() const { return volumes || inputs || combo || frameData; }
};

// Attaches the optional viewer panels to the fight of the viewer's engine:
// the training overlays, each part as the engine's ViewerOverlayChoice says.
void attachViewerPanels(Engine& engine, GameController& gc);
// Applies the engine's ViewerOverlayChoice to the panels attached.
void applyViewerOverlays(Engine& engine);

// The bar's buttons call these; it forwards to its viewer.
class ReplayViewerControls : public ComponentOf<ReplayViewerControls, Behaviour> {
public:
    static constexpr const char* kTypeName = "ReplayViewerControls";
    VK_DECLARE_OPS
    ReplayViewer* viewer = nullptr;  // set by the viewer, which outlives its scene
    Ref<Text> timeText, statusText;
    Ref<Button> playButton;
    void visitRefs(RefVisitor& v) override {
        v(timeText);
        v(statusText);
        v(playButton);
    }
    void togglePause();
    void setSpeed(float s);
    void stepFrame();
    void back();
    void forward();
    void leave();
    void toggleOverlays();
};

class ReplayViewer {
public:
    // `engine` is the replay's own (ReplayPlayer::makeEngine); `renderer`
    // draws it (null headless: nothing drawn).
    ReplayViewer(Engine& engine, ReplayFile replay, Renderer* renderer);
    ~ReplayViewer();

    bool open(std::string& why);
    // One real frame of `realSeconds`: keys, then the recorded frames that
    // fit, the last one drawn. False once the viewer is left.
    bool realFrame(float realSeconds);

    void togglePause();
    void setSpeed(float s);
    void stepFrame();
    // To a frame (backwards: played again from the start, unseen).
    void seekTo(size_t frame);
    void seekSeconds(double delta);
    void leave() { left_ = true; }
    // Part 0 hit volumes, 1 inputs, 2 combo, 3 frame data; -1 all of them
    // (on when any was off).
    void toggleOverlay(int part);
    // Runs `f` at the start of the next real frame.
    void later(std::function<void()> f) { pending_.push_back(std::move(f)); }

    bool paused() const { return paused_; }
    float speed() const { return speed_; }
    bool left() const { return left_; }
    ReplayPlayer& player() { return *player_; }

    static constexpr float kSpeeds[] = {0.25f, 1.f, 4.f};
    // Stretches where the recorded fight itself was paused go this much faster.
    static constexpr float kFightPauseSpeed = 16.f;

private:
    void buildBar();
    void showState();
    void handleKeys();
    bool keyPressed(const char* key);
    void playFrames(int n, bool drawLast);

    Engine& engine_;
    Renderer* renderer_;
    std::unique_ptr<ReplayPlayer> player_;
    Ref<ReplayViewerControls> controls_;
    bool paused_ = false;
    float speed_ = 1.f;
    double budget_ = 0.0;
    bool left_ = false;
    std::string warning_;
    unsigned keysDown_ = 0;
    std::vector<std::function<void()>> pending_;
};

}  // namespace vk
