#include "flow/joystick_button_control.h"

#include <cmath>

#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

namespace {
// The first control type found decides, and an object with none of the three counts as not
// interactable.
bool interactable(GameObject* o) {
    if (auto* b = o->getComponent<Button>()) return b->interactable;
    if (auto* s = o->getComponent<Slider>()) return s->interactable;
    if (auto* d = o->getComponent<Dropdown>()) return d->interactable;
    return false;
}
}  // namespace

const OpTable& JoystickButtonControl::opTable() {
    static const OpTable t = OpTable()
                                 .add("findActiveCanvas", &JoystickButtonControl::findActiveCanvas)
                                 .add("makeSelection", &JoystickButtonControl::makeSelection);
    return t;
}

void JoystickButtonControl::visitRefs(RefVisitor& v) {
    v(gc);
    v(selectedObject);
    v(allObjects);
    v(oldCanvases);
    v(allButtons);
    v(allSliders);
    v(allDropdown);
    v(audioSource);
}

Ui& JoystickButtonControl::selection() const { return eventSystem ? *eventSystem : engine().ui(); }

void JoystickButtonControl::onEnable() {
    allObjects.clear();
    engine().log().line("Joysticks found " + std::to_string(engine().input().controllerNames().size()));
    GameObject* sel = selectedObject.get();
    // Both must be set for the handover; otherwise this control keeps running and selects through
    // whichever service selection() returns.
    if (eventSystem && sel) {
        // The engine's own navigation takes over from this control.
        eventSystem->setSelected(sel);
        eventSystem->navigationEnabled = true;
        // Disabling itself stops update, so the two navigations do not both answer the same press.
        setEnabled(false);
    }
}

// The menus answer either half of the shared keyboard (W/S or the arrows)
// and either pad: the second player's "Vertical2" and "Submit2" count too.
float JoystickButtonControl::verticalInput() const {
    // The first non-zero source wins and the values are not summed, so opposite pushes on the two
    // axes do not cancel out: "Vertical" decides.
    const Input& in = engine().input();
    if (float v = in.getAxis("Vertical"); v != 0.f) return v;
    if (float v = in.getAxis("Vertical2"); v != 0.f) return v;
    return in.virtualAxis("Vertical");
}

bool JoystickButtonControl::submitInput() const {
    const Input& in = engine().input();
    return in.getAxis("Submit") > 0.f || in.getAxis("Submit2") > 0.f || in.virtualAxis("Submit") > 0.f;
}

void JoystickButtonControl::update() {
    // 1. Idle while a fight runs: between rounds, on the result screens and
    // on the pause screen the menus are live.
    GameObject* g = gc.get();
    // Without a controller both idle checks are skipped and the menus stay live.
    auto* c = g ? g->getComponent<GameController>() : nullptr;
    if (c && g->activeInHierarchy()) {
        GameObject* pause = c->pauseScreen.get();
        // Returning here also freezes both counters, so an input lock begun before the fight
        // resumes where it stopped.
        if (!c->gameOver && !(pause && pause->activeSelf())) return;
    }
    // Also idle under the intro and the title screen: they take any key
    // themselves, and the menu they cover must not take the same press.
    if (c) {
        for (const ObjRef* cover : {&c->introVideoComponent, &c->startScreen})
            if (GameObject* o = cover->get(); o && o->activeInHierarchy()) return;
    }
    // 2.
    counterSearch += kStep;
    if (counterSearch > delayInSearch) {
        counterSearch = 0.f;
        // The search comes before the input is read, so a move or press in this same step already
        // works on the new list.
        findActiveCanvas();
    }
    // 3.
    if (buttonClicked) {
        counter += kStep;
        if (counter > buttonClickDelay) {
            buttonClicked = false;
            counter = 0.f;
        }
        // The step that clears the lock also returns, so a stick held down moves the selection
        // again one step later.
        return;
    }
    // 4.
    const float v = verticalInput();
    if (v != 0.f) {
        buttonClicked = true;
        // The list runs from top to bottom, so a downward push (negative) raises the index. It may
        // leave the range here; nextMainMenuButton takes it by reference and wraps it.
        currentButtonSelection += v < 0.f ? 1 : -1;
        if (!allObjects.empty()) nextMainMenuButton(allObjects, currentButtonSelection);
    }
    // 5.
    if (submitInput()) {
        // A press locks the input even when there is nothing to press. A move and a press in the
        // same step both count, and the press goes to the entry just moved to.
        buttonClicked = true;
        if (!allObjects.empty() && currentButtonSelection >= 0 &&
            currentButtonSelection < static_cast<int>(allObjects.size()))
            makeSelection(allObjects[currentButtonSelection].get());
    }
}

JoystickButtonControl::Counts JoystickButtonControl::countsOf(GameObject* panel) {
    return {panel->getComponentsInChildren<Button>().size(), panel->getComponentsInChildren<Slider>().size(),
            panel->getComponentsInChildren<Dropdown>().size()};
}

// Rebuilds the navigation list only if the tagged panels differ from the last search in number,
// name, order or control counts. An unchanged set returns early, which keeps the player's current
// selection.
void JoystickButtonControl::findActiveCanvas() {
    std::vector<GameObject*> panels = scene().findAllWithTag(Ui::kPanelTag);
    bool same = panels.size() == oldCanvases.size();
    for (size_t i = 0; same && i < panels.size(); ++i) {
        GameObject* old = oldCanvases[i].get();
        // An old reference that is now empty counts as a change. makeSelection relies on this when
        // it leaves a single empty reference to force a rebuild, even if just one panel is then on
        // screen.
        same = old && old->name() == panels[i]->name() && i < oldCounts_.size() && countsOf(panels[i]) == oldCounts_[i];
    }
    if (same) return;

    std::vector<ObjRef> list;
    oldCounts_.clear();
    for (GameObject* panel : panels) {
        allButtons.clear();
        allSliders.clear();
        allDropdown.clear();
        for (Button* b : panel->getComponentsInChildren<Button>()) allButtons.emplace_back(b);
        for (Slider* s : panel->getComponentsInChildren<Slider>()) allSliders.emplace_back(s);
        for (Dropdown* d : panel->getComponentsInChildren<Dropdown>()) allDropdown.emplace_back(d);
        // Order is by panel, then by type, not by screen position: a panel with two buttons and a
        // slider followed by one with a single button gives indexes 0 and 1, 2, then 3.
        for (auto& b : allButtons) list.emplace_back(b->gameObject());
        for (auto& s : allSliders) list.emplace_back(s->gameObject());
        for (auto& d : allDropdown) list.emplace_back(d->gameObject());
        oldCounts_.push_back({allButtons.size(), allSliders.size(), allDropdown.size()});
    }
    allObjects = std::move(list);
    updatedCanvasSearch = true;
    totalActiveCanvas = static_cast<int>(panels.size());
    oldCanvases.assign(panels.begin(), panels.end());
    currentButtonSelection = 0;
}

void JoystickButtonControl::nextMainMenuButton(std::vector<ObjRef>& list, int& index) {
    // Logged before wrapping, so the number can be -1 or the list's size.
    engine().log().line("Joysticks Next " + std::to_string(index));
    if (list.empty()) return;
    const int n = static_cast<int>(list.size());
    // With three entries, down from 2 gives 3 and wraps to 0; up from 0 gives -1 and wraps to 2.
    if (index >= n) index = 0;
    if (index < 0) index = n - 1;
    // Entries hidden since the list was built are passed over: if 1 is hidden and 2 is active,
    // index 1 becomes 2.
    for (int k = index; k < n; ++k) {
        GameObject* o = list[k].get();
        if (o && o->activeInHierarchy()) {
            index = k;
            break;
        }
    }
    if (GameObject* o = list[index].get()) selection().setSelected(o);
    if (AudioSource* a = audioSource.get(); a && nextClip) a->playOneShot(nextClip);
}

void JoystickButtonControl::makeSelection(GameObject* c) {
    if (c && c->activeInHierarchy()) {
        if (auto* b = c->getComponent<Button>()) {
            if (b->interactable) b->click();
        } else if (auto* s = c->getComponent<Slider>()) {
            if (s->interactable) {
                // Steps of 0.1 in floats overshoot the maximum by a hair (0.9
                // + 0.1 is 1.0000001): a step that lands on the maximum within
                // a tolerance far below a step stops there, the next one wraps.
                const float next = s->value() + 0.1f;
                const float tolerance = 1e-4f * std::abs(s->maxValue - s->minValue);
                if (std::abs(next - s->maxValue) <= tolerance) s->setValue(s->maxValue);
                else s->setValue(next < s->maxValue ? next : 0.f);
                c->setActive(false);
                c->setActive(true);
            }
        } else if (auto* d = c->getComponent<Dropdown>(); d && interactable(c) && !d->options.empty()) {
            // With only a stick and one button there is no way to walk an
            // open list: a press steps to the next choice, round the end.
            d->setValue((d->value() + 1) % static_cast<int>(d->options.size()));
        }
    }
    // A press usually changes the screen: search again next time.
    if (totalActiveCanvas > 1) oldCanvases.assign(1, ObjRef());
}

}  // namespace vk
