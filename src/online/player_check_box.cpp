#include "online/player_check_box.h"

#include <cmath>
#include <vector>

#include "flow/joystick_button_control.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace vk {

namespace {
bool up(const ObjRef& o) {
    GameObject* g = o.get();
    return g && g->activeInHierarchy();
}

// A press of either player's input (the menus answer both halves of the
// keyboard and both pads).
bool pressed(const Input& in, const char* name) {
    const std::string second = std::string(name) + "2";
    return in.getButtonDown(name) || in.getButtonDown(second);
}
float value(const Input& in, const char* name) {
    if (float v = in.getAxis(name); v != 0.f) return v;
    return in.getAxis(std::string(name) + "2");
}

Vec2 centre(const Vec4& r) { return {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f}; }
}  // namespace

bool PlayerCheckBox::menusShown() const {
    const GameController* c = gc.get();
    if (!c) return true;
    if (up(c->introVideoComponent) || up(c->startScreen) || up(c->versusScreen)) return false;
    // The controller's object is active from the first round of a fight
    // until the player leaves its result screen.
    return !c->gameObject()->activeInHierarchy();
}

void PlayerCheckBox::onDisable() {
    if (GameObject* w = window.get()) w->setActive(false);
    givePadBack();
}

void PlayerCheckBox::place() {
    GameObject* w = window.get();
    if (!w) return;
    const bool on = menusShown();
    if (w->activeSelf() != on) {
        w->setActive(on);
        // The press that brought the box up (Submit on the Online button)
        // must not also press the box's first control.
        fresh_ = on;
    }
    if (!on) {
        givePadBack();
        return;
    }
    takePad();
    InputField* f = field.get();
    Ui& ui = engine().ui();
    // A press on one of the box's own keys takes the keyboard from the
    // field; it comes back, so typing goes on where the key left off.
    if (f && ui.focusedField() != f) ui.focus(f);
}

void PlayerCheckBox::takePad() {
    if (!menuWalk) {
        for (GameObject* root : scene().roots())
            if (auto* j = root->getComponent<JoystickButtonControl>()) menuWalk = j;
    }
    if (JoystickButtonControl* j = menuWalk.get(); j && !tookWalk_ && j->enabled()) {
        j->setEnabled(false);
        tookWalk_ = true;
    }
    // The selection starts on the box's first control.
    Ui& ui = engine().ui();
    GameObject* sel = ui.currentSelected();
    GameObject* w = window.get();
    if (!sel || !sel->activeInHierarchy() || !w || !sel->isDescendantOf(w)) {
        std::vector<Button*> controls = w ? w->getComponentsInChildren<Button>() : std::vector<Button*>{};
        if (!controls.empty()) ui.setSelected(controls.front()->gameObject());
    }
}

void PlayerCheckBox::givePadBack() {
    if (!tookWalk_) return;
    tookWalk_ = false;
    if (JoystickButtonControl* j = menuWalk.get()) {
        // Enabling empties its list; forgetting the panels it last found
        // makes its next search fill the list again even when the screen
        // behind is the one it had before.
        j->oldCanvases.clear();
        j->setEnabled(true);
    }
}

Button* PlayerCheckBox::neighbour(Button* from, Vec2 dir) const {
    Ui& ui = engine().ui();
    const Vec2 c = centre(ui.screenRect(*from));
    Button* best = nullptr;
    float bestScore = 0.f;
    for (Button* b : window->getComponentsInChildren<Button>()) {
        if (b == from || !b->interactable || !b->gameObject()->activeInHierarchy()) continue;
        const Vec2 d = centre(ui.screenRect(*b)) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.f) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        // Straight on first: a key a row down beats one far to the side.
        const float score = along + 2.f * across;
        if (!best || score < bestScore) {
            best = b;
            bestScore = score;
        }
    }
    return best;
}

void PlayerCheckBox::update() {
    place();
    GameObject* w = window.get();
    if (!w || !w->activeInHierarchy()) return;
    Ui& ui = engine().ui();
    GameObject* sel = ui.currentSelected();
    Button* at = sel && sel->isDescendantOf(w) ? sel->getComponent<Button>() : nullptr;
    if (!at) return;
    if (fresh_) {
        fresh_ = false;
        return;
    }
    const Input& in = engine().input();
    Vec2 dir{0.f, 0.f};
    if (pressed(in, "Vertical")) dir = {0.f, value(in, "Vertical") > 0.f ? -1.f : 1.f};
    else if (pressed(in, "Horizontal")) dir = {value(in, "Horizontal") > 0.f ? 1.f : -1.f, 0.f};
    if (dir.x != 0.f || dir.y != 0.f) {
        if (Button* next = neighbour(at, dir)) {
            ui.setSelected(next->gameObject());
            at = next;
        }
    }
    if (pressed(in, "Submit")) at->click();
}

}  // namespace vk
