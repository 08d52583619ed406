/*
 * Translates SDL events for whichever engine is attached, keeping two tables between events: the
 * open game pads with their slots, and the pointer id each touching finger holds. handle() is the
 * entry point; it looks a device or finger up in those tables and then calls Input or Ui. Adding
 * or removing a pad, and attach(), send the whole name list to Input again, so an engine attached
 * later still learns of the pads. setWindowSize() has to follow the window, because mouse and
 * finger positions are converted with that size.
 */
#include "engine/sdl/input_bridge.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace vk::sdl {

// SDL gives an empty string for a key it has no name for; handle() then passes nothing on to
// Input.
std::string keyName(SDL_Keycode key) {
    return asciiLower(SDL_GetKeyName(key));
}

bool typesIntoField(SDL_Keycode key) {
    if (key >= SDLK_SPACE && key <= SDLK_z) return true;  // the printable keys (SDL names them by their ASCII)
    // SDL numbers the keypad digits 1 to 9 and then 0, so this range covers all ten.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_0) return true;
    switch (key) {
        case SDLK_BACKSPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_KP_PERIOD:
        case SDLK_KP_DIVIDE:
        case SDLK_KP_MULTIPLY:
        case SDLK_KP_MINUS:
        case SDLK_KP_PLUS:
            return true;
        default:
            return false;
    }
}

float padAxisValue(SDL_GameControllerAxis axis, Sint16 raw) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1, which the clamp cuts off.
    float v = std::clamp(static_cast<float>(raw) / 32767.f, -1.f, 1.f);
    bool trigger = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    // Triggers skip the dead zone because they rest at one end, not in a centre. Values outside it
    // are not rescaled: a raw 3276 (about 0.10) becomes 0, while 16384 stays about 0.5.
    if (!trigger && std::abs(v) < kStickDeadZone) v = 0.f;
    return v;
}

InputBridge::~InputBridge() { closeAll(); }

void InputBridge::attach(Engine& engine) {
    // What is held now is released in the engine it went down in; its real
    // release will reach the other engine, which never saw it go down.
    if (engine_ && engine_ != &engine) {
        engine_->input().releaseAll();
        engine_->ui().releasePointers();
    }
    // Set after the release above, which still has to go through the old engine.
    engine_ = &engine;
    publishControllers();
}

// The entries stay in the list with a null controller, so a second call, such as the destructor's,
// closes nothing twice.
void InputBridge::closeAll() {
    for (auto& p : pads_)
        if (p.gc) SDL_GameControllerClose(p.gc), p.gc = nullptr;
}

// The pointer leads into pads_, so it holds only until the next addPad() or removePad(), which
// move the entries.
const InputBridge::Pad* InputBridge::pad(SDL_JoystickID id) const {
    for (auto& p : pads_)
        if (p.id == id) return &p;
    return nullptr;
}

int InputBridge::addPad(SDL_JoystickID id, std::string name, SDL_GameController* gc) {
    // A known id keeps its slot and the passed gc is not stored; handle() checks for this first
    // and closes its extra handle itself.
    if (const Pad* p = pad(id)) return p->slot;
    // Slots are reused: with 0 and 2 taken the new pad gets 1. The log counts from 1, so it reads
    // "game pad 2".
    int slot = 0;
    while (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.slot == slot; })) ++slot;
    engine_->log().line("game pad " + std::to_string(slot + 1) + " connected: " + name);
    pads_.push_back({id, slot, std::move(name), gc});
    // Kept in slot order, which firstPadSlot() relies on when it takes the front entry.
    std::sort(pads_.begin(), pads_.end(), [](const Pad& a, const Pad& b) { return a.slot < b.slot; });
    publishControllers();
    return slot;
}

void InputBridge::removePad(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    if (it == pads_.end()) return;
    // Release whatever it held so no control stays pressed after unplugging.
    engine_->input().clearPad(it->slot);
    engine_->log().line("game pad " + std::to_string(it->slot + 1) + " disconnected");
    if (it->gc) SDL_GameControllerClose(it->gc);
    // The other pads keep their slots; the freed one goes to the next pad plugged in.
    pads_.erase(it);
    publishControllers();
}

SDL_GameController* InputBridge::padController(int slot) const {
    for (auto& p : pads_)
        if (p.slot == slot) return p.gc;
    return nullptr;
}

int InputBridge::firstPadSlot() const { return pads_.empty() ? -1 : pads_.front().slot; }

void InputBridge::publishControllers() {
    std::vector<std::string> names;
    for (auto& p : pads_) names.push_back(p.name);
    engine_->input().setControllers(std::move(names));
}

Vec2 InputBridge::toReference(float wx, float wy) const {
    return UiFrame::forWindow(winW_, winH_).toReference(wx, wy);
}

int InputBridge::fingerPointer(SDL_FingerID f, bool create) {
    auto it = fingers_.find(f);
    if (it != fingers_.end()) return it->second;
    // A move or lift of a finger whose press was not recorded gets -1, and handle() drops it.
    if (!create) return -1;
    // Pointer 0 is the mouse; fingers take the lowest free id from 1.
    int id = 1;
    // The break leaves before ++id runs, so the free id survives the loop: with fingers on 1 and 3
    // this ends at 2.
    for (bool used = true; used; ++id) {
        used = false;
        for (auto& [k, v] : fingers_)
            if (v == id) used = true;
        if (!used) break;
    }
    fingers_[f] = id;
    return id;
}

bool InputBridge::handle(const SDL_Event& e) {
    Input& in = engine_->input();
    Ui& ui = engine_->ui();
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            InputField* typing = ui.focusedField();
            // A focused field that cannot be used counts as no field, so its keys go to the game.
            if (typing && !typing->interactable) typing = nullptr;
            // Repeats stop here, so Input sees one press for a key however long it is held.
            if (down && e.key.repeat) {
                // Held backspace keeps deleting, as in any text box.
                if (typing && e.key.keysym.sym == SDLK_BACKSPACE) typing->backspace();
                return true;
            }
            // While a field takes the keyboard, the keys that type or edit
            // its text are its own: "s" must not walk the menu, Backspace
            // must not go back a screen, Enter must not press a button.
            // Releases always pass, so no key stays held.
            if (down && typing && typesIntoField(e.key.keysym.sym)) {
                if (e.key.keysym.sym == SDLK_BACKSPACE) typing->backspace();
                if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) typing->submit();
                return true;
            }
            std::string name = keyName(e.key.keysym.sym);
            if (!name.empty()) in.setKey(name, down);
            return true;
        }
        // The characters themselves arrive here; the key-down branch above only handles Backspace
        // and Enter, so a letter is typed once.
        case SDL_TEXTINPUT:
            if (InputField* f = ui.focusedField(); f && f->interactable) f->typeText(e.text.text);
            return true;
        // For this event `which` is a device index, while the removed, button and axis events
        // carry the instance id. That is why the id is read from the opened controller.
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) {
                engine_->log().line(std::string("a game pad was plugged in but cannot be opened: ") + SDL_GetError());
                return true;
            }
            const char* n = SDL_GameControllerName(gc);
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            if (pad(id)) {
                SDL_GameControllerClose(gc);  // already open (added at start and again by the event)
                return true;
            }
            addPad(id, n ? n : "Game pad", gc);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            removePad(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const Pad* p = pad(e.cbutton.which);
            const char* n = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (p && n) in.setPadButton(p->slot, n, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const Pad* p = pad(e.caxis.which);
            auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
            const char* n = SDL_GameControllerGetStringForAxis(axis);
            if (p && n) in.setPadAxis(p->slot, n, padAxisValue(axis, e.caxis.value));
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as finger events; SDL's mouse copies of them are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            if (e.type == SDL_MOUSEBUTTONDOWN) engine_->input().noteSource(InputSource::Mouse);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                ui.pointerDown(0, toReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            else
                ui.pointerUp(0, toReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            ui.pointerMove(0, toReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window: 0.5 across a 1280 wide window
            // is 640.
            Vec2 pos = toReference(e.tfinger.x * static_cast<float>(winW_), e.tfinger.y * static_cast<float>(winH_));
            int id = fingerPointer(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) return true;
            if (e.type == SDL_FINGERDOWN) {
                engine_->input().noteSource(InputSource::Touch);
                ui.pointerDown(id, pos);
            } else if (e.type == SDL_FINGERMOTION) {
                ui.pointerMove(id, pos);
            } else {
                // The finger's id is forgotten last, after Ui has seen both the lift and the
                // pointer leaving, and is then free for another finger.
                ui.pointerUp(id, pos);
                ui.pointerLeave(id);
                fingers_.erase(e.tfinger.fingerId);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) ui.pointerLeave(0);
            return true;
        default:
            return false;
    }
}

}  // namespace vk::sdl
