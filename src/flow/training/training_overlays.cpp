/*
 * Draws collision spheres over the fight and fills text panels with inputs, combos and frame data
 * for both fighters. attachTrainingOverlays builds the panels once and hands them to the
 * component. From then on lateUpdate feeds the two fighters' state into per-side recorders, and
 * refreshPanels turns a recorder into text when its version differs from the one last shown. The
 * spheres take a separate path: drawDebug is called by the renderer the component registers with,
 * and reads the fighters directly. Index 0 is player 1 and index 1 is player 2 in the paired
 * arrays.
 */
#include "flow/training/training_overlays.h"

#include <string>

#include "fighter/fighter_controller.h"
#include "flow/screen_kit.h"
#include "match/detect_impact.h"
#include "match/game_controller.h"
#include "match/increase_beam.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace vk {

namespace {

constexpr Color kBacking{0.f, 0.f, 0.f, 0.5f};
constexpr Color kLive{1.f, 1.f, 1.f, 1.f};
constexpr Color kDone{0.7f, 0.74f, 0.82f, 1.f};
constexpr Color kSideColor[2] = {{0.55f, 0.85f, 1.f, 1.f}, {1.f, 0.7f, 0.6f, 1.f}};
constexpr float kRowHeight = 17.f;

// Draws nothing for a missing object, one inactive in the hierarchy, or one whose sphere collider
// is absent or disabled, so callers can pass optional parts unchecked.
void sphereOf(DebugDraw& out, GameObject* o, const Color& c) {
    if (!o || !o->activeInHierarchy()) return;
    auto* s = o->getComponent<SphereCollider>();
    if (s && s->enabled) out.sphere(s->worldCenter(), s->worldRadius(), c);
}

void setText(const Ref<Text>& t, const std::string& words, const Color& c) {
    if (Text* x = t.get()) {
        x->text = words;
        x->color = c;
    }
}

}  // namespace

// These names let the four switches be called by string; renaming one here breaks callers that use
// the old name.
const OpTable& TrainingOverlays::opTable() {
    static const OpTable t = OpTable()
                                 .add("setVolumes", &TrainingOverlays::setVolumes)
                                 .add("setInputs", &TrainingOverlays::setInputs)
                                 .add("setCombo", &TrainingOverlays::setCombo)
                                 .add("setFrameData", &TrainingOverlays::setFrameData);
    return t;
}

void TrainingOverlays::visitRefs(RefVisitor& v) {
    v(gc);
    for (int k = 0; k < 2; ++k) {
        v(inputsPanel[k]);
        v(inputFrames[k]);
        v(inputKeys[k]);
        v(comboText[k]);
        v(frameDataText[k]);
    }
    v(comboPanel);
    v(frameDataPanel);
}

// Registration follows the enabled state, so the renderer holds this pointer only while the
// component can draw. onDestroy removes it too, because a pointer left behind would dangle.
void TrainingOverlays::onEnable() { engine().rendering().addDebugSource(this); }
void TrainingOverlays::onDisable() { engine().rendering().removeDebugSource(this); }
void TrainingOverlays::onDestroy() { engine().rendering().removeDebugSource(this); }

void TrainingOverlays::setVolumes(bool on) { volumes_ = on; }

// The history is emptied only on the change from off to on, so setting true twice keeps what is
// already listed.
void TrainingOverlays::setInputs(bool on) {
    if (on && !inputs_)
        for (InputHistory& h : history_) h.clear();
    inputs_ = on;
    for (const ObjRef& p : inputsPanel)
        if (GameObject* o = p.get()) o->setActive(on);
    // The -1 marks both sides as not yet drawn, so the next refresh rewrites the rows instead of
    // leaving text from before the switch.
    shownInputs_[0] = shownInputs_[1] = -1;
}

void TrainingOverlays::setCombo(bool on) {
    if (on && !combo_)
        for (ComboTracker& c : combos_) c.reset();
    combo_ = on;
    // Hiding it here also covers switching off, since refreshPanels leaves the panel alone while
    // combo_ is false.
    if (GameObject* o = comboPanel.get()) o->setActive(false);  // shown with the first hit
    shownCombo_[0] = shownCombo_[1] = -1;
}

void TrainingOverlays::setFrameData(bool on) {
    if (on && !frameData_)
        for (FrameDataMeter& m : meters_) m.reset();
    frameData_ = on;
    if (GameObject* o = frameDataPanel.get()) o->setActive(false);  // shown with the first move
    shownFrames_[0] = shownFrames_[1] = -1;
}

// Empties the recorders of both sides even for overlays that are off. The switches and lastStreak_
// keep their values.
void TrainingOverlays::restart() {
    for (InputHistory& h : history_) h.clear();
    for (ComboTracker& c : combos_) c.reset();
    for (FrameDataMeter& m : meters_) m.reset();
}

void TrainingOverlays::drawDebug(DebugDraw& out) {
    if (!volumes_) return;
    GameController* c = gc.get();
    if (!c) return;
    FighterController* fs[] = {c->player1FighterController.get(), c->player2FighterController.get()};
    // Hurt volumes first and strike volumes last: what hurts is drawn on top.
    for (FighterController* f : fs) {
        if (!f || !f->gameObject()->activeInHierarchy()) continue;
        for (DetectImpact* h : f->gameObject()->getComponentsInChildren<DetectImpact>())
            sphereOf(out, h->gameObject(), kHurtColor);
    }
    for (FighterController* f : fs) {
        if (!f) continue;
        // The fighter's own active state is not tested in this pass; sphereOf checks the balls one
        // by one.
        for (const ObjRef& b : f->mainPowerBallTemp) sphereOf(out, b.get(), kBallColor);
        // The beam must be active as well as its ball, because the ball is reached through a
        // reference and need not sit below the beam in the hierarchy.
        if (GameObject* beam = f->beamBall.get(); beam && beam->activeInHierarchy())
            if (auto* ib = beam->getComponent<IncreaseBeam>()) sphereOf(out, ib->ball.get(), kBallColor);
    }
    for (FighterController* f : fs) {
        if (!f || !f->gameObject()->activeInHierarchy()) continue;
        for (const ObjRef* v : {&f->rightHand, &f->leftHand, &f->rightFoot, &f->leftFoot})
            sphereOf(out, v->get(), kStrikeColor);
    }
}

void TrainingOverlays::lateUpdate() {
    GameController* c = gc.get();
    if (!c) return;
    FighterController* fs[] = {c->player1FighterController.get(), c->player2FighterController.get()};
    if (!fs[0] || !fs[1]) return;
    // Ids are compared rather than pointers, as a new object could reuse the address of a
    // destroyed one.
    if (fs[0]->gameObject()->id() != fighters_[0] || fs[1]->gameObject()->id() != fighters_[1]) {
        // A new round (or a training reset): new fighters, new figures.
        fighters_[0] = fs[0]->gameObject()->id();
        fighters_[1] = fs[1]->gameObject()->id();
        restart();
    }
    const int streak[2] = {c->continuosHits1, c->continuosHits2};
    bool landed[2];
    for (int k = 0; k < 2; ++k) {
        // Only a rise counts as a landed hit: 3 to 4 is one, 4 to 0 is the streak ending, and 0 to
        // 1 is a hit again.
        landed[k] = streak[k] > lastStreak_[k];
        lastStreak_[k] = streak[k];
    }
    // This return comes after the streak update on purpose: an overlay switched on in mid-combo
    // then does not take earlier hits for a new one.
    if (!inputs_ && !combo_ && !frameData_) return;

    const float dt = engine().time().deltaTime();
    const double now = engine().time().time();
    for (int k = 0; k < 2; ++k) {
        FighterController& me = *fs[k];
        FighterController& other = *fs[1 - k];
        if (inputs_) {
            int dir = 5;
            unsigned buttons = 0;
            InputHistory::read(me, dir, buttons);
            history_[k].observe(dir, buttons, dt);
        }
        // Side k's combo is measured on the opponent's health. The block test runs only on a frame
        // where a hit landed, so a guard held without contact adds no blocked hit.
        if (combo_) combos_[k].observe(other.health, streak[k], landed[k] && FrameDataMeter::blockedHit(other), dt);
        if (frameData_) meters_[k].observe(me, other, landed[k], now, dt);
    }
    refreshPanels();
}

void TrainingOverlays::refreshPanels() {
    for (int k = 0; k < 2; ++k) {
        if (inputs_ && history_[k].version() != shownInputs_[k]) {
            shownInputs_[k] = history_[k].version();
            const auto& e = history_[k].entries();
            // Row 0 is the live entry and gets the bright colour. Rows beyond the stored entries
            // are written empty, which wipes old text after a clear.
            for (size_t r = 0; r < inputKeys[k].size() && r < inputFrames[k].size(); ++r) {
                const bool has = r < e.size();
                const Color col = r == 0 ? kLive : kDone;
                // A long rest reads as long: no need for the exact count past 999.
                const int n = has ? e[r].frames() : 0;
                setText(inputFrames[k][r], !has ? std::string() : n > 999 ? std::string("999+") : std::to_string(n), col);
                setText(inputKeys[k][r], has ? InputHistory::describe(e[r]) : std::string(), col);
            }
        }
        if (combo_ && combos_[k].version() != shownCombo_[k]) {
            shownCombo_[k] = combos_[k].version();
            const ComboTracker& t = combos_[k];
            std::string words;
            if (t.hits() > 0) {
                // Damage is cut to a whole number, not rounded: three hits for 42.9 with one
                // blocked read "P1 combo  3 hits  42 damage  (1 blocked)".
                words = (k == 0 ? "P1 combo  " : "P2 combo  ") + std::to_string(t.hits()) +
                        (t.hits() == 1 ? " hit  " : " hits  ") + std::to_string(static_cast<int>(t.damage())) +
                        " damage";
                if (t.blockedHits() > 0) words += "  (" + std::to_string(t.blockedHits()) + " blocked)";
            }
            setText(comboText[k], words, t.active() ? kSideColor[k] : kDone);
        }
        if (frameData_ && meters_[k].version() != shownFrames_[k]) {
            shownFrames_[k] = meters_[k].version();
            const std::string line = FrameDataMeter::describe(meters_[k].last());
            // The side prefix is left off an empty line, because "P1  " alone would count as text
            // and keep the panel open.
            setText(frameDataText[k], line.empty() ? std::string() : (k == 0 ? "P1  " : "P2  ") + line,
                    kSideColor[k]);
        }
    }
    // The backings only once there is something to show on them.
    auto showWhenFilled = [](GameObject* panel, const Ref<Text>(&texts)[2]) {
        if (!panel) return;
        bool any = false;
        for (const Ref<Text>& t : texts)
            if (Text* x = t.get()) any = any || !x->text.empty();
        // The panel is switched only when its state has to change, not on every frame.
        if (panel->activeSelf() != any) panel->setActive(any);
    };
    // The flag test matters: a switched-off panel still holds its last text and would reappear
    // without it.
    if (frameData_) showWhenFilled(frameDataPanel.get(), frameDataText);
    if (combo_) showWhenFilled(comboPanel.get(), comboText);
}

TrainingOverlays* attachTrainingOverlays(Scene& scene, GameController& gc) {
    kit::Kit k(scene);
    GameObject* parent = gc.gameCanvas.get();
    // The root is transparent and stays active while its panels are hidden, so the component on it
    // keeps receiving lateUpdate and can show them again.
    GameObject* root = k.panel("TrainingOverlays", parent, kit::fill(), {0.f, 0.f, 0.f, 0.f});
    // No fight canvas to join: a canvas of their own over the whole window.
    if (!parent) root->setTag(Ui::kPanelTag);
    auto* o = root->addComponent<TrainingOverlays>();
    o->gc = &gc;

    // Input displays down the outer edges, clear of the fighters.
    const size_t rows = InputHistory::kEntries;
    // Row heights plus 30 units for the title; ten rows would give 17 * 10 + 30 = 200.
    const float h = kRowHeight * static_cast<float>(rows) + 30.f;
    for (int side = 0; side < 2; ++side) {
        // Half the 160 width is 80, so a centre 88 in from the edge leaves a gap of 8 on either
        // side of the screen.
        const float x = side == 0 ? 88.f : -88.f;
        // Adding half the height to 118 pins the panel's top at 118, however many rows it has.
        GameObject* panel = k.panel(side == 0 ? "TrainingInputs1" : "TrainingInputs2", root,
                                    kit::at({side == 0 ? 0.f : 1.f, 0.f}, {160.f, h}, {x, 118.f + h * 0.5f}), kBacking);
        k.text(panel->name() + "Title", panel, kit::at({0.5f, 0.f}, {150.f, 22.f}, {0.f, 14.f}),
               side == 0 ? "P1 INPUTS" : "P2 INPUTS", 15.f, kSideColor[side]);
        for (size_t r = 0; r < rows; ++r) {
            // Row centres start below the title: 42.5 for row 0, 59.5 for row 1.
            const float y = 34.f + kRowHeight * (static_cast<float>(r) + 0.5f);
            o->inputFrames[side].emplace_back(k.text(panel->name() + "Frames" + std::to_string(r), panel,
                                                     kit::at({0.f, 0.f}, {40.f, kRowHeight}, {26.f, y}), "", 14.f,
                                                     kDone, TextAlign::Right));
            // The columns must not overlap: the counts span 6 to 46 and the keys 54 to 154, inside
            // the 160 width.
            o->inputKeys[side].emplace_back(k.text(panel->name() + "Keys" + std::to_string(r), panel,
                                                   kit::at({0.f, 0.f}, {100.f, kRowHeight}, {104.f, y}), "", 14.f,
                                                   kDone, TextAlign::Left));
        }
        panel->setActive(false);
        o->inputsPanel[side] = panel;
    }

    // Combos under the clock, frame data above the bottom bar.
    GameObject* combo = k.panel("TrainingComboPanel", root, kit::at({0.5f, 0.f}, {560.f, 50.f}, {0.f, 168.f}),
                                kBacking);
    GameObject* frames = k.panel("TrainingFrameDataPanel", root, kit::at({0.5f, 1.f}, {1000.f, 46.f}, {0.f, -100.f}),
                                 kBacking);
    for (int side = 0; side < 2; ++side) {
        // Offsets of 12 with 22-high lines put player 1 at -23 to -1 and player 2 at 1 to 23,
        // which exactly fills the 46-high frame data panel.
        const float dy = side == 0 ? -12.f : 12.f;
        o->comboText[side] = k.text(side == 0 ? "TrainingCombo1" : "TrainingCombo2", combo,
                                    kit::at({0.5f, 0.5f}, {560.f, 22.f}, {0.f, dy}), "", 19.f, kSideColor[side]);
        o->frameDataText[side] = k.text(side == 0 ? "TrainingFrameData1" : "TrainingFrameData2", frames,
                                        kit::at({0.5f, 0.5f}, {980.f, 22.f}, {0.f, dy}), "", 17.f, kSideColor[side],
                                        TextAlign::Left);
    }
    combo->setActive(false);
    frames->setActive(false);
    o->comboPanel = combo;
    o->frameDataPanel = frames;
    return o;
}

}  // namespace vk
