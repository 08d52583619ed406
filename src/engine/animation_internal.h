#pragma once
// The run-time form of an animator controller: names resolved to indices,
// Euler keys turned into quaternions, bones numbered across all clips. Built
// once per controller; animators only index into it.
#include <cstdint>
#include <cstring>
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
    // What glm::slerp works out from the two keys of a span alone, once
    // instead of at every sample: the second key, negated when the short way
    // round needs it, and the angle between the two with its sine. spans[i]
    // is the span from key i - 1 to key i (spans[0] is unused).
    struct Span {
        Quat to{1.f, 0.f, 0.f, 0.f};
        bool linear = true;  // keys so close that slerp blends linearly
        float angle = 0.f;
        float sinAngle = 0.f;
    };
    std::vector<Span> spans;
    void prepareSpans();
    // glm::slerp(rotations[i - 1], rotations[i], a), to the bit.
    Quat slerpSpan(size_t i, float a) const {
        const Quat& x = rotations[i - 1];
        const Span& s = spans[i];
        const Quat& z = s.to;
        if (s.linear)
            return Quat(glm::mix(x.w, z.w, a), glm::mix(x.x, z.x, a), glm::mix(x.y, z.y, a), glm::mix(x.z, z.z, a));
        return (glm::sin((1.f - a) * s.angle) * x + glm::sin(a * s.angle) * z) / s.sinAngle;
    }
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
    bool exitTime = false;  // one of the transitions waits for an exit time
};

struct CompiledLayer {
    std::string name;
    int defaultState = -1;  // -1 only when the layer has no states
    float weight = 1.f;
    std::vector<CompiledState> states;
    std::vector<CompiledTransition> anyState;
    bool anyStateExitTime = false;  // one of the any-state transitions waits for an exit time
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
    // Length, first, middle and last letters: enough to spread a state
    // machine's few dozen names, and no loop over the letters.
    static uint64_t hashName(std::string_view n) {
        if (n.empty()) return 0;
        const auto at = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(n[i])); };
        const uint64_t h = n.size() | at(0) << 8 | at(n.size() / 2) << 16 | at(n.size() - 1) << 24;
        return (h * 0x9E3779B97F4A7C15ull) >> 40;
    }
    // Names of four letters or more compare as two words that overlap
    // (the first and the last letters), eight letters at a time.
    static bool sameName(const std::string& a, std::string_view b) {
        const size_t n = a.size();
        if (n != b.size()) return false;
        const char* x = a.data();
        const char* y = b.data();
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                if (!sameWord<uint64_t>(x + i, y + i)) return false;
            return sameWord<uint64_t>(x + n - 8, y + n - 8);
        }
        if (n >= 4) return sameWord<uint32_t>(x, y) && sameWord<uint32_t>(x + n - 4, y + n - 4);
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    template <class W>
    static bool sameWord(const char* x, const char* y) {
        W u, v;
        std::memcpy(&u, x, sizeof(W));
        std::memcpy(&v, y, sizeof(W));
        return u == v;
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
    [[gnu::always_inline]] int findParam(std::string_view n) const {
        if (paramSlots.empty()) {
            auto it = paramIndex.find(n);
            return it == paramIndex.end() ? -1 : it->second;
        }
        const size_t mask = paramSlots.size() - 1;
        for (size_t s = hashName(n) & mask;; s = (s + 1) & mask) {
            const int i = paramSlots[s];
            if (i < 0) return -1;
            if (sameName(paramNames[static_cast<size_t>(i)], n)) return i;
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
