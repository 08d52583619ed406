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
// went down and up between two frames is still seen once: as a press, and
// as held (getKey, getButton, getAxis) for that one frame, so that code
// reading the held state sees the tap too.
//
// Key names are SDL key names, compared without regard to case ("a", "left",
// "return", "keypad 1"); pad controls are SDL game-controller names ("a",
// "dpup", "leftx", "righttrigger").
//
// Players rebind their controls (the controls panel): the player's own
// bindings file, <data folder>/bindings.json, is read at start over the
// shipped data/input/bindings.json, and every rebinding writes it at once.
// The shipped file is never written.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/hash.h"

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

// A control the player can rebind: a button name, or one way of an axis.
struct ControlSlot {
    std::string name;       // "HighPunch", "Vertical2"
    int direction = 0;      // 0: a button; +1 / -1: the positive or negative way of an axis
    int player = 0;         // 0 or 1: whose slot it is, and so which pad (pad 0 or pad 1)
    unsigned contexts = 0;  // where it is read (kFightControls, kMenuControls)
    bool operator==(const ControlSlot& o) const { return name == o.name && direction == o.direction; }
};
inline constexpr unsigned kFightControls = 1u;  // read by the fighters
inline constexpr unsigned kMenuControls = 2u;   // read by the menus

enum class ControlKind { Key, Pad };

// What the player last used: the fight's touch pad shows only after a touch.
enum class InputSource { None, Keys, Pad, Mouse, Touch };

// What a fighter's input stage reads of one named axis: its hardware value
// (keys, pads) and its virtual value (on-screen controls, remote pads, the
// demo pad).
struct AxisReading {
    float hardware = 0.f;
    float virtualValue = 0.f;
    bool operator==(const AxisReading&) const = default;
};

// Sits in the one door through which the fighters read their axes
// (Input::fighterAxis): a replay recorder notes what goes through, a replay
// player answers from its file instead of the controls.
class InputTap {
public:
    virtual ~InputTap() = default;
    // The start of every frame, first thing in Input::beginFrame (step 0).
    virtual void frameBegins() = 0;
    // What the fighter is to see of `name`, given what the controls hold now.
    virtual AxisReading read(std::string_view name, const AxisReading& live) = 0;
};

// What one rebinding did. A control can belong to one slot of a context
// only: a slot that had it loses it, and when that leaves the slot with
// nothing of that kind it takes the rebound slot's old control (a swap).
struct Rebinding {
    struct Taken {
        ControlSlot slot;
        std::string given;  // what it has instead; empty: now unbound
    };
    ControlSlot slot;
    ControlKind kind = ControlKind::Key;
    std::string control;   // the key or pad control now bound
    std::string previous;  // the slot's first control before; empty: it had none
    std::vector<Taken> conflicts;
    bool saved = false;    // the player's bindings file was written
};

// How a listen for the next press ended.
struct CaptureOutcome {
    ControlSlot slot;
    ControlKind kind = ControlKind::Key;
    std::optional<Rebinding> rebinding;  // empty: cancelled
};

class Input {
public:
    // Starts with the built-in bindings, then reads
    // <contentDir>/input/bindings.json over them, then the player's own
    // bindings (<dataDir>/bindings.json, when the engine has a data folder).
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

    // The axis as the fighters read it: hardware and virtual value together,
    // through the tap when one is set (replays record and play back here).
    AxisReading fighterAxis(std::string_view name) const;
    // One tap at a time; null removes it. The tap must outlive its setting.
    void setTap(InputTap* tap) { tap_ = tap; }
    InputTap* tap() const { return tap_; }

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
    static bool isTriggerName(std::string_view name);  // "lefttrigger", "righttrigger"

    // ---- Rebinding ------------------------------------------------------
    // Every slot the player can rebind, in the order a panel lists them:
    // both fighters' actions, then the menu inputs ("Vertical" is both).
    static const std::vector<ControlSlot>& controlSlots();
    // The slot's keys, and its pad buttons and triggers on its player's pad
    // (sticks are analogue and stay as they are), in binding order.
    std::vector<std::string> keysOf(const ControlSlot& slot) const;
    std::vector<std::string> padControlsOf(const ControlSlot& slot) const;
    // Makes `control` the slot's one key (Key) or pad control (Pad, on the
    // player's pad), resolves conflicts as Rebinding says, takes effect at
    // once and writes the player's file. Empty when `control` cannot serve
    // that slot (not a key name; a stick; a trigger for a negative way).
    std::optional<Rebinding> rebind(const ControlSlot& slot, ControlKind kind, std::string_view control);
    // Listens for the next press: a key for Key, a pad button or trigger of
    // any pad for Pad. The press is taken by the listen, not seen by the
    // game. Escape cancels; so does a pad press while listening for a key.
    void beginCapture(const ControlSlot& slot, ControlKind kind);
    void cancelCapture();
    bool capturing() const { return capture_.has_value(); }
    // How the last listen ended, once; then empty until another ends.
    std::optional<CaptureOutcome> takeCaptureOutcome();
    // Back to the shipped bindings. The player's file is kept aside as
    // bindings.json.before-reset (a stray press on the reset button must
    // not lose a careful layout for good). False when it could not be moved.
    bool resetBindings();
    // <dataDir>/bindings.json; empty when the engine has no data folder.
    std::string userBindingsPath() const;
    // Grows with every change of the bindings: displays refresh on it.
    int bindingsVersion() const { return version_; }

    // The kind of control of the latest press: a key or pad press is noted
    // by setKey and setPadButton / setPadAxis themselves, the pointer by the
    // backend (a mouse, or a finger on a touch screen).
    InputSource lastSource() const { return lastSource_; }
    void noteSource(InputSource s) { lastSource_ = s; }

    // Backend side.
    void setKey(std::string_view key, bool down);
    void setPadButton(int pad, std::string_view button, bool down);
    void setPadAxis(int pad, std::string_view axis, float value);  // -1..1 (triggers 0..1)
    void clearPad(int pad);  // a pad went away: all its controls released
    // Every key and pad control let go and no press pending: the window's
    // keys and pads now go to another engine (a replay viewer opened or
    // left), where their releases will arrive, so nothing held here may
    // stay held (or, read as held, repeat).
    void releaseAll();
    void setControllers(std::vector<std::string> names) { controllers_ = std::move(names); }
    void beginFrame();

    static constexpr float kButtonThreshold = 0.5f;

private:
    struct Capture {
        ControlSlot slot;
        ControlKind kind;
    };
    void loadUserBindings();
    bool saveUserBindings();
    // Feeds a fresh press to a listen; true when the listen took it.
    bool captureKey(const std::string& key);
    bool capturePad(const std::string& control);
    void endCapture(std::optional<Rebinding> r);
    void changed();  // after every change of bindings_: counts it and indexes them again

    float axisOf(const InputBinding& b) const;
    bool heldOf(const InputBinding& b) const;
    bool downOf(const InputBinding& b) const;
    bool padHeld(int pad, const std::string& control) const;
    bool padWentDown(int pad, const std::string& control) const;
    // The places in bindings_ of a name's bindings, in binding order; null
    // (and a line in the log, once) for a name no binding has.
    const std::vector<size_t>* bindingsNamed(std::string_view name) const;
    // Whether any binding of that name passes the test (logs unknown names once).
    bool anyBindingOf(std::string_view name, bool (Input::*test)(const InputBinding&) const) const;

    Engine& engine_;
    std::vector<InputBinding> bindings_;
    // The fighters read a dozen names every step: found by the name's digest
    // rather than by a walk over every binding.
    struct NameDigest {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return static_cast<size_t>(fnv1a64(s.data(), s.size())); }
    };
    std::unordered_map<std::string, std::vector<size_t>, NameDigest, std::equal_to<>> bindingsByName_;
    std::map<std::string, bool, std::less<>> keys_;
    std::set<std::string, std::less<>> keysDown_;      // went down this frame
    std::set<std::string, std::less<>> pendingKeys_;   // went down since the last frame
    std::map<std::string, float, std::less<>> padControls_;  // "pad:control" -> value
    std::set<std::string, std::less<>> padDown_;
    std::set<std::string, std::less<>> pendingPad_;
    std::map<std::string, float, std::less<>> virtual_;
    std::vector<std::string> controllers_;
    mutable std::set<std::string, std::less<>> unknownNamesSaid_;

    std::vector<InputBinding> shipped_;  // the shipped file's bindings (or the defaults): what a reset restores
    std::optional<Capture> capture_;
    std::optional<CaptureOutcome> outcome_;
    InputTap* tap_ = nullptr;
    int version_ = 0;
    InputSource lastSource_ = InputSource::None;
};

}  // namespace vk
