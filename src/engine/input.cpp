#include "platform/input.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/content_file.h"
#include "platform/engine.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace vk {

namespace {

// A control's name as the tables hold it: in ASCII lower case, and for a
// pad control after its pad's number ("1:dpleft"). The reads every step
// makes go through it with no string built: a name already in lower case
// (what the bindings hold) is taken as it is, another one of a length any
// control has is written here.
class ControlName {
public:
    explicit ControlName(std::string_view name) {
        if (isAsciiLower(name))
            view_ = name;
        else
            write({}, name);
    }
    ControlName(int pad, std::string_view control) {
        char number[12];
        const auto end = std::to_chars(number, number + sizeof number, pad).ptr;
        write(std::string_view(number, static_cast<size_t>(end - number)), control);
    }
    ControlName(const ControlName&) = delete;
    ControlName& operator=(const ControlName&) = delete;

    std::string_view view() const { return view_; }

private:
    void write(std::string_view pad, std::string_view name) {
        const size_t size = pad.size() + (pad.empty() ? 0 : 1) + name.size();
        char* out = buffer_;
        if (size > sizeof buffer_) {
            long_.resize(size);  // no key or pad control is this long: a stray name
            out = long_.data();
        }
        char* at = std::copy(pad.begin(), pad.end(), out);
        if (!pad.empty()) *at++ = ':';
        for (char c : name) *at++ = asciiLower(c);
        view_ = std::string_view(out, size);
    }

    char buffer_[48];
    std::string long_;
    std::string_view view_;
};

std::string padKey(int pad, std::string_view control) { return std::string(ControlName(pad, control).view()); }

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

// SDL's names (in lower case) of the keys that are not one character: a
// character key is named by its character, whatever the keyboard layout.
const char* const kLongKeyNames[] = {
    "return", "escape", "backspace", "tab", "space", "capslock", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8",
    "f9", "f10", "f11", "f12", "printscreen", "scrolllock", "pause", "insert", "home", "pageup", "delete", "end",
    "pagedown", "right", "left", "down", "up", "numlock", "keypad /", "keypad *", "keypad -", "keypad +",
    "keypad enter", "keypad 1", "keypad 2", "keypad 3", "keypad 4", "keypad 5", "keypad 6", "keypad 7", "keypad 8",
    "keypad 9", "keypad 0", "keypad .", "application", "power", "keypad =", "f13", "f14", "f15", "f16", "f17",
    "f18", "f19", "f20", "f21", "f22", "f23", "f24", "execute", "help", "menu", "select", "stop", "again", "undo",
    "cut", "copy", "paste", "find", "mute", "volumeup", "volumedown", "keypad ,", "keypad = (as400)", "alterase",
    "sysreq", "cancel", "clear", "prior", "separator", "out", "oper", "clear / again", "crsel", "exsel",
    "keypad 00", "keypad 000", "thousandsseparator", "decimalseparator", "currencyunit", "currencysubunit",
    "keypad (", "keypad )", "keypad {", "keypad }", "keypad tab", "keypad backspace", "keypad a", "keypad b",
    "keypad c", "keypad d", "keypad e", "keypad f", "keypad xor", "keypad ^", "keypad %", "keypad <", "keypad >",
    "keypad &", "keypad &&", "keypad |", "keypad ||", "keypad :", "keypad #", "keypad space", "keypad @",
    "keypad !", "keypad memstore", "keypad memrecall", "keypad memclear", "keypad memadd", "keypad memsubtract",
    "keypad memmultiply", "keypad memdivide", "keypad +/-", "keypad clear", "keypad clearentry", "keypad binary",
    "keypad octal", "keypad decimal", "keypad hexadecimal", "left ctrl", "left shift", "left alt", "left gui",
    "right ctrl", "right shift", "right alt", "right gui", "modeswitch", "audionext", "audioprev", "audiostop",
    "audioplay", "audiomute", "mediaselect", "www", "mail", "calculator", "computer", "ac search", "ac home",
    "ac back", "ac forward", "ac stop", "ac refresh", "ac bookmarks", "brightnessdown", "brightnessup",
    "displayswitch", "kbdillumtoggle", "kbdillumdown", "kbdillumup", "eject", "sleep", "app1", "app2",
    "audiorewind", "audiofastforward", "softleft", "softright", "call", "endcall"
};
const char* const kPadButtonNames[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
                                       "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
                                       "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
const char* const kPadAxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};

template <size_t N>
bool among(const char* const (&names)[N], std::string_view n) {
    return std::find(std::begin(names), std::end(names), n) != std::end(names);
}

// One UTF-8 character: a lead byte and its continuation bytes.
bool oneCharacter(std::string_view s) {
    if (s.empty() || utf8Length(s, 0) != s.size()) return false;
    return static_cast<unsigned char>(s[0]) > 0x20 || s.size() > 1;  // no control characters or blanks
}

// Bindings a file may hold: far above the 58 shipped.
constexpr size_t kMaxBindings = 1024;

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
    out.positiveKey = asciiLower(out.positiveKey);
    out.negativeKey = asciiLower(out.negativeKey);
    out.padButton = asciiLower(out.padButton);
    out.padNegativeButton = asciiLower(out.padNegativeButton);
    out.padAxis = asciiLower(out.padAxis);
    // A misspelt control would bind nothing without a word: refuse it here.
    auto known = [&](const char* member, const std::string& v, bool (*isName)(std::string_view), const char* what) {
        if (v.empty() || isName(v)) return true;
        why = named + ": \"" + member + "\": \"" + v + "\" is not " + what;
        return false;
    };
    if (!known("positiveKey", out.positiveKey, Input::isKeyName, "a key name") ||
        !known("negativeKey", out.negativeKey, Input::isKeyName, "a key name") ||
        !known("padButton", out.padButton, Input::isPadButtonName, "a game-pad button name") ||
        !known("padNegativeButton", out.padNegativeButton, Input::isPadButtonName, "a game-pad button name") ||
        !known("padAxis", out.padAxis, Input::isPadAxisName, "a game-pad axis name"))
        return false;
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

// Reads a bindings file: the list, and the names the player left with
// nothing bound ("cleared", only in the player's own file). On a fault
// `why` says what is wrong, to follow the file's name in a log line.
bool readBindingsFile(const ContentFile& file, std::vector<InputBinding>& out, std::vector<std::string>& cleared,
                      std::string& why) {
    nlohmann::json doc = nlohmann::json::parse(file.bytes, nullptr, false);
    if (doc.is_discarded()) {
        why = "is not valid JSON";
        return false;
    }
    if (!doc.is_object() || !doc.contains("bindings") || !doc["bindings"].is_array()) {
        why = "has no \"bindings\" list";
        return false;
    }
    const auto& list = doc["bindings"];
    if (list.size() > kMaxBindings) {
        why = "holds " + std::to_string(list.size()) + " bindings, more than the cap of " +
              std::to_string(kMaxBindings);
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        InputBinding b;
        if (!parseBinding(list[i], i, b, why)) return false;
        out.push_back(std::move(b));
    }
    if (out.empty()) {
        why = "has an empty \"bindings\" list";
        return false;
    }
    if (doc.contains("cleared")) {
        const auto& c = doc["cleared"];
        if (!c.is_array() || c.size() > kMaxBindings) {
            why = "\"cleared\" must be a list of at most " + std::to_string(kMaxBindings) + " names";
            return false;
        }
        for (const auto& n : c) {
            if (!n.is_string() || n.get<std::string>().empty()) {
                why = "\"cleared\" holds something that is not a name";
                return false;
            }
            cleared.push_back(n.get<std::string>());
        }
    }
    return true;
}

nlohmann::json bindingJson(const InputBinding& b) {
    nlohmann::json j;
    j["name"] = b.name;
    if (!b.positiveKey.empty()) j["positiveKey"] = b.positiveKey;
    if (!b.negativeKey.empty()) j["negativeKey"] = b.negativeKey;
    if (b.pad >= 0) j["pad"] = b.pad;
    if (!b.padButton.empty()) j["padButton"] = b.padButton;
    if (!b.padNegativeButton.empty()) j["padNegativeButton"] = b.padNegativeButton;
    if (!b.padAxis.empty()) j["padAxis"] = b.padAxis;
    if (b.invertAxis) j["invertAxis"] = true;
    // Thousandths: a float written in full reads back as a long tail of digits.
    if (b.deadZone != InputBinding{}.deadZone) j["deadZone"] = std::round(static_cast<double>(b.deadZone) * 1000.0) / 1000.0;
    return j;
}

// A name beside `path` not taken yet, so that a second damaged file never
// replaces the first one kept.
std::string asideName(const std::string& path) {
    namespace fs = std::filesystem;
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = path + ".broken-" + std::to_string(stamp);
    std::string name = base;
    std::error_code ec;
    for (int n = 1; fs::exists(name, ec); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

bool Input::isKeyName(std::string_view name) {
    const std::string n = asciiLower(name);
    return oneCharacter(n) || among(kLongKeyNames, n);
}

bool Input::isPadButtonName(std::string_view name) { return among(kPadButtonNames, asciiLower(name)); }

bool Input::isPadAxisName(std::string_view name) { return among(kPadAxisNames, asciiLower(name)); }

bool Input::isTriggerName(std::string_view name) {
    const std::string n = asciiLower(name);
    return n == "lefttrigger" || n == "righttrigger";
}

Input::Input(Engine& engine) : engine_(engine), bindings_(defaultBindings()) {
    loadBindings(engine_.config().contentDir + "/input/bindings.json");
    shipped_ = bindings_;
    loadUserBindings();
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
    // Training's own controls, clear of both fighters' keys: function keys,
    // and Back and the stick clicks of the first pad (its menu has the rest).
    d.push_back(keys("TrainingOverlays", "f4"));
    d.push_back(keys("TrainingFreeze", "f5"));
    d.push_back(padButtons("TrainingFreeze", 0, "back"));
    d.push_back(keys("TrainingStep", "f6"));
    d.push_back(padButtons("TrainingStep", 0, "rightstick"));
    d.push_back(keys("TrainingSpeed", "f7"));
    d.push_back(keys("TrainingReset", "f8"));
    d.push_back(padButtons("TrainingReset", 0, "leftstick"));
    d.push_back(keys("TrainingRecord", "f9"));
    d.push_back(keys("TrainingPlay", "f10"));
    return d;
}

bool Input::loadBindings(const std::string& path) {
    auto fallBack = [&](const std::string& why) {
        engine_.log().line("input bindings " + path + ": " + why + "; using the built-in defaults");
        bindings_ = defaultBindings();
        changed();
        return false;
    };
    const ContentFile file = readContentFile(path);
    if (file.status == ContentFileStatus::Missing || file.status == ContentFileStatus::Unreadable)
        return fallBack("the file is missing or unreadable");
    if (!file.ok()) return fallBack(file.why + ", treated as missing");
    std::vector<InputBinding> loaded;
    std::vector<std::string> cleared;
    std::string why;
    if (!readBindingsFile(file, loaded, cleared, why)) return fallBack(why);
    bindings_ = std::move(loaded);
    unknownNamesSaid_.clear();
    changed();
    return true;
}

std::string Input::userBindingsPath() const {
    const std::string& dir = engine_.config().dataDir;
    return dir.empty() ? std::string() : dir + "/bindings.json";
}

void Input::loadUserBindings() {
    const std::string path = userBindingsPath();
    if (path.empty()) return;
    const ContentFile file = readContentFile(path);
    if (file.status == ContentFileStatus::Missing) return;  // the player has not rebound anything yet
    const std::string shippedWord = "; the shipped bindings are used";
    // A folder or pipe in its place, or a file we may not read, is not
    // damage of the file: say so and leave it where it is.
    if (file.status == ContentFileStatus::NotRegular || file.status == ContentFileStatus::Unreadable) {
        engine_.log().line("your input bindings " + path + " " + (file.why.empty() ? "cannot be read" : file.why) +
                           shippedWord);
        return;
    }
    std::vector<InputBinding> mine;
    std::vector<std::string> cleared;
    std::string why = file.why;
    if (file.ok() && readBindingsFile(file, mine, cleared, why)) {
        // Names the file does not mention (an action added since it was
        // written) keep the shipped bindings.
        auto mentioned = [&](const std::string& name) {
            return std::any_of(mine.begin(), mine.end(), [&](const InputBinding& b) { return b.name == name; }) ||
                   std::find(cleared.begin(), cleared.end(), name) != cleared.end();
        };
        std::vector<InputBinding> merged = mine;
        for (const InputBinding& b : shipped_)
            if (!mentioned(b.name)) merged.push_back(b);
        bindings_ = std::move(merged);
        unknownNamesSaid_.clear();
        changed();
        return;
    }
    namespace fs = std::filesystem;
    const std::string aside = asideName(path);
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec)
        engine_.log().line("your input bindings " + path + " " + why + " and could not be moved aside (" +
                           ec.message() + ")" + shippedWord);
    else
        engine_.log().line("your input bindings " + path + " " + why + "; the file was kept as " + aside +
                           shippedWord);
}

bool Input::saveUserBindings() {
    namespace fs = std::filesystem;
    const std::string path = userBindingsPath();
    if (path.empty()) {
        engine_.log().line("input: no data folder, so the new bindings last until the game closes");
        return false;
    }
    // The shipped file is content: whatever the folders are set to, it is never written.
    std::error_code ec;
    const std::string shippedPath = engine_.config().contentDir + "/input/bindings.json";
    if (fs::exists(shippedPath, ec) && fs::equivalent(path, shippedPath, ec)) {
        engine_.log().line("input: the data folder's bindings file is the shipped one (" + shippedPath +
                           "); the new bindings are not saved");
        return false;
    }
    std::string text = "{\n  \"bindings\": [\n";
    for (size_t i = 0; i < bindings_.size(); ++i)
        text += "    " + bindingJson(bindings_[i]).dump() + (i + 1 < bindings_.size() ? ",\n" : "\n");
    text += "  ]";
    // Names the player left with nothing bound: without this word they
    // would come back with the shipped bindings at the next start.
    nlohmann::json cleared = nlohmann::json::array();
    for (const InputBinding& s : shipped_) {
        const bool bound =
            std::any_of(bindings_.begin(), bindings_.end(), [&](const InputBinding& b) { return b.name == s.name; });
        if (!bound && std::find(cleared.begin(), cleared.end(), s.name) == cleared.end()) cleared.push_back(s.name);
    }
    if (!cleared.empty()) text += ",\n  \"cleared\": " + cleared.dump();
    text += "\n}\n";

    fs::create_directories(engine_.config().dataDir, ec);
    // Written beside and renamed over: a crash or a full disk mid-write
    // leaves the old file whole, never half of the new one.
    const std::string tmp = path + ".tmp";
    bool ok = false;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        fs::rename(tmp, path, ec);
        ok = !ec;
    }
    if (!ok) {
        engine_.log().line("input: cannot save your bindings to " + path +
                           (ec ? ": " + ec.message() : std::string()) + "; they last until the game closes");
        fs::remove(tmp, ec);
    }
    return ok;
}

bool Input::resetBindings() {
    namespace fs = std::filesystem;
    cancelCapture();
    bindings_ = shipped_;
    unknownNamesSaid_.clear();
    changed();
    const std::string path = userBindingsPath();
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return true;
    const std::string kept = path + ".before-reset";
    fs::rename(path, kept, ec);
    if (ec) {
        engine_.log().line("input: bindings reset, but " + path + " could not be moved aside (" + ec.message() +
                           "); the next start reads it again");
        return false;
    }
    engine_.log().line("input: bindings reset to the shipped ones; your old file was kept as " + kept);
    return true;
}

void Input::setBindings(std::vector<InputBinding> bindings) {
    for (auto& b : bindings) {
        b.positiveKey = asciiLower(b.positiveKey);
        b.negativeKey = asciiLower(b.negativeKey);
        b.padButton = asciiLower(b.padButton);
        b.padNegativeButton = asciiLower(b.padNegativeButton);
        b.padAxis = asciiLower(b.padAxis);
    }
    bindings_ = std::move(bindings);
    unknownNamesSaid_.clear();
    changed();
}

// --- Reading -----------------------------------------------------------------

bool Input::padHeld(int pad, const std::string& control) const {
    if (pad < 0 || control.empty()) return false;
    const ControlName k(pad, control);
    auto it = padControls_.find(k.view());
    // A button tapped between two frames reads held for the frame that
    // latched it, as a key does.
    return (it != padControls_.end() && it->second > kButtonThreshold) || padDown_.count(k.view()) > 0;
}

bool Input::padWentDown(int pad, const std::string& control) const {
    return pad >= 0 && !control.empty() && padDown_.count(ControlName(pad, control).view()) > 0;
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
            auto it = padControls_.find(ControlName(b.pad, b.padAxis).view());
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
        auto it = padControls_.find(ControlName(b.pad, b.padAxis).view());
        if (it != padControls_.end() && std::fabs(it->second) > kButtonThreshold) return true;
    }
    return false;
}

bool Input::downOf(const InputBinding& b) const {
    return getKeyDown(b.positiveKey) || getKeyDown(b.negativeKey) || padWentDown(b.pad, b.padButton) ||
           padWentDown(b.pad, b.padNegativeButton) || padWentDown(b.pad, b.padAxis);
}

void Input::changed() {
    ++version_;
    bindingsByName_.clear();
    for (size_t i = 0; i < bindings_.size(); ++i) bindingsByName_[bindings_[i].name].push_back(i);
}

const std::vector<size_t>* Input::bindingsNamed(std::string_view name) const {
    auto it = bindingsByName_.find(name);
    if (it != bindingsByName_.end()) return &it->second;
    if (!unknownNamesSaid_.count(name)) {
        unknownNamesSaid_.emplace(name);
        engine_.log().line("input: no binding for the name \"" + std::string(name) + "\"");
    }
    return nullptr;
}

float Input::getAxis(std::string_view name) const {
    float best = 0.f;
    if (const std::vector<size_t>* named = bindingsNamed(name))
        for (size_t i : *named) {
            float v = axisOf(bindings_[i]);
            if (std::fabs(v) > std::fabs(best)) best = v;
        }
    return best;
}

bool Input::anyBindingOf(std::string_view name, bool (Input::*test)(const InputBinding&) const) const {
    if (const std::vector<size_t>* named = bindingsNamed(name))
        for (size_t i : *named)
            if ((this->*test)(bindings_[i])) return true;
    return false;
}

bool Input::getButton(std::string_view name) const { return anyBindingOf(name, &Input::heldOf); }

bool Input::getButtonDown(std::string_view name) const { return anyBindingOf(name, &Input::downOf); }

bool Input::getKey(std::string_view key) const {
    if (key.empty()) return false;
    const ControlName k(key);
    auto it = keys_.find(k.view());
    // A key pressed and released between two frames (a quick tap, a tool
    // typing it) still reads held for the one frame that latched it: code
    // that reads the held state would otherwise never see the tap.
    return (it != keys_.end() && it->second) || keysDown_.count(k.view()) > 0;
}

bool Input::getKeyDown(std::string_view key) const {
    return !key.empty() && keysDown_.count(ControlName(key).view()) > 0;
}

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
    std::string k = asciiLower(key);
    bool& held = keys_[k];
    // A press a listen takes is the player choosing a key, not playing: the
    // game never sees it go down.
    if (down && !held && captureKey(k)) return;
    // Key repeat from the window system must not count as new presses.
    if (down && !held) {
        pendingKeys_.insert(k);
        lastSource_ = InputSource::Keys;
    }
    held = down;
}

void Input::setPadButton(int pad, std::string_view button, bool down) {
    if (pad < 0 || button.empty()) return;
    std::string k = padKey(pad, button);
    float& v = padControls_[k];
    if (down && v <= kButtonThreshold && capturePad(asciiLower(button))) return;
    if (down && v <= kButtonThreshold) {
        pendingPad_.insert(k);
        lastSource_ = InputSource::Pad;
    }
    v = down ? 1.f : 0.f;
}

void Input::setPadAxis(int pad, std::string_view axis, float value) {
    if (pad < 0 || axis.empty() || std::isnan(value)) return;
    std::string k = padKey(pad, axis);
    float& v = padControls_[k];
    value = std::clamp(value, -1.f, 1.f);
    // A trigger or stick crossing the button threshold is a press. A listen
    // takes triggers only: sticks drift and stay the analogue controls. The
    // trigger's value is kept, so that pulling it further is no new press.
    const bool crossing = std::fabs(value) > kButtonThreshold && std::fabs(v) <= kButtonThreshold;
    if (crossing && isTriggerName(axis) && capturePad(asciiLower(axis))) {
        v = value;
        return;
    }
    if (crossing) {
        pendingPad_.insert(k);
        lastSource_ = InputSource::Pad;
    }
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

AxisReading Input::fighterAxis(std::string_view name) const {
    const AxisReading live{getAxis(name), virtualAxis(name)};
    return tap_ ? tap_->read(name, live) : live;
}

void Input::releaseAll() {
    keys_.clear();
    keysDown_.clear();
    pendingKeys_.clear();
    padControls_.clear();
    padDown_.clear();
    pendingPad_.clear();
}

void Input::beginFrame() {
    // Before the roll-over and the menu navigation: what those do belongs
    // to this frame.
    if (tap_) tap_->frameBegins();
    keysDown_ = std::move(pendingKeys_);
    pendingKeys_.clear();
    padDown_ = std::move(pendingPad_);
    pendingPad_.clear();
    engine_.ui().navigate();
}

}  // namespace vk
