#pragma once
// The advertising service: started once with the game's identifier, then
// asked for full-screen adverts at the moments the flow chooses (every sixth
// entry into a fighter choice, pauses, some ladder wins). What it shows, if
// anything, is the platform's business; the game never waits for it.
#include <string_view>

namespace vk {

class Adverts {
public:
    virtual ~Adverts() = default;
    // Safe to call again: a later call with the same identifier changes nothing.
    virtual void initialise(std::string_view gameId, bool testMode) = 0;
    virtual void showFullScreenAdvert() = 0;
};

}  // namespace vk
