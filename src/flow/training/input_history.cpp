#include "flow/training/input_history.h"

#include <cmath>
#include <string_view>

#include "fighter/fighter_controller.h"

namespace vk {

namespace {
// Past the stick's rest, as the fighters read "Vertical" (any non-zero
// value jumps or crouches) but with room for a resting stick's drift.
constexpr float kPushed = 0.3f;

int numpad(float ahead, float up) {
    const int x = ahead > kPushed ? 1 : ahead < -kPushed ? -1 : 0;
    const int y = up > kPushed ? 1 : up < -kPushed ? -1 : 0;
    return 5 + x + 3 * y;
}
}  // namespace

int InputEntry::frames() const { return static_cast<int>(std::lround(seconds * 60.0)); }

void InputHistory::clear() {
    entries_.clear();
    ++version_;
}

void InputHistory::observe(int direction, unsigned buttons, float dt) {
    if (entries_.empty() || entries_.front().direction != direction || entries_.front().buttons != buttons) {
        entries_.push_front({direction, buttons, 0.0});
        if (entries_.size() > kEntries) entries_.pop_back();
        ++version_;
    }
    InputEntry& e = entries_.front();
    const int before = e.frames();
    e.seconds += dt > 0.f ? dt : 0.f;
    if (e.frames() != before) ++version_;
}

void InputHistory::read(FighterController& f, int& direction, unsigned& buttons) {
    buttons = 0;
    if (f.isPlayer) {
        // What the fighter's input stage acts on, so rebound controls, pads,
        // the remote pad and a replay playing back all show.
        direction = numpad(f.directionSign() * f.axisValue("Horizontal"), f.axisValue("Vertical"));
        const std::pair<std::string_view, Button> names[] = {
            {"HighPunch", HighPunch}, {"LowPunch", LowPunch}, {"HighKick", HighKick}, {"LowKick", LowKick},
            {"Power", Power},         {"Block", Block},       {"Taunt", Taunt},       {"SuperCharge", SuperCharge}};
        for (const auto& [base, bit] : names)
            if (f.axisPressed(base)) buttons |= bit;
        return;
    }
    const float ahead = f.compForward ? 1.f : f.compBackward ? -1.f : 0.f;
    const float up = f.compCrouch ? -1.f : f.compJump ? 1.f : 0.f;
    direction = numpad(ahead, up);
    const std::pair<bool, Button> flags[] = {
        {f.compPunchHigh, HighPunch}, {f.compPunchLow, LowPunch}, {f.compKickHigh, HighKick},
        {f.compKickLow, LowKick},     {f.compPower, Power},       {f.compBlock, Block},
        {f.compSuperCharge, SuperCharge}};
    for (const auto& [on, bit] : flags)
        if (on) buttons |= bit;
}

std::string InputHistory::describe(const InputEntry& e) {
    // Arrows from the fighter's point of view: → is toward the opponent.
    static constexpr std::string_view kArrows[] = {"", "↙", "↓", "↘", "←", "·", "→", "↖", "↑", "↗"};
    // Buttons alone when the stick rests; a dot for nothing at all.
    const bool rest = e.direction == 5;
    std::string s(rest ? std::string_view() : e.direction >= 1 && e.direction <= 9 ? kArrows[e.direction] : "?");
    static constexpr std::pair<Button, std::string_view> kNames[] = {
        {HighPunch, "HP"}, {LowPunch, "LP"}, {HighKick, "HK"}, {LowKick, "LK"},
        {Power, "PW"},     {Block, "BL"},    {Taunt, "TA"},    {SuperCharge, "SC"}};
    bool first = true;
    for (const auto& [bit, name] : kNames) {
        if (!(e.buttons & bit)) continue;
        s += first ? (rest ? "" : " ") : "+";
        s += name;
        first = false;
    }
    return s.empty() ? std::string(kArrows[5]) : s;
}

}  // namespace vk
