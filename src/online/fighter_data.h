#pragma once
// One fighter of one player as the registry sends it (the members of a
// record document's "Items"). Missing members stay empty or zero.
#include <string>

namespace vk {

struct FighterData {
    std::string alias;        // the owning player's alias
    std::string player_name;  // the owning player's device identifier
    std::string fighter_name;
    int power = 0;
    int strength = 0;
    float speed = 0.f;  // for a computer-driven copy: its decision period
    int level = 0;
    int fighternumber = 0;  // index in the game's fighter table
    int powercount = 0;     // main powers held
    int win = 0;
    int loss = 0;
};

}  // namespace vk
