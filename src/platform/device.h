#pragma once
// Device services: identity, vibration, opening an address, quitting.
#include <string>
#include <string_view>

namespace vk {

class Device {
public:
    virtual ~Device() = default;
    // Stable unique identifier of this installation, made once and kept.
    virtual std::string deviceId() = 0;
    // Vibrate for ms milliseconds; player is 0 or 1 where the caller knows
    // whose pad should rumble, -1 for "the device".
    virtual void vibrate(int ms, int player = -1) = 0;
    // Opens an https address in the user's browser. Anything that is not a
    // plain https address is refused (returns false) and logged.
    virtual bool openUrl(std::string_view url) = 0;
    // Asks the main loop to end after the current frame.
    virtual void quit() = 0;
    virtual bool quitRequested() const = 0;
};

}  // namespace vk
