/*
 * Joins the names of an unlock entry's fighters with " and ", skipping negative slots, so {7, -1}
 * gives a single name.
 */
#include "flow/fighter_unlocks.h"

#include "match/game_controller.h"

namespace vk {

std::string unlockedNames(const GameController& gc, const FighterUnlock& unlock) {
    std::string out;
    for (int f : unlock.fighters) {
        if (f < 0) continue;
        if (!out.empty()) out += " and ";
        out += gc.nameOf(f);
    }
    return out;
}

}  // namespace vk
