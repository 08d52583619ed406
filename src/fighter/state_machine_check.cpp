/*
 * Holds an animator controller against two fixed tables, the parameters with their kinds and the
 * states of two layers, and logs what doesn't match. Parameters are checked first, then the number
 * of layers, then the states. Faults of one sort are gathered into a list and logged as a single
 * line. No fault ends the check early, so one run reports them all.
 */
#include "fighter/state_machine_check.h"

#include <map>
#include <vector>

#include "platform/animation.h"
#include "platform/log.h"

namespace vk {

namespace {

struct NeededParameter {
    const char* name;
    ParamKind kind;
};

constexpr ParamKind T = ParamKind::Trigger, B = ParamKind::Bool, I = ParamKind::Int, F = ParamKind::Float;

const NeededParameter kParameters[] = {
    {"HighPunch", T},   {"LowPunch", T},          {"HighKick", T},         {"LowKick", T},
    {"Jump", T},        {"JumpKick", T},          {"ComboKick1", T},       {"ComboKick2", T},
    {"ComboKick3", T},  {"ComboKick4", T},        {"ComboPunch1", T},      {"ComboPunch2", T},
    {"ComboPunch3", T}, {"ComboPunch4", T},       {"Taunt", T},            {"NormalPower", T},
    {"MainPower", T},   {"SuperCharge", T},       {"BlockAttack", T},      {"DeflectPower", T},
    {"BeamStruggleActive", T}, {"GotPunched", T}, {"GotPunchedMedium", T}, {"GotPunchedHard", T},
    {"GotKicked", T},   {"GotKickedMedium", T},   {"GotKickedHard", T},    {"Dead", T},
    {"IsCrouched", B},  {"Crouch", B},            {"LongWait", B},         {"Running", B},
    {"BeamStruggle", B}, {"Health", F},           {"Forward", F},          {"InAir", F},
    {"Rage", F},        {"MainAttacks", I},
};

// Indexed by layer: entry 0 belongs to the base layer, entry 1 to the second. The state check
// below stops at index 2 to match this size.
const std::vector<const char*> kStates[2] = {{"Idle", "BeamConst", "MainPower"}, {"Init", "Crouch"}};

const char* kindText(ParamKind k) {
    switch (k) {
        case ParamKind::Trigger: return "trigger";
        case ParamKind::Bool: return "bool";
        case ParamKind::Int: return "int";
        case ParamKind::Float: return "float";
    }
    return "?";
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    // The separator goes in only once there is text before it: "a" and "b" give "a, b", and an
    // empty list gives an empty string.
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

bool checkFighterStateMachine(const AnimatorController& c, const std::string& file, Log& log) {
    const std::string head = "fighter state machine \"" + file + "\": ";
    bool ok = true;
    // The one place where the result turns false, so a fault cannot be logged and still pass.
    auto fault = [&](const std::string& what) {
        log.line(head + what + "; fighters cannot be built on it");
        ok = false;
    };

    // std::less<> lets find take the table's plain C strings without building a std::string for
    // each lookup.
    std::map<std::string, ParamKind, std::less<>> defined;
    // emplace leaves a name that is already there alone: "Jump" defined as a bool and then again
    // as a trigger is reported as the wrong kind.
    for (const AnimParameter& p : c.parameters) defined.emplace(p.name, p.kind);  // the first one counts
    std::vector<std::string> missing, wrong;
    for (const NeededParameter& n : kParameters) {
        auto it = defined.find(n.name);
        if (it == defined.end())
            missing.push_back(std::string(n.name) + " (" + kindText(n.kind) + ")");
        else if (it->second != n.kind)
            wrong.push_back(std::string(n.name) + " is a " + kindText(it->second) + ", not a " + kindText(n.kind));
    }
    if (!missing.empty()) fault("no parameters " + joined(missing));
    if (!wrong.empty()) fault("parameters of the wrong kind: " + joined(wrong));

    if (c.layers.size() < 2) {
        fault("has " + std::to_string(c.layers.size()) + " layer" + (c.layers.size() == 1 ? "" : "s") +
              ", the base layer and a second one are needed");
    }
    // Both bounds matter: a controller with one layer still has that layer's states checked, and
    // further layers have no entry in kStates.
    for (size_t li = 0; li < 2 && li < c.layers.size(); ++li) {
        const AnimLayer& layer = c.layers[li];
        std::vector<std::string> absent;
        for (const char* s : kStates[li]) {
            bool found = false;
            for (const AnimState& st : layer.states) found = found || st.name == s;
            if (!found) absent.push_back(std::string("\"") + s + "\"");
        }
        if (!absent.empty())
            fault(std::string(li == 0 ? "the base layer" : "the second layer") + " \"" + layer.name +
                  "\" has no states " + joined(absent));
    }
    return ok;
}

}  // namespace vk
