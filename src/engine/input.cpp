#include "platform/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/ui.h"

namespace vk {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string padKey(int pad, std::string_view control) { return std::to_string(pad) + ":" + lower(control); }

InputBinding keys(std::string name, std::string positive, std::string negative = {}) {
    InputBinding b;
    b.name = std::move(name);
    b.positiveKey = std::move(positive);
    b.negativeKey = std::move(negative);
    return b;
}

InputBinding padButtons(std::string name, int pad, std::string positive, std::string negative = {}) {
    InputBinding b;
    b.name = std::move(name);
    b.pad = pad;
    b.padButton = std::move(positive);
    b.padNegativeButton = std::move(negative);
    return b;
}

InputBinding padAxis(std::string name, int pad, std::string axis, bool invert = false) {
    InputBinding b;
    b.name = std::move(name);
    b.pad = pad;
    b.padAxis = std::move(axis);
    b.invertAxis = invert;
    return b;
}

// Members a binding may carry; anything else is a typo worth reporting.
const char* const kMembers[] = {"name",      "positiveKey", "negativeKey", "pad",     "padButton",
                                "padNegativeButton", "padAxis", "invertAxis", "deadZone"};

// Reads one binding; on a fault, says what is wrong in `why`.
bool parseBinding(const nlohmann::json& j, size_t index, InputBinding& out, std::string& why) {
    const std::string where = "binding " + std::to_string(index);
    if (!j.is_object()) {
        why = where + " is not an object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(std::begin(kMembers), std::end(kMembers), it.key()) == std::end(kMembers)) {
            why = where + " has an unknown member \"" + it.key() + "\"";
            return false;
        }
    }
    auto text = [&](const char* member, std::string& field) {
        if (!j.contains(member)) return true;
        if (!j[member].is_string()) {
            why = where + ": \"" + member + "\" must be a text";
            return false;
        }
        field = j[member].get<std::string>();
        return true;
    };
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        why = where + " has no \"name\" text";
        return false;
    }
    out.name = j["name"].get<std::string>();
    const std::string named = where + " (\"" + out.name + "\")";
    if (!text("positiveKey", out.positiveKey) || !text("negativeKey", out.negativeKey) ||
        !text("padButton", out.padButton) || !text("padNegativeButton", out.padNegativeButton) ||
        !text("padAxis", out.padAxis))
        return false;
    out.positiveKey = lower(out.positiveKey);
    out.negativeKey = lower(out.negativeKey);
    out.padButton = lower(out.padButton);
    out.padNegativeButton = lower(out.padNegativeButton);
    out.padAxis = lower(out.padAxis);
    if (j.contains("pad")) {
        if (!j["pad"].is_number_integer() || j["pad"].get<int>() < 0 || j["pad"].get<int>() > 15) {
            why = named + ": \"pad\" must be a whole number from 0 to 15";
            return false;
        }
        out.pad = j["pad"].get<int>();
    }
    if (j.contains("invertAxis")) {
        if (!j["invertAxis"].is_boolean()) {
            why = named + ": \"invertAxis\" must be true or false";
            return false;
        }
        out.invertAxis = j["invertAxis"].get<bool>();
    }
    if (j.contains("deadZone")) {
        if (!j["deadZone"].is_number() || j["deadZone"].get<double>() < 0.0 || j["deadZone"].get<double>() >= 1.0) {
            why = named + ": \"deadZone\" must be a number from 0 up to (not including) 1";
            return false;
        }
        out.deadZone = j["deadZone"].get<float>();
    }
    const bool padControls = !out.padButton.empty() || !out.padNegativeButton.empty() || !out.padAxis.empty();
    if (padControls && out.pad < 0) {
        why = named + " names a pad control but no \"pad\"";
        return false;
    }
    if (out.positiveKey.empty() && out.negativeKey.empty() && !padControls) {
        why = named + " binds no key and no pad control";
        return false;
    }
    return true;
}

}  // namespace

Input::Input(Engine& engine) : engine_(engine), bindings_(defaultBindings()) {
    loadBindings(engine_.config().contentDir + "/input/bindings.json");
}

std::vector<InputBinding> Input::defaultBindings() {
    std::vector<InputBinding> d;
    // Fighter 1 on the left of the keyboard, fighter 2 on the arrows and keypad.
    struct KeySet {
        const char* suffix;
        const char *right, *left, *up, *down;
        const char *highPunch, *lowPunch, *highKick, *lowKick, *power, *block, *taunt, *superCharge;
        const char *submit, *submitAlt, *cancel, *cancelAlt, *pause;
    };
    const KeySet sets[] = {
        {"", "d", "a", "w", "s", "f", "g", "h", "j", "r", "t", "y", "u", "return", "space", "backspace", "escape",
         "escape"},
        {"2", "right", "left", "up", "down", "keypad 1", "keypad 2", "keypad 3", "keypad 4", "keypad 5",
         "keypad 6", "keypad 7", "keypad 8", "keypad enter", "", "keypad 0", "", ""},
    };
    for (int pad = 0; pad < 2; ++pad) {
        const KeySet& k = sets[pad];
        const std::string s = k.suffix;
        d.push_back(keys("Horizontal" + s, k.right, k.left));
        d.push_back(padAxis("Horizontal" + s, pad, "leftx"));
        d.push_back(padButtons("Horizontal" + s, pad, "dpright", "dpleft"));
        d.push_back(keys("Vertical" + s, k.up, k.down));
        d.push_back(padAxis("Vertical" + s, pad, "lefty", true));
        d.push_back(padButtons("Vertical" + s, pad, "dpup", "dpdown"));
        // Face buttons: punches on the left and top, kicks on the bottom and right.
        d.push_back(keys("HighPunch" + s, k.highPunch));
        d.push_back(padButtons("HighPunch" + s, pad, "y"));
        d.push_back(keys("LowPunch" + s, k.lowPunch));
        d.push_back(padButtons("LowPunch" + s, pad, "x"));
        d.push_back(keys("HighKick" + s, k.highKick));
        d.push_back(padButtons("HighKick" + s, pad, "b"));
        d.push_back(keys("LowKick" + s, k.lowKick));
        d.push_back(padButtons("LowKick" + s, pad, "a"));
        d.push_back(keys("Power" + s, k.power));
        d.push_back(padButtons("Power" + s, pad, "rightshoulder"));
        d.push_back(keys("Block" + s, k.block));
        d.push_back(padButtons("Block" + s, pad, "leftshoulder"));
        d.push_back(keys("Taunt" + s, k.taunt));
        d.push_back(padAxis("Taunt" + s, pad, "lefttrigger"));
        d.push_back(keys("SuperCharge" + s, k.superCharge));
        d.push_back(padAxis("SuperCharge" + s, pad, "righttrigger"));
        d.push_back(keys("Submit" + s, k.submit));
        if (*k.submitAlt) d.push_back(keys("Submit" + s, k.submitAlt));
        d.push_back(padButtons("Submit" + s, pad, "a"));
        d.push_back(keys("Cancel" + s, k.cancel));
        if (*k.cancelAlt) d.push_back(keys("Cancel" + s, k.cancelAlt));
        d.push_back(padButtons("Cancel" + s, pad, "b"));
        d.push_back(padButtons("Cancel" + s, pad, "back"));
        // Start pauses a fight; it is not a submit, or the press that paused
        // would also choose the pause menu's first entry.
        if (*k.pause) d.push_back(keys("Pause" + s, k.pause));
        d.push_back(padButtons("Pause" + s, pad, "start"));
    }
    return d;
}

bool Input::loadBindings(const std::string& path) {
    auto fallBack = [&](const std::string& why) {
        engine_.log().line("input bindings " + path + ": " + why + "; using the built-in defaults");
        bindings_ = defaultBindings();
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fallBack("the file is missing or unreadable");
    std::stringstream buf;
    buf << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(buf.str(), nullptr, false);
    if (doc.is_discarded()) return fallBack("is not valid JSON");
    if (!doc.is_object() || !doc.contains("bindings") || !doc["bindings"].is_array())
        return fallBack("has no \"bindings\" list");
    std::vector<InputBinding> loaded;
    const auto& list = doc["bindings"];
    for (size_t i = 0; i < list.size(); ++i) {
        InputBinding b;
        std::string why;
        if (!parseBinding(list[i], i, b, why)) return fallBack(why);
        loaded.push_back(std::move(b));
    }
    if (loaded.empty()) return fallBack("has an empty \"bindings\" list");
    bindings_ = std::move(loaded);
    unknownNamesSaid_.clear();
    return true;
}

void Input::setBindings(std::vector<InputBinding> bindings) {
    for (auto& b : bindings) {
        b.positiveKey = lower(b.positiveKey);
        b.negativeKey = lower(b.negativeKey);
        b.padButton = lower(b.padButton);
        b.padNegativeButton = lower(b.padNegativeButton);
        b.padAxis = lower(b.padAxis);
    }
    bindings_ = std::move(bindings);
    unknownNamesSaid_.clear();
}

// --- Reading -----------------------------------------------------------------

bool Input::padHeld(int pad, const std::string& control) const {
    if (pad < 0 || control.empty()) return false;
    auto it = padControls_.find(padKey(pad, control));
    return it != padControls_.end() && it->second > kButtonThreshold;
}

bool Input::padWentDown(int pad, const std::string& control) const {
    return pad >= 0 && !control.empty() && padDown_.count(padKey(pad, control)) > 0;
}

float Input::axisOf(const InputBinding& b) const {
    float best = 0.f;
    auto consider = [&best](float v) {
        if (std::fabs(v) > std::fabs(best)) best = v;
    };
    // Opposite keys held together cancel, as on a stick held in the middle.
    float keyValue = (getKey(b.positiveKey) ? 1.f : 0.f) - (getKey(b.negativeKey) ? 1.f : 0.f);
    consider(keyValue);
    if (b.pad >= 0) {
        float buttons = (padHeld(b.pad, b.padButton) ? 1.f : 0.f) - (padHeld(b.pad, b.padNegativeButton) ? 1.f : 0.f);
        consider(buttons);
        if (!b.padAxis.empty()) {
            auto it = padControls_.find(padKey(b.pad, b.padAxis));
            if (it != padControls_.end()) {
                float v = std::clamp(it->second, -1.f, 1.f);
                if (b.invertAxis) v = -v;
                if (std::fabs(v) >= b.deadZone) consider(v);
            }
        }
    }
    return best;
}

bool Input::heldOf(const InputBinding& b) const {
    if (getKey(b.positiveKey) || getKey(b.negativeKey)) return true;
    if (padHeld(b.pad, b.padButton) || padHeld(b.pad, b.padNegativeButton)) return true;
    if (!b.padAxis.empty() && b.pad >= 0) {
        // A trigger pulled, or a stick pushed either way.
        auto it = padControls_.find(padKey(b.pad, b.padAxis));
        if (it != padControls_.end() && std::fabs(it->second) > kButtonThreshold) return true;
    }
    return false;
}

bool Input::downOf(const InputBinding& b) const {
    return getKeyDown(b.positiveKey) || getKeyDown(b.negativeKey) || padWentDown(b.pad, b.padButton) ||
           padWentDown(b.pad, b.padNegativeButton) || padWentDown(b.pad, b.padAxis);
}

bool Input::anyBinding(std::string_view name) const {
    for (auto& b : bindings_)
        if (b.name == name) return true;
    if (!unknownNamesSaid_.count(name)) {
        unknownNamesSaid_.emplace(name);
        engine_.log().line("input: no binding for the name \"" + std::string(name) + "\"");
    }
    return false;
}

float Input::getAxis(std::string_view name) const {
    float best = 0.f;
    bool found = false;
    for (auto& b : bindings_) {
        if (b.name != name) continue;
        found = true;
        float v = axisOf(b);
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    if (!found) anyBinding(name);
    return best;
}

bool Input::anyBindingOf(std::string_view name, bool (Input::*test)(const InputBinding&) const) const {
    bool found = false;
    for (auto& b : bindings_) {
        if (b.name != name) continue;
        found = true;
        if ((this->*test)(b)) return true;
    }
    if (!found) anyBinding(name);
    return false;
}

bool Input::getButton(std::string_view name) const { return anyBindingOf(name, &Input::heldOf); }

bool Input::getButtonDown(std::string_view name) const { return anyBindingOf(name, &Input::downOf); }

bool Input::getKey(std::string_view key) const {
    if (key.empty()) return false;
    auto it = keys_.find(lower(key));
    return it != keys_.end() && it->second;
}

bool Input::getKeyDown(std::string_view key) const { return !key.empty() && keysDown_.count(lower(key)) > 0; }

bool Input::anyKeyDown() const { return !keysDown_.empty() || !padDown_.empty(); }

// --- Virtual axes --------------------------------------------------------------

bool Input::virtualAxisExists(std::string_view name) const { return virtual_.find(name) != virtual_.end(); }

void Input::registerVirtualAxis(std::string_view name) {
    if (!virtualAxisExists(name)) virtual_.emplace(std::string(name), 0.f);
}

void Input::removeVirtualAxis(std::string_view name) {
    auto it = virtual_.find(name);
    if (it != virtual_.end()) virtual_.erase(it);
}

void Input::setVirtualAxis(std::string_view name, float value) {
    auto it = virtual_.find(name);
    if (it == virtual_.end())
        virtual_.emplace(std::string(name), value);
    else
        it->second = value;
}

float Input::virtualAxis(std::string_view name) const {
    auto it = virtual_.find(name);
    return it == virtual_.end() ? 0.f : it->second;
}

// --- Backend side --------------------------------------------------------------

void Input::setKey(std::string_view key, bool down) {
    if (key.empty()) return;
    std::string k = lower(key);
    bool& held = keys_[k];
    // Key repeat from the window system must not count as new presses.
    if (down && !held) pendingKeys_.insert(k);
    held = down;
}

void Input::setPadButton(int pad, std::string_view button, bool down) {
    if (pad < 0 || button.empty()) return;
    std::string k = padKey(pad, button);
    float& v = padControls_[k];
    if (down && v <= kButtonThreshold) pendingPad_.insert(k);
    v = down ? 1.f : 0.f;
}

void Input::setPadAxis(int pad, std::string_view axis, float value) {
    if (pad < 0 || axis.empty() || std::isnan(value)) return;
    std::string k = padKey(pad, axis);
    float& v = padControls_[k];
    value = std::clamp(value, -1.f, 1.f);
    // A trigger or stick crossing the button threshold is a press.
    if (std::fabs(value) > kButtonThreshold && std::fabs(v) <= kButtonThreshold) pendingPad_.insert(k);
    v = value;
}

void Input::clearPad(int pad) {
    const std::string prefix = std::to_string(pad) + ":";
    for (auto it = padControls_.begin(); it != padControls_.end();) {
        if (it->first.rfind(prefix, 0) == 0)
            it = padControls_.erase(it);
        else
            ++it;
    }
}

void Input::beginFrame() {
    keysDown_ = std::move(pendingKeys_);
    pendingKeys_.clear();
    padDown_ = std::move(pendingPad_);
    pendingPad_.clear();
    engine_.ui().navigate();
}

}  // namespace vk
