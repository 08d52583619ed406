/*
 * Plays a recorded fight on screen and lets the watcher pause, step, change speed and seek. Each
 * call of realFrame runs the requests queued by the bar's buttons, reads the keys, turns real time
 * into a budget that pays for recorded frames, and then steps the player. Seeking backwards sets
 * the fight up again and replays it unseen, which replaces the scene together with the bar. For
 * that reason the controls in the scene only queue work for the viewer, and the bar is built again
 * after each successful set-up.
 */
#include "replay/replay_viewer.h"

#include <algorithm>
#include <cstdio>

#include "flow/screen_kit.h"
#include "match/game_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "replay/replay_player.h"
#include "replay/replay_setup.h"

namespace vk {

namespace {

// Frames played in one real frame at most (4x of a slow window, the fast
// pass over a pause of the fight).
constexpr int kMostFramesPerRealFrame = 240;

// Cuts off the fraction instead of rounding: 133.9 seconds shows as 2:13.
std::string clockText(double s) {
    const int t = static_cast<int>(s);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d", t / 60, t % 60);
    return buf;
}

// A key's place in this list is its bit in keysDown_. A key that handleKeys asks for needs an
// entry here, since unlisted keys would all share the one bit past the end.
const char* const kKeys[] = {"space", "1", "2", "3", ".", "left", "right", "home", "escape", "f4", "v", "i", "c", "d"};

}  // namespace

// ---- The bar's operations ---------------------------------------------------------

const OpTable& ReplayViewerControls::opTable() {
    // The button table in buildBar names its operations with these same strings, so the two must
    // be changed together.
    static const OpTable t = OpTable()
                                 .add("togglePause", &ReplayViewerControls::togglePause)
                                 .add("setSpeed", &ReplayViewerControls::setSpeed)
                                 .add("stepFrame", &ReplayViewerControls::stepFrame)
                                 .add("back", &ReplayViewerControls::back)
                                 .add("forward", &ReplayViewerControls::forward)
                                 .add("leave", &ReplayViewerControls::leave)
                                 .add("toggleOverlays", &ReplayViewerControls::toggleOverlays);
    return t;
}

// A press arrives from inside the scene, and at the end of the replay this operation seeks and so
// replaces that scene. The work is therefore queued, and it captures the viewer instead of these
// controls, which may be gone by the time it runs.
void ReplayViewerControls::togglePause() {
    if (ReplayViewer* v = viewer) v->later([v] { v->togglePause(); });
}
void ReplayViewerControls::setSpeed(float s) {
    if (ReplayViewer* v = viewer) v->later([v, s] { v->setSpeed(s); });
}
void ReplayViewerControls::stepFrame() {
    if (ReplayViewer* v = viewer) v->later([v] { v->stepFrame(); });
}
void ReplayViewerControls::back() {
    if (ReplayViewer* v = viewer) v->later([v] { v->seekSeconds(-5.0); });
}
void ReplayViewerControls::forward() {
    if (ReplayViewer* v = viewer) v->later([v] { v->seekSeconds(5.0); });
}
void ReplayViewerControls::leave() {
    if (ReplayViewer* v = viewer) v->later([v] { v->leave(); });
}
void ReplayViewerControls::toggleOverlays() {
    if (ReplayViewer* v = viewer) v->later([v] { v->toggleOverlay(-1); });
}

// ---- The viewer ----------------------------------------------------------------------

ReplayViewer::ReplayViewer(Engine& engine, ReplayFile replay, Renderer* renderer)
    : engine_(engine), renderer_(renderer), player_(std::make_unique<ReplayPlayer>(engine, std::move(replay))) {}

// The controls belong to the engine's scene, and the viewer only borrows the engine, so they can
// still be there afterwards; with the pointer cleared their operations do nothing.
ReplayViewer::~ReplayViewer() {
    if (ReplayViewerControls* c = controls_.get()) c->viewer = nullptr;
}

bool ReplayViewer::open(std::string& why) {
    engine_.rendering().setRenderer(nullptr);  // the set-up's frames are not shown
    const bool ok = player_->setUp(why);
    // Put back before the result is looked at, so a failed set-up leaves the renderer in place
    // too.
    engine_.rendering().setRenderer(renderer_);
    if (!ok) return false;
    buildBar();
    if (GameController* gc = player_->controller()) attachViewerPanels(engine_, *gc);
    showState();
    return true;
}

// Needs a scene that has been set up, and runs once for each one: it makes a new bar and points
// controls_ at it.
void ReplayViewer::buildBar() {
    kit::Kit k(engine_.scene());
    GameObject* screen = k.screen("ReplayViewerBar", {0.f, 0.f, 0.f, 0.f}, 50);
    // Over the whole window, taking every press: the game's own buttons
    // (pause, the result screens) stay out of reach while watching.
    Image* blocker = k.image("ReplayViewerBlocker", screen, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    blocker->raycastTarget = true;
    auto* c = screen->addComponent<ReplayViewerControls>();
    c->viewer = this;
    const ReplayHeader& h = player_->replay().header;
    // The fight's own pause button means nothing here.
    if (GameController* gc = player_->controller(); gc && gc->gameCanvas)
        if (GameObject* p = gc->gameCanvas->findDescendant("PauseButtonHolder")) p->setActive(false);
    k.text("ReplayViewerTitle", screen, kit::at({0.5f, 1.f}, {900.f, 28.f}, {0.f, -120.f}),
           "REPLAY   " + ReplaySetup::fighters(h) + "   " + ReplaySetup::playStyleName(static_cast<int>(h.getInt("style"))),
           20.f, kit::kTitle);
    GameObject* bar = k.panel("ReplayViewerPanel", screen, kit::at({0.5f, 1.f}, {1240.f, 64.f}, {0.f, -40.f}));
    struct B {
        const char* name;
        const char* label;
        const char* op;
        OpArg arg;
        float x, w;
    };
    const B buttons[] = {
        {"ReplayViewerBack", "-5 s", "back", {}, -540.f, 100.f},
        {"ReplayViewerPlay", "Pause", "togglePause", {}, -425.f, 110.f},
        {"ReplayViewerForward", "+5 s", "forward", {}, -310.f, 100.f},
        {"ReplayViewerStep", "Step", "stepFrame", {}, -200.f, 100.f},
        {"ReplayViewerSlow", "0.25x", "setSpeed", 0.25f, -90.f, 100.f},
        {"ReplayViewerNormal", "1x", "setSpeed", 1.f, 20.f, 100.f},
        {"ReplayViewerFast", "4x", "setSpeed", 4.f, 130.f, 100.f},
        {"ReplayViewerOverlays", "Overlays", "toggleOverlays", {}, 435.f, 100.f},
        {"ReplayViewerLeave", "Leave", "leave", {}, 550.f, 110.f},
    };
    for (const B& b : buttons) {
        Button* x = k.button(b.name, bar, kit::at({0.5f, 0.5f}, {b.w, 48.f}, {b.x, 0.f}), b.label, screen, b.op, b.arg);
        // Remembered because showState changes this button's label between Play and Pause.
        if (std::string(b.name) == "ReplayViewerPlay") c->playButton = x;
    }
    c->timeText = k.text("ReplayViewerTime", bar, kit::at({0.5f, 0.5f}, {180.f, 40.f}, {290.f, 0.f}), "", 22.f);
    c->statusText = k.text("ReplayViewerStatus", screen, kit::at({0.5f, 1.f}, {1100.f, 30.f}, {0.f, -92.f}), "", 20.f,
                           kit::kWarn);
    screen->setActive(true);
    controls_ = c;
}

// Writes the player's present state into the bar. Without controls there is nothing to write to
// and it returns.
void ReplayViewer::showState() {
    ReplayViewerControls* c = controls_.get();
    if (!c) return;
    ReplayPlayer& p = *player_;
    if (Text* t = c->timeText.get()) {
        char speed[16];
        std::snprintf(speed, sizeof speed, "%gx", static_cast<double>(speed_));
        t->text = clockText(p.seconds()) + " / " + clockText(p.totalSeconds()) + "   " + speed;
    }
    if (Button* b = c->playButton.get()) b->label = paused_ ? "Play" : "Pause";
    std::string status;
    // The order decides which message wins: a desync stays visible even when the replay has also
    // reached its end.
    if (const auto& d = p.desync())
        status = "This replay no longer matches the game (" + d->message() + ")";
    else if (p.done())
        status = "The end. Play watches it again; Leave goes back.";
    else if (p.fightPaused())
        status = "The fight was paused here.";
    if (Text* t = c->statusText.get()) t->text = status;
}

// True only in the real frame where the key goes down: held for thirty frames, it answers true
// once. Each call stores the new state, so a second call for the same key in the same frame would
// answer false.
bool ReplayViewer::keyPressed(const char* key) {
    size_t i = 0;
    while (i < std::size(kKeys) && std::string_view(kKeys[i]) != key) ++i;
    const unsigned bit = 1u << i;
    const bool down = engine_.input().getKey(key);
    const bool fresh = down && !(keysDown_ & bit);
    keysDown_ = down ? keysDown_ | bit : keysDown_ & ~bit;
    return fresh;
}

void ReplayViewer::handleKeys() {
    // Read every real frame, whether or not the fight moves: by their held
    // state (the engine's "went down" flags roll over only in its frames).
    if (keyPressed("space")) togglePause();
    if (keyPressed("1")) setSpeed(kSpeeds[0]);
    if (keyPressed("2")) setSpeed(kSpeeds[1]);
    if (keyPressed("3")) setSpeed(kSpeeds[2]);
    if (keyPressed(".")) stepFrame();
    if (keyPressed("left")) seekSeconds(-5.0);
    if (keyPressed("right")) seekSeconds(5.0);
    if (keyPressed("home")) seekTo(0);
    if (keyPressed("escape")) leave();
    if (keyPressed("f4")) toggleOverlay(-1);
    if (keyPressed("v")) toggleOverlay(0);
    if (keyPressed("i")) toggleOverlay(1);
    if (keyPressed("c")) toggleOverlay(2);
    if (keyPressed("d")) toggleOverlay(3);
}

// With a negative part, all four are switched on unless they all were on already: with only the
// hit volumes showing, the first press shows everything and the second hides everything. Parts
// from 4 upwards change nothing.
void ReplayViewer::toggleOverlay(int part) {
    ViewerOverlayChoice& c = engine_.shared<ViewerOverlayChoice>();
    bool* parts[] = {&c.volumes, &c.inputs, &c.combo, &c.frameData};
    if (part < 0) {
        const bool on = !(c.volumes && c.inputs && c.combo && c.frameData);
        for (bool* p : parts) *p = on;
    } else if (part < 4) {
        *parts[part] = !*parts[part];
    }
    applyViewerOverlays(engine_);
}

// The renderer is taken away for all but the last frame, so for n = 5 four frames are only
// simulated and the fifth is drawn. The loop ends early when the replay does.
void ReplayViewer::playFrames(int n, bool drawLast) {
    for (int i = 0; i < n && !player_->done(); ++i) {
        engine_.rendering().setRenderer(drawLast && i == n - 1 ? renderer_ : nullptr);
        player_->step();
    }
    engine_.rendering().setRenderer(renderer_);
}

// The queue is emptied into a temporary before its requests run, so one that is queued meanwhile
// waits for the next real frame and cannot disturb the loop.
bool ReplayViewer::realFrame(float realSeconds) {
    // What the bar's buttons asked for runs here, outside the click: a
    // seek builds the scene (and the bar) anew.
    for (auto& f : std::exchange(pending_, {})) f();
    handleKeys();
    // Asked after both the queue and the keys, so leaving by either way plays no further frame.
    if (left_) return false;
    int n = 0;
    if (!paused_ && !player_->done()) {
        const float mult = player_->fightPaused() ? kFightPauseSpeed : speed_;
        // At 0.25x a real frame of 16 ms adds 4 ms, so a recorded frame of 16 ms plays about every
        // fourth time; at 4x the same real frame pays for four. Negative real time adds nothing.
        budget_ += static_cast<double>(realSeconds > 0.f ? realSeconds : 0.f) * mult;
        const auto& d = player_->replay().durations;
        size_t f = player_->frame();
        while (f < d.size() && n < kMostFramesPerRealFrame && budget_ >= d[f]) {
            // Each frame costs its own recorded duration, and what is left over stays for the next
            // real frame, so the speed holds on average.
            budget_ -= d[f++];
            ++n;
        }
        if (n == kMostFramesPerRealFrame) budget_ = 0.0;  // behind: do not try to catch up
    }
    playFrames(n, true);
    // Reaching the end also pauses, which turns the button's label to Play; togglePause then
    // starts from the beginning.
    if (player_->done()) {
        paused_ = true;
        budget_ = 0.0;
    }
    showState();
    // With no frame stepped nothing has been drawn, so the picture is presented here to keep the
    // bar current while paused.
    if (n == 0 && renderer_) engine_.rendering().present();
    return true;
}

void ReplayViewer::togglePause() {
    if (player_->done()) {
        seekTo(0);
        paused_ = false;
    } else {
        paused_ = !paused_;
    }
    // Time saved up before the change is dropped, so that resuming does not begin with a jump.
    budget_ = 0.0;
    showState();
}

void ReplayViewer::setSpeed(float s) {
    // Relies on kSpeeds running from slowest to fastest. Values in between are kept as they are,
    // while 10 becomes 4.
    speed_ = std::clamp(s, kSpeeds[0], kSpeeds[2]);
    showState();
}

// Stepping during play pauses first, so exactly one frame follows the press; at the end of the
// replay none does.
void ReplayViewer::stepFrame() {
    paused_ = true;
    playFrames(1, true);
    showState();
}

// Turns a time into a frame by adding up the recorded durations, since frames differ in length. A
// target before the start gives frame 0, and one past the end gives the frame count.
void ReplayViewer::seekSeconds(double delta) {
    const auto& d = player_->replay().durations;
    double target = player_->seconds() + delta, t = 0.0;
    size_t f = 0;
    while (f < d.size() && t + d[f] <= target + 1e-6) t += d[f++];  // (sums of float durations)
    seekTo(f);
}

void ReplayViewer::seekTo(size_t frame) {
    frame = std::min(frame, player_->frames());
    // Kept so that the same output can be put back: the skipped frames run far faster than real
    // time and should not be heard.
    AudioOutput* sound = engine_.audio().output();
    engine_.audio().setOutput(nullptr);
    engine_.rendering().setRenderer(nullptr);
    // Going forward continues from the present frame: 600 to 900 plays 300 frames. Going back from
    // 900 to 600 sets up again and plays 600.
    if (frame < player_->frame()) {
        // Backwards: the fight again from its start, unseen.
        std::string why;
        // The old bar is cut off before the set-up replaces its scene; buildBar connects the new
        // one.
        if (ReplayViewerControls* c = controls_.get()) c->viewer = nullptr;
        if (player_->setUp(why)) {
            buildBar();
            if (GameController* gc = player_->controller()) attachViewerPanels(engine_, *gc);
        } else {
            warning_ = why;
        }
    }
    player_->runTo(frame);
    engine_.rendering().setRenderer(renderer_);
    engine_.audio().setOutput(sound);
    // Playback goes on from the new place with no time saved up from the old one.
    budget_ = 0.0;
    showState();
}

}  // namespace vk
