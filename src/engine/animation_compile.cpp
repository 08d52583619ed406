// Turns an AnimatorController into its run-time form and checks its
// references on the way.
#include <algorithm>
#include <cmath>

#include "engine/animation_internal.h"
#include "platform/log.h"

namespace vk {

// Builds the index-based controller that animators run from the authored one, repairing or
// dropping what cannot work and logging the faults it reports. A Compiler does one run: parameters
// first, then clips, then layers, because transitions look up parameters and states look up clips
// by index. The steps write into one CompiledController through out_, and a shared bone table
// gives a bone name the same number in every clip. Each track gets its spans precomputed once its
// rotations are in place, and the exit-time flags are gathered last, from the transitions that
// were kept.
void CompiledTrack::prepareSpans() {
    // The first half of glm::slerp, which depends on the two keys only.
    spans.assign(rotations.size(), Span{});
    for (size_t i = 1; i < rotations.size(); ++i) {
        const Quat& x = rotations[i - 1];
        const Quat& y = rotations[i];
        Span& s = spans[i];
        s.to = y;
        float cosTheta = glm::dot(x, y);
        // q and -q are the same rotation, so a negative dot means the second key is stored the
        // long way round. Negating it takes the short way: a dot of -0.8 (about 143 degrees)
        // becomes 0.8 (about 37).
        if (cosTheta < 0.f) {
            s.to = -y;
            cosTheta = -cosTheta;
        }
        // As the dot nears 1 the sine nears 0, and slerpSpan divides by it, so such spans blend
        // linearly. The test also catches a dot that rounding pushed above 1, for which acos would
        // give NaN.
        s.linear = cosTheta > 1.f - glm::epsilon<float>();
        if (!s.linear) {
            s.angle = glm::acos(cosTheta);
            s.sinAngle = glm::sin(s.angle);
        }
    }
}

namespace {


const char* opName(CondOp op) {
    switch (op) {
        case CondOp::If: return "if";
        case CondOp::IfNot: return "ifNot";
        case CondOp::Greater: return "greater";
        case CondOp::Less: return "less";
        case CondOp::Equals: return "equals";
        case CondOp::NotEqual: return "notEqual";
    }
    return "?";
}

// Floats accept only greater and less, so no condition can ask for an exact match with a computed
// float.
bool opFits(CondOp op, ParamKind k) {
    switch (op) {
        case CondOp::If:
        case CondOp::IfNot: return k == ParamKind::Trigger || k == ParamKind::Bool;
        case CondOp::Greater:
        case CondOp::Less: return k == ParamKind::Int || k == ParamKind::Float;
        case CondOp::Equals:
        case CondOp::NotEqual: return k == ParamKind::Int;
    }
    return false;
}

class Compiler {
public:
    Compiler(Log* log, std::string_view where) : log_(log), where_(where) {}

    // Good for one call per Compiler: bones_ and clipIndex_ are not cleared and hold indices into
    // this one output.
    std::shared_ptr<const CompiledController> run(const AnimatorController& c) {
        auto out = std::make_shared<CompiledController>();
        out->name = c.name;
        out_ = out.get();
        params(c);
        clips(c);
        for (size_t li = 0; li < c.layers.size(); ++li) layer(c.layers[li], static_cast<int>(li));
        if (out->layers.empty()) fault("it has no layers: nothing will play");
        auto timed = [](const std::vector<CompiledTransition>& ts) {
            return std::any_of(ts.begin(), ts.end(), [](const CompiledTransition& t) { return t.hasExitTime; });
        };
        for (auto& l : out->layers) {
            l.anyStateExitTime = timed(l.anyState);
            for (auto& st : l.states) st.exitTime = timed(st.transitions);
        }
        return out;
    }

private:
    // The log may be null; the repairs are then made silently.
    void fault(const std::string& what) {
        if (log_) log_->line("animation controller \"" + std::string(where_) + "\": " + what);
    }

    void params(const AnimatorController& c) {
        for (auto& p : c.parameters) {
            if (p.name.empty()) {
                fault("a parameter has no name; left out");
                continue;
            }
            if (out_->paramIndex.count(p.name)) {
                fault("parameter \"" + p.name + "\" is defined twice; the first one is used");
                continue;
            }
            float def = p.defaultValue;
            // This must come before the bool step: NaN compares unequal to 0 and would turn into 1
            // there.
            if (!std::isfinite(def)) def = 0.f;
            if (p.kind == ParamKind::Trigger || p.kind == ParamKind::Bool) def = def != 0.f ? 1.f : 0.f;
            if (p.kind == ParamKind::Int) def = std::round(def);
            // The index is the size before the push, which keeps paramNames, kinds and defaults
            // parallel. Skipped parameters take no index: for a, a, b the last gets 1.
            out_->paramIndex.emplace(p.name, static_cast<int>(out_->kinds.size()));
            out_->paramNames.push_back(p.name);
            out_->kinds.push_back(p.kind);
            out_->defaults.push_back(def);
        }
        // Needs the complete name list and must run before any layer, since transitions call
        // findParam. Five names give 16 slots, so at least half stay free and a probe for an
        // unknown name ends.
        out_->indexParams();
    }

    int boneIndex(const std::string& name) {
        auto it = bones_.find(name);
        if (it != bones_.end()) return it->second;
        int i = static_cast<int>(out_->boneNames.size());
        out_->boneNames.push_back(name);
        bones_.emplace(name, i);
        return i;
    }

    void clips(const AnimatorController& c) {
        for (auto& [name, clip] : c.clips) {
            CompiledClip cc;
            cc.length = clip.length;
            // Written as a negated comparison so that NaN fails it too, along with zero and
            // negative lengths.
            if (!(cc.length > 0.f) || !std::isfinite(cc.length)) {
                fault("clip \"" + name + "\" has length " + std::to_string(clip.length) + "; 1 s is used");
                cc.length = 1.f;
            }
            cc.loop = clip.loop;
            cc.rootSpeed = std::isfinite(clip.rootSpeed) ? clip.rootSpeed : 0.f;
            for (auto& [bone, keys] : clip.bones) {
                if (keys.empty()) continue;
                CompiledTrack t;
                t.bone = boneIndex(bone);
                std::vector<BoneKey> sorted = keys;
                // Stable, so keys with equal times keep their authored order.
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](const BoneKey& a, const BoneKey& b) { return a.time < b.time; });
                for (auto& k : sorted) {
                    t.times.push_back(k.time);
                    // Unit length is what lets prepareSpans read the dot product as a cosine.
                    t.rotations.push_back(glm::normalize(quatFromEulerDeg(k.eulerDeg)));
                }
                t.prepareSpans();
                cc.tracks.push_back(std::move(t));
            }
            cc.events = clip.events;
            for (auto& e : cc.events) {
                // Done before the range check and the sort: NaN would slip through both
                // comparisons and break the ordering the sort relies on.
                if (!std::isfinite(e.time)) e.time = 0.f;
                // Measured against the repaired length: in a clip whose length fell back to 1 s,
                // an event at 3 s moves to 1 s.
                if (e.time < 0.f || e.time > cc.length) {
                    fault("event \"" + e.op + "\" of clip \"" + name + "\" lies outside the clip; it fires at the " +
                          (e.time < 0.f ? "start" : "end"));
                    e.time = std::clamp(e.time, 0.f, cc.length);
                }
            }
            std::stable_sort(cc.events.begin(), cc.events.end(),
                             [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
            clipIndex_.emplace(name, static_cast<int>(out_->clips.size()));
            out_->clips.push_back(std::move(cc));
        }
    }

    // False (and a log line) when the transition cannot work; it is then left out.
    bool transition(const AnimTransition& t, const CompiledLayer& layer, const std::string& from,
                    CompiledTransition& out) {
        std::string what = "transition " + from + " -> \"" + t.to + "\" in layer \"" + layer.name + "\"";
        out.target = -1;
        for (size_t i = 0; i < layer.states.size(); ++i)
            if (layer.states[i].name == t.to) {
                out.target = static_cast<int>(i);
                break;
            }
        if (out.target < 0) {
            fault(what + ": no state \"" + t.to + "\" in that layer; left out");
            return false;
        }
        // One bad condition drops the whole transition; without that condition it could fire when
        // it was not meant to. The caller discards the half-filled result.
        for (auto& c : t.conditions) {
            int p = out_->findParam(c.parameter);
            if (p < 0) {
                fault(what + ": condition on unknown parameter \"" + c.parameter + "\"; left out");
                return false;
            }
            ParamKind k = out_->kinds[p];
            if (!opFits(c.op, k)) {
                fault(what + ": condition \"" + opName(c.op) + "\" does not apply to the " + kindName(k) +
                      " \"" + c.parameter + "\"; left out");
                return false;
            }
            float th = std::isfinite(c.threshold) ? c.threshold : 0.f;
            out.conditions.push_back({p, c.op, th});
            // A trigger named by two conditions is listed once.
            if (k == ParamKind::Trigger && std::find(out.triggers.begin(), out.triggers.end(), p) == out.triggers.end())
                out.triggers.push_back(p);
        }
        out.hasExitTime = t.exitTime.has_value();
        if (out.hasExitTime) {
            out.exitTime = *t.exitTime;
            if (!std::isfinite(out.exitTime) || out.exitTime < 0.f) out.exitTime = 0.f;
        }
        // Checked once both are known. An exit time of 0 counts as one, so such a transition
        // stays.
        if (!out.hasExitTime && out.conditions.empty()) {
            fault(what + ": neither conditions nor an exit time; left out");
            return false;
        }
        out.duration = std::isfinite(t.duration) ? std::max(0.f, t.duration) : 0.f;
        out.canTransitionToSelf = t.canTransitionToSelf;
        return true;
    }

    void layer(const AnimLayer& l, int index) {
        CompiledLayer cl;
        cl.name = l.name.empty() ? "layer " + std::to_string(index) : l.name;
        cl.weight = std::isfinite(l.weight) ? std::clamp(l.weight, 0.f, 1.f) : 1.f;
        for (auto& s : l.states) {
            bool dup = std::any_of(cl.states.begin(), cl.states.end(),
                                   [&](const CompiledState& o) { return o.name == s.name; });
            // The duplicate is still added, so that cl.states[i] keeps matching l.states[i] in the
            // transition loop below. With states A, A, B, a transition to A gets target 0 and one
            // to B gets 2.
            if (dup) fault("state \"" + s.name + "\" appears twice in layer \"" + cl.name + "\"; the first is used");
            CompiledState cs;
            cs.name = s.name;
            cs.speed = std::isfinite(s.speed) ? s.speed : 1.f;
            if (!s.clip.empty()) {
                auto it = clipIndex_.find(s.clip);
                if (it == clipIndex_.end())
                    fault("state \"" + s.name + "\" in layer \"" + cl.name + "\" uses unknown clip \"" + s.clip +
                          "\"; it plays nothing");
                else
                    cs.clip = it->second;
            }
            cl.states.push_back(std::move(cs));
        }
        // Transitions after all states exist, so they may point forward.
        for (size_t i = 0; i < l.states.size(); ++i)
            for (auto& t : l.states[i].transitions) {
                CompiledTransition ct;
                if (transition(t, cl, "\"" + l.states[i].name + "\"", ct)) cl.states[i].transitions.push_back(std::move(ct));
            }
        for (auto& t : l.anyState) {
            CompiledTransition ct;
            if (transition(t, cl, "AnyState", ct)) cl.anyState.push_back(std::move(ct));
        }
        if (cl.states.empty()) {
            fault("layer \"" + cl.name + "\" has no states");
        } else {
            // The first match wins, as for transition targets.
            for (size_t i = 0; i < cl.states.size(); ++i)
                if (cl.states[i].name == l.defaultState) {
                    cl.defaultState = static_cast<int>(i);
                    break;
                }
            if (cl.defaultState < 0) {
                fault("layer \"" + cl.name + "\" has no default state \"" + l.defaultState + "\"; it starts in \"" +
                      cl.states[0].name + "\"");
                cl.defaultState = 0;
            }
        }
        // A layer without states is kept too, so layer indices equal the authored ones.
        out_->layers.push_back(std::move(cl));
    }

    Log* log_;
    std::string_view where_;
    // Borrowed from the shared pointer in run, which keeps the object alive while the helpers fill
    // it.
    CompiledController* out_ = nullptr;
    std::map<std::string, int, std::less<>> bones_;
    std::map<std::string, int, std::less<>> clipIndex_;
};

}  // namespace

std::shared_ptr<const CompiledController> compileController(const AnimatorController& c, Log* log,
                                                            std::string_view where) {
    return Compiler(log, where).run(c);
}

}  // namespace vk
