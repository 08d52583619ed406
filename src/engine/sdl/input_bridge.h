#pragma once
// SDL events into the engine: keys and game-pad controls by their SDL names
// (lower case) into Input, mouse and touch into Ui in reference pixels, text
// typing into the focused input field, and game-pad hot-plug with the list
// of controller names.
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include "engine/sdl/ui_renderer.h"

namespace vk {
class Engine;
}

namespace vk::sdl {

// The name Input expects for an SDL key: SDL's key name in lower case.
std::string keyName(SDL_Keycode key);
// A key that types or edits text (printable keys, the keypad's, Backspace,
// Enter): while an input field takes the keyboard it goes to the field alone.
bool typesIntoField(SDL_Keycode key);
// Stick values inside this are read as centred (worn sticks drift).
constexpr float kStickDeadZone = 0.12f;
float padAxisValue(SDL_GameControllerAxis axis, Sint16 raw);

class InputBridge {
public:
    explicit InputBridge(Engine& engine) : engine_(&engine) {}
    // Events go to another engine from now on; it learns the pads plugged in.
    void attach(Engine& engine);
    ~InputBridge();

    // Window size in window coordinates (what mouse and touch events use).
    void setWindowSize(int width, int height) { winW_ = width, winH_ = height; }
    // Returns true when the event was for the engine (everything but window chrome).
    bool handle(const SDL_Event& e);

    // A controller took a pad slot (the lowest free one); gc may be null in tests.
    int addPad(SDL_JoystickID id, std::string name, SDL_GameController* gc);
    void removePad(SDL_JoystickID id);
    // Closes every open controller (before SDL shuts down).
    void closeAll();
    // The open controller of a pad slot, or null.
    SDL_GameController* padController(int slot) const;
    int padCount() const { return static_cast<int>(pads_.size()); }
    int firstPadSlot() const;

private:
    struct Pad {
        SDL_JoystickID id;
        int slot;
        std::string name;
        SDL_GameController* gc;
    };
    const Pad* pad(SDL_JoystickID id) const;
    void publishControllers();
    Vec2 toReference(float wx, float wy) const;
    int fingerPointer(SDL_FingerID f, bool create);

    Engine* engine_;
    int winW_ = 1280, winH_ = 720;
    std::vector<Pad> pads_;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace vk::sdl
