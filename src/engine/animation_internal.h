#pragma once
// The run-time form of an animator controller: names resolved to indices,
// Euler keys turned into quaternions, bones numbered across all clips. Built
// once per controller; animators only index into it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation.h"

namespace vk {

class Log;

struct CompiledCondition {
    int param = -1;
    CondOp op = CondOp::If;
    float threshold = 0.f;
};

struct CompiledTransition {
    int target = -1;
    std::vector<CompiledCondition> conditions;
    std::vector<int> triggers;  // trigger parameters the transition consumes
    bool hasExitTime = false;
    float exitTime = 0.f;
    float duration = 0.1f;
    bool canTransitionToSelf = false;
};

struct CompiledTrack {
    int bone = -1;
    std::vector<float> times;
    std::vector<Quat> rotations;
};

struct CompiledClip {
    float length = 1.f;
    bool loop = false;
    float rootSpeed = 0.f;
    std::vector<CompiledTrack> tracks;
    std::vector<ClipEvent> events;  // sorted by time, times within [0, length]
};

struct CompiledState {
    std::string name;
    int clip = -1;  // -1: an empty state (1 s long, no bones, no events)
    float speed = 1.f;
    std::vector<CompiledTransition> transitions;
};

struct CompiledLayer {
    std::string name;
    int defaultState = -1;  // -1 only when the layer has no states
    float weight = 1.f;
    std::vector<CompiledState> states;
    std::vector<CompiledTransition> anyState;
};

struct CompiledController {
    std::string name;
    std::vector<ParamKind> kinds;
    std::vector<float> defaults;
    std::map<std::string, int, std::less<>> paramIndex;
    std::vector<std::string> paramNames;
    std::vector<CompiledLayer> layers;
    std::vector<CompiledClip> clips;
    std::vector<std::string> boneNames;

    // Game code names parameters every frame, many of them: a hash table
    // over paramNames answers without walking the map's string compares.
    std::vector<int> paramSlots;  // open addressing, -1 free; power-of-two size
    static uint64_t hashName(std::string_view n) {
        uint64_t h = 1469598103934665603ull;  // FNV-1a
        for (unsigned char ch : n) h = (h ^ ch) * 1099511628211ull;
        return h;
    }
    void indexParams() {
        size_t size = 8;
        while (size < paramNames.size() * 2) size *= 2;
        paramSlots.assign(size, -1);
        for (size_t i = 0; i < paramNames.size(); ++i) {
            size_t s = hashName(paramNames[i]) & (size - 1);
            while (paramSlots[s] >= 0) s = (s + 1) & (size - 1);
            paramSlots[s] = static_cast<int>(i);
        }
    }
    int findParam(std::string_view n) const {
        if (paramSlots.empty()) {
            auto it = paramIndex.find(n);
            return it == paramIndex.end() ? -1 : it->second;
        }
        const size_t mask = paramSlots.size() - 1;
        for (size_t s = hashName(n) & mask;; s = (s + 1) & mask) {
            const int i = paramSlots[s];
            if (i < 0) return -1;
            if (paramNames[static_cast<size_t>(i)] == n) return i;
        }
    }
};

// Builds the run-time form. Faulty references (a transition to an unknown
// state, a state with an unknown clip, a condition on an unknown parameter
// or of the wrong kind) are logged, naming `where`, and the faulty piece is
// left out; the rest of the controller still works.
std::shared_ptr<const CompiledController> compileController(const AnimatorController& c, Log* log,
                                                            std::string_view where);

// Reads one controller file (and the clip files it names, from the same
// folder). Null and a log line naming the file and the fault when the file
// is missing or malformed.
std::shared_ptr<AnimatorController> readControllerFile(const std::string& path, std::string_view name, Log& log);

// The kind as content files and log lines name it.
inline const char* kindName(ParamKind k) {
    switch (k) {
        case ParamKind::Trigger: return "trigger";
        case ParamKind::Bool: return "bool";
        case ParamKind::Int: return "int";
        case ParamKind::Float: return "float";
    }
    return "?";
}

}  // namespace vk
