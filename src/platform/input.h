#pragma once
// Input: named hardware axes and buttons (keyboard keys and game-pad
// controls bound to names in data/input/bindings.json), key queries, the
// names of connected game controllers, and virtual axes fed by on-screen
// controls.
//
// Hardware state is written by a backend (the SDL front end, or tests and
// the demo pad headless) and read by game code; pressed-this-frame flags are
// cleared at the start of each frame.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class Engine;

// One binding of a name to a control. Keys are SDL key names in lower case
// ("a", "left", "return", "keypad 1"); pad controls are SDL game-controller
// names ("a", "dpup", "leftx", "righttrigger").
struct InputBinding {
    std::string name;          // "Horizontal", "HighPunch2", ...
    std::string positiveKey;   // key giving +1 (or the button's key)
    std::string negativeKey;   // key giving -1 (axes only)
    int pad = -1;              // game pad index 0, 1, ...; -1 none
    std::string padButton;     // pad button giving +1
    std::string padNegativeButton;
    std::string padAxis;       // pad stick or trigger axis
    bool invertAxis = false;
};

class Input {
public:
    explicit Input(Engine& engine);
    Engine& engine() const { return engine_; }

    // Hardware axes and buttons by name, -1 to 1 (buttons 0 or 1).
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
    void registerVirtualAxis(std::string_view name);
    void removeVirtualAxis(std::string_view name);
    void setVirtualAxis(std::string_view name, float value);  // registers if missing
    float virtualAxis(std::string_view name) const;           // 0 when missing

    // Bindings: loaded from a data file (a missing or malformed file is
    // logged and the built-in defaults are used).
    bool loadBindings(const std::string& path);
    void setBindings(std::vector<InputBinding> bindings);
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    // Backend side.
    void setKey(std::string_view key, bool down);
    void setPadButton(int pad, std::string_view button, bool down);
    void setPadAxis(int pad, std::string_view axis, float value);  // -1..1
    void setControllers(std::vector<std::string> names) { controllers_ = std::move(names); }
    void beginFrame();

private:
    Engine& engine_;
    std::vector<InputBinding> bindings_;
    std::map<std::string, bool, std::less<>> keys_;
    std::map<std::string, bool, std::less<>> keysDown_;
    std::map<std::string, float, std::less<>> padControls_;  // "pad:control" -> value
    std::map<std::string, bool, std::less<>> padDown_;
    std::map<std::string, float, std::less<>> virtual_;
    std::vector<std::string> controllers_;
};

}  // namespace vk
