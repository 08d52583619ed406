#pragma once
// Input: named hardware axes and buttons (keyboard keys and game-pad
// controls bound to names in data/input/bindings.json), key queries, the
// names of connected game controllers, and virtual axes fed by on-screen
// controls.
//
// Hardware state is written by a backend (the SDL front end, or tests and
// the demo pad headless) between frames and read by game code. Presses are
// latched: beginFrame() (the first thing Engine::frame does) turns every
// press since the previous frame into "went down this frame", so a tap that
// went down and up between two frames is still seen once.
//
// Key names are SDL key names, compared without regard to case ("a", "left",
// "return", "keypad 1"); pad controls are SDL game-controller names ("a",
// "dpup", "leftx", "righttrigger").
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class Engine;

// One binding of a name to controls. A name may have several bindings; the
// axis is the contribution of largest magnitude among them.
struct InputBinding {
    std::string name;          // "Horizontal", "HighPunch2", ...
    std::string positiveKey;   // key giving +1 (or the button's key)
    std::string negativeKey;   // key giving -1 (axes only)
    int pad = -1;              // game pad index 0, 1, ...; -1 none
    std::string padButton;     // pad button giving +1
    std::string padNegativeButton;
    std::string padAxis;       // pad stick or trigger axis
    bool invertAxis = false;   // SDL sticks read +1 downwards: "Vertical" inverts
    float deadZone = 0.2f;     // stick values of smaller magnitude read 0
    bool operator==(const InputBinding&) const = default;
};

class Input {
public:
    // Starts with the built-in bindings, then reads
    // <contentDir>/input/bindings.json over them.
    explicit Input(Engine& engine);
    Engine& engine() const { return engine_; }

    // Hardware axes and buttons by name, -1 to 1 (buttons 0 or 1). A pad
    // axis counts as a pressed button beyond kButtonThreshold.
    float getAxis(std::string_view name) const;
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;  // went down this frame
    // Keys by key name.
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;
    bool anyKeyDown() const;
    const std::vector<std::string>& controllerNames() const { return controllers_; }

    // Virtual axes, as on-screen controls feed them. A value stays until set again.
    bool virtualAxisExists(std::string_view name) const;
    void registerVirtualAxis(std::string_view name);  // keeps the value of an existing axis
    void removeVirtualAxis(std::string_view name);
    void setVirtualAxis(std::string_view name, float value);  // registers if missing
    float virtualAxis(std::string_view name) const;           // 0 when missing

    // Bindings: loaded from a data file. A missing or malformed file is
    // logged with its name and what is wrong, and the built-in defaults are
    // used; returns whether the file was used.
    bool loadBindings(const std::string& path);
    void setBindings(std::vector<InputBinding> bindings);
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    // Two fighters on one keyboard, and pad 0 / pad 1 (also written out in
    // data/input/bindings.json).
    static std::vector<InputBinding> defaultBindings();
    // Whether a name (any case) is one the SDL front end gives: a key (one
    // character, or "space", "keypad 1", ...), a game-pad button ("a",
    // "dpup", ...) or a game-pad axis ("leftx", "lefttrigger", ...).
    static bool isKeyName(std::string_view name);
    static bool isPadButtonName(std::string_view name);
    static bool isPadAxisName(std::string_view name);

    // Backend side.
    void setKey(std::string_view key, bool down);
    void setPadButton(int pad, std::string_view button, bool down);
    void setPadAxis(int pad, std::string_view axis, float value);  // -1..1 (triggers 0..1)
    void clearPad(int pad);  // a pad went away: all its controls released
    void setControllers(std::vector<std::string> names) { controllers_ = std::move(names); }
    void beginFrame();

    static constexpr float kButtonThreshold = 0.5f;

private:
    float axisOf(const InputBinding& b) const;
    bool heldOf(const InputBinding& b) const;
    bool downOf(const InputBinding& b) const;
    bool padHeld(int pad, const std::string& control) const;
    bool padWentDown(int pad, const std::string& control) const;
    bool anyBinding(std::string_view name) const;
    // Whether any binding of that name passes the test (logs unknown names once).
    bool anyBindingOf(std::string_view name, bool (Input::*test)(const InputBinding&) const) const;

    Engine& engine_;
    std::vector<InputBinding> bindings_;
    std::map<std::string, bool, std::less<>> keys_;
    std::set<std::string, std::less<>> keysDown_;      // went down this frame
    std::set<std::string, std::less<>> pendingKeys_;   // went down since the last frame
    std::map<std::string, float, std::less<>> padControls_;  // "pad:control" -> value
    std::set<std::string, std::less<>> padDown_;
    std::set<std::string, std::less<>> pendingPad_;
    std::map<std::string, float, std::less<>> virtual_;
    std::vector<std::string> controllers_;
    mutable std::set<std::string, std::less<>> unknownNamesSaid_;
};

}  // namespace vk
