#pragma once
// One fighter of one player as the registry keeps it: the fields of the
// client's `FighterData` record (less `player_name`, which the service fills
// per reply), plus what the store adds around it.
#include <cstdint>
#include <string>

namespace vk::registry {

struct FighterRecord {
    std::string alias;
    std::string fighterName;
    int power = 4;
    int strength = 1;
    double speed = 1.0;
    int level = 1;
    int fighterNumber = 0;
    int powerCount = 0;
    int win = 0;
    int loss = 0;
};

// A record as stored: `id` is the store's own number for the fighter, stable
// across re-uploads (offers name it); `owner` is the owning player's key
// (never the device identifier itself); `record` is what the list shows,
// moved by the owner's uploads and by reported results; `own` is the
// owner's latest upload as it came (reported results move `record` only),
// which the owner's next upload is checked against; `activeAt` is the time
// of that upload, in milliseconds since the epoch.
struct StoredFighter {
    std::int64_t id = 0;
    std::string owner;
    FighterRecord record;
    FighterRecord own;
    std::int64_t activeAt = 0;
};

}  // namespace vk::registry
