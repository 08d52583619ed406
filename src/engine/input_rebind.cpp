// Rebinding: the slots a player can rebind, what each has bound, a new key
// or pad control for one of them with its conflicts settled, and the listen
// for the next press that the controls panel starts. The player's bindings
// file is read and written in input.cpp, next to the file format.
#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/text.h"

namespace vk {

namespace {

// The fields of one binding that hold a slot's controls: keys by the way of
// the axis; pad buttons likewise; triggers only for a button or the
// positive way (a trigger reads 0 to 1). Sticks are never a slot's.
std::string* keyField(InputBinding& b, const ControlSlot& s) { return s.direction < 0 ? &b.negativeKey : &b.positiveKey; }
const std::string* keyField(const InputBinding& b, const ControlSlot& s) {
    return s.direction < 0 ? &b.negativeKey : &b.positiveKey;
}
std::string* padField(InputBinding& b, const ControlSlot& s) {
    return s.direction < 0 ? &b.padNegativeButton : &b.padButton;
}
bool padTrigger(const InputBinding& b, const ControlSlot& s) {
    return s.direction >= 0 && Input::isTriggerName(b.padAxis);
}
bool onPlayersPad(const InputBinding& b, const ControlSlot& s) { return b.name == s.name && b.pad == s.player; }

bool bindsNothing(const InputBinding& b) {
    const bool pad = b.pad >= 0 && (!b.padButton.empty() || !b.padNegativeButton.empty() || !b.padAxis.empty());
    return b.positiveKey.empty() && b.negativeKey.empty() && !pad;
}
bool hasPadControls(const InputBinding& b) {
    return b.pad >= 0 && (!b.padButton.empty() || !b.padNegativeButton.empty() || !b.padAxis.empty());
}

// Whether a control can serve a slot at all.
bool fits(const ControlSlot& s, ControlKind kind, const std::string& c) {
    if (kind == ControlKind::Key) return Input::isKeyName(c) && c != "escape";  // Escape cancels a listen
    if (Input::isPadButtonName(c)) return true;
    return Input::isTriggerName(c) && s.direction >= 0;
}

void addUnique(std::vector<std::string>& list, const std::string& v) {
    if (!v.empty() && std::find(list.begin(), list.end(), v) == list.end()) list.push_back(v);
}

// The slot's controls of one kind out of the bindings: all of them, or just `only`.
void clearControls(std::vector<InputBinding>& bindings, const ControlSlot& s, ControlKind kind,
                   const std::string* only = nullptr) {
    auto matches = [&](const std::string& v) { return !v.empty() && (!only || v == *only); };
    for (InputBinding& b : bindings) {
        if (b.name != s.name) continue;
        if (kind == ControlKind::Key) {
            if (matches(*keyField(b, s))) keyField(b, s)->clear();
            continue;
        }
        if (b.pad != s.player) continue;
        if (matches(*padField(b, s))) padField(b, s)->clear();
        if (padTrigger(b, s) && matches(b.padAxis)) b.padAxis.clear();
    }
}

// Puts a control into the slot's first binding of the same kind that has
// room for it (a key binding for a key, a button binding of the player's
// pad for a button), else a binding of its own.
void placeControl(std::vector<InputBinding>& bindings, const ControlSlot& s, ControlKind kind, const std::string& c) {
    InputBinding fresh;
    fresh.name = s.name;
    if (kind == ControlKind::Key) {
        for (InputBinding& b : bindings)
            if (b.name == s.name && !hasPadControls(b) && keyField(b, s)->empty()) {
                *keyField(b, s) = c;
                return;
            }
        *keyField(fresh, s) = c;
    } else if (Input::isTriggerName(c)) {
        fresh.pad = s.player;
        fresh.padAxis = c;
    } else {
        for (InputBinding& b : bindings)
            if (onPlayersPad(b, s) && b.padAxis.empty() && b.positiveKey.empty() && b.negativeKey.empty() &&
                padField(b, s)->empty()) {
                *padField(b, s) = c;
                return;
            }
        fresh.pad = s.player;
        *padField(fresh, s) = c;
    }
    // Next to the slot's other bindings, so the file reads action by action.
    auto last = std::find_if(bindings.rbegin(), bindings.rend(), [&](const InputBinding& b) { return b.name == s.name; });
    bindings.insert(last == bindings.rend() ? bindings.end() : last.base(), std::move(fresh));
}

}  // namespace

const std::vector<ControlSlot>& Input::controlSlots() {
    static const std::vector<ControlSlot> slots = [] {
        // The menus walk with the directions too (the built-in navigation
        // and the controller menus read them), so the directions belong to
        // both: a direction and "Submit" must not share a key.
        constexpr unsigned both = kFightControls | kMenuControls;
        struct Row {
            const char* base;
            int direction;
            unsigned contexts;
        };
        const Row rows[] = {{"Horizontal", -1, both},        {"Horizontal", 1, both},
                            {"Vertical", 1, both},           {"Vertical", -1, both},
                            {"HighPunch", 0, kFightControls}, {"LowPunch", 0, kFightControls},
                            {"HighKick", 0, kFightControls},  {"LowKick", 0, kFightControls},
                            {"Power", 0, kFightControls},     {"Block", 0, kFightControls},
                            {"Taunt", 0, kFightControls},     {"SuperCharge", 0, kFightControls},
                            {"Submit", 0, kMenuControls},     {"Cancel", 0, kMenuControls}};
        std::vector<ControlSlot> out;
        for (int player = 0; player < 2; ++player)
            for (const Row& r : rows)
                out.push_back({std::string(r.base) + (player == 0 ? "" : "2"), r.direction, player, r.contexts});
        return out;
    }();
    return slots;
}

std::vector<std::string> Input::keysOf(const ControlSlot& slot) const {
    std::vector<std::string> out;
    for (const InputBinding& b : bindings_)
        if (b.name == slot.name) addUnique(out, *keyField(b, slot));
    return out;
}

std::vector<std::string> Input::padControlsOf(const ControlSlot& slot) const {
    std::vector<std::string> out;
    for (const InputBinding& b : bindings_) {
        if (!onPlayersPad(b, slot)) continue;
        addUnique(out, slot.direction < 0 ? b.padNegativeButton : b.padButton);
        if (padTrigger(b, slot)) addUnique(out, b.padAxis);
    }
    return out;
}

std::optional<Rebinding> Input::rebind(const ControlSlot& asked, ControlKind kind, std::string_view control) {
    // The full slot (its player and contexts) when it is one of ours.
    ControlSlot slot = asked;
    for (const ControlSlot& s : controlSlots())
        if (s == asked) slot = s;
    const std::string c = asciiLower(control);
    if (!fits(slot, kind, c)) return std::nullopt;

    auto controlsOf = [&](const ControlSlot& s) { return kind == ControlKind::Key ? keysOf(s) : padControlsOf(s); };
    Rebinding r;
    r.slot = slot;
    r.kind = kind;
    r.control = c;
    const std::vector<std::string> before = controlsOf(slot);
    r.previous = before.empty() ? std::string() : before.front();
    if (before.size() == 1 && before.front() == c) {
        r.saved = true;  // nothing changes, nothing to write
        return r;
    }
    // What the slot gives up, for a slot that loses its only control to it.
    std::string giveAway;
    for (const std::string& b : before)
        if (b != c) {
            giveAway = b;
            break;
        }

    clearControls(bindings_, slot, kind);
    placeControl(bindings_, slot, kind, c);
    for (const ControlSlot& other : controlSlots()) {
        if (other == slot || !(other.contexts & slot.contexts)) continue;
        if (kind == ControlKind::Pad && other.player != slot.player) continue;  // another pad
        std::vector<std::string> had = controlsOf(other);
        if (std::find(had.begin(), had.end(), c) == had.end()) continue;
        clearControls(bindings_, other, kind, &c);
        Rebinding::Taken taken{other, {}};
        const std::vector<std::string> left = controlsOf(other);
        if (!left.empty()) {
            taken.given = left.front();
        } else if (!giveAway.empty() && fits(other, kind, giveAway)) {
            placeControl(bindings_, other, kind, giveAway);
            taken.given = giveAway;
            giveAway.clear();
        }
        r.conflicts.push_back(std::move(taken));
    }
    bindings_.erase(std::remove_if(bindings_.begin(), bindings_.end(), bindsNothing), bindings_.end());
    unknownNamesSaid_.clear();
    changed();
    r.saved = saveUserBindings();
    return r;
}

void Input::beginCapture(const ControlSlot& slot, ControlKind kind) {
    ControlSlot full = slot;
    for (const ControlSlot& s : controlSlots())
        if (s == slot) full = s;
    capture_ = Capture{full, kind};
    outcome_.reset();
}

void Input::cancelCapture() {
    if (capture_) endCapture(std::nullopt);
}

std::optional<CaptureOutcome> Input::takeCaptureOutcome() {
    std::optional<CaptureOutcome> out = std::move(outcome_);
    outcome_.reset();
    return out;
}

void Input::endCapture(std::optional<Rebinding> r) {
    outcome_ = CaptureOutcome{capture_->slot, capture_->kind, std::move(r)};
    capture_.reset();
}

bool Input::captureKey(const std::string& key) {
    if (!capture_) return false;
    if (key == "escape") {
        cancelCapture();
    } else if (capture_->kind == ControlKind::Key) {
        // A key SDL has no name for cannot be written down: keep listening.
        if (auto r = rebind(capture_->slot, ControlKind::Key, key)) endCapture(std::move(r));
    }
    // Any other key while listening for a pad press is swallowed too: it
    // must not walk the menu under the listen.
    return true;
}

bool Input::capturePad(const std::string& control) {
    if (!capture_) return false;
    if (capture_->kind == ControlKind::Key) {
        // A pad player who opened a key listen by mistake gets out with any button.
        cancelCapture();
        return true;
    }
    // A trigger for a negative way cannot serve: keep listening.
    if (auto r = rebind(capture_->slot, ControlKind::Pad, control)) endCapture(std::move(r));
    return true;
}

}  // namespace vk
