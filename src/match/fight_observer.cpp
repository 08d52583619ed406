/*
 * Builds the one-line text of a fight's result: the overall score first, then one part per round
 * in playing order, then the beam count.
 */
#include "match/fight_observer.h"

#include <cstdio>

namespace vk {

namespace {
std::string healthText(float h) {
    char buf[32];
    // %g drops trailing zeros, so 80.0 reads "80" and 62.5 stays "62.5".
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(h));
    return buf;
}
}  // namespace

std::string FightOutcome::describe() const {
    std::string s;
    const std::string score = std::to_string(wins1) + "-" + std::to_string(wins2);
    if (!decided)
        s = "left at " + score;
    else if (winner == 0)
        s = "no winner " + score;
    else
        s = "P" + std::to_string(winner) + " wins " + score;
    for (size_t i = 0; i < rounds.size(); ++i) {
        const RoundResult& r = rounds[i];
        s += " | R" + std::to_string(i + 1) + " ";
        // A draw shows both healths and skips the rest, so its knockOut and perfect flags never
        // reach the text.
        if (r.winner == 0) {
            s += "DRAW " + healthText(r.health1) + "-" + healthText(r.health2);
            continue;
        }
        s += r.knockOut ? "KO P" + std::to_string(r.winner) : "TIME P" + std::to_string(r.winner);
        if (!r.knockOut) s += " " + healthText(r.health1) + "-" + healthText(r.health2);
        if (r.perfect) s += " perfect";
    }
    s += " | beams " + std::to_string(beamStruggles);
    return s;
}

}  // namespace vk
