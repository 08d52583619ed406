// Animator: parameters, the per-layer state machines, clip sampling, clip
// events and root motion; AnimationSystem: the registry of live animators
// and the controller cache.
#include "platform/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/animation_internal.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

namespace {

const Quat kIdentity{1.f, 0.f, 0.f, 0.f};

// Most passes of one looping clip whose events one update fires; only a
// pathological step (a very short clip at a huge time scale) reaches it.
constexpr int kMaxPassesPerUpdate = 1000;


double clipTime(const CompiledClip& c, double t) {
    if (c.loop) {
        const double len = c.length;
        // Within the first two passes the remainder is exact by plain
        // subtraction, which is what fmod gives, without its cost.
        double r = t >= 0.0 && t < len ? t : t >= len && t < 2.0 * len ? t - len : std::fmod(t, len);
        return r < 0.0 ? r + c.length : r;
    }
    return std::clamp(t, 0.0, static_cast<double>(c.length));
}

Quat sampleTrack(const CompiledTrack& tr, float t) {
    const auto& ts = tr.times;
    if (ts.size() == 1 || t <= ts.front()) return tr.rotations.front();
    if (t >= ts.back()) return tr.rotations.back();
    // The first key after t (there is one: t is before the last). Most
    // tracks have a handful of keys, where a walk beats a binary search.
    size_t i;
    if (ts.size() <= 8) {
        i = 1;
        while (ts[i] <= t) ++i;
    } else {
        i = static_cast<size_t>(std::upper_bound(ts.begin(), ts.end(), t) - ts.begin());
    }
    float span = ts[i] - ts[i - 1];
    float f = span > 0.f ? (t - ts[i - 1]) / span : 1.f;
    return tr.slerpSpan(i, f);
}

// Events of `c` whose time lies in the clip-time window [a, b); a clamped
// clip held at its end fires nothing more.
void collectEvents(const CompiledClip& c, double a, double b, std::vector<const ClipEvent*>& out) {
    if (c.events.empty() || !(b > a)) return;
    const double len = c.length;
    if (c.loop) {
        double k0 = std::floor(a / len), k1 = std::floor(b / len);
        if (k1 - k0 > kMaxPassesPerUpdate) k0 = k1 - kMaxPassesPerUpdate;
        for (double k = k0; k <= k1; k += 1.0) {
            double base = k * len;
            for (auto& e : c.events) {
                double t = base + e.time;
                if (t >= a && t < b) out.push_back(&e);
            }
        }
        return;
    }
    double p = std::min(a, len), n = std::min(b, len);
    for (auto& e : c.events) {
        double t = e.time;
        bool inWindow = p <= t && t < n;
        bool atEnd = t >= len && p < len && n >= len;
        if (inWindow || atEnd) out.push_back(&e);
    }
}

}  // namespace

// --- set-up ---------------------------------------------------------------

Animator::Animator(const Animator& o)
    : ComponentOf<Animator>(o),
      speed(o.speed),
      applyRootMotion(o.applyRootMotion),
      controller_(o.controller_),
      compiled_(o.compiled_),
      rest_(o.rest_),
      restSet_(o.restSet_) {
    resetRuntime();
}

Animator::~Animator() {
    if (system_) system_->remove(this);
}

void Animator::setController(std::shared_ptr<const AnimatorController> c) {
    // Keep the rest rotations of bones already animated, by name: the bone
    // objects now hold an animated pose, not their rest pose.
    std::map<std::string, Quat> restByName;
    if (compiled_)
        for (size_t i = 0; i < rest_.size() && i < compiled_->boneNames.size(); ++i)
            if (restSet_[i]) restByName[compiled_->boneNames[i]] = rest_[i];

    controller_ = std::move(c);
    if (!controller_)
        compiled_.reset();
    else if (gameObject())
        compiled_ = engine().animation().compiled(controller_);
    else
        compiled_ = compileController(*controller_, nullptr, controller_->name);

    size_t nb = compiled_ ? compiled_->boneNames.size() : 0;
    rest_.assign(nb, kIdentity);
    restSet_.assign(nb, false);
    for (size_t i = 0; i < nb; ++i) {
        auto it = restByName.find(compiled_->boneNames[i]);
        if (it != restByName.end()) {
            rest_[i] = it->second;
            restSet_[i] = true;
        }
    }
    bones_.clear();
    bonesBound_ = false;
    resetRuntime();
}

void Animator::resetRuntime() {
    ++valuesVersion_;
    if (compiled_) {
        values_ = compiled_->defaults;
        layers_.assign(compiled_->layers.size(), LayerRt{});
        size_t nb = compiled_->boneNames.size();
        if (rest_.size() != nb) {
            rest_.assign(nb, kIdentity);
            restSet_.assign(nb, false);
        }
    } else {
        values_.clear();
        layers_.clear();
    }
    warned_.clear();
    pending_.clear();
    restartLayers();
}

void Animator::restartLayers() {
    for (size_t i = 0; i < layers_.size(); ++i) {
        LayerRt& l = layers_[i];
        l = LayerRt{};
        l.current.state = compiled_->layers[i].defaultState;
    }
    played_ = false;
}

void Animator::attached() {
    system_ = &engine().animation();
    system_->add(this);
    // A controller set while the component had no object was checked
    // silently; check it now where its faults can be reported.
    if (controller_) compiled_ = system_->compiled(controller_);
}

void Animator::detached() {
    if (system_) system_->remove(this);
    system_ = nullptr;
}

void Animator::activeChanged(bool active) {
    // Showing an object again restarts its animation from the default states.
    if (active && played_) restartLayers();
}

void Animator::bindBones() {
    bonesBound_ = true;
    if (!compiled_) return;
    const auto& names = compiled_->boneNames;
    bones_.assign(names.size(), ObjRef());
    GameObject* self = gameObject();
    if (!self) return;
    std::string missing;
    for (size_t i = 0; i < names.size(); ++i) {
        GameObject* b = self->findDescendant(names[i]);
        if (!b) {
            missing += (missing.empty() ? "\"" : ", \"") + names[i] + "\"";
            continue;
        }
        bones_[i] = b;
        if (!restSet_[i]) {
            rest_[i] = b->localRotation;
            restSet_[i] = true;
        }
    }
    if (!missing.empty())
        engine().log().line("animator on \"" + self->name() + "\": no bone object " + missing +
                            " under it; those bones stay still");
}

// --- parameters -------------------------------------------------------------

void Animator::warnOnce(std::string_view name, std::string_view what) const {
    for (auto& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    if (GameObject* o = gameObject())
        o->engine().log().line("animator on \"" + o->name() + "\": " + std::string(what));
}

// Every parameter set or read by name comes through here, many times a
// frame: the common case (a known name of the right kind) is kept inline,
// the faults out of line.
[[gnu::always_inline]] inline int Animator::paramIndex(std::string_view name, ParamKind kind) const {
    if (compiled_) {
        const int i = compiled_->findParam(name);
        if (i >= 0 && compiled_->kinds[static_cast<size_t>(i)] == kind) return i;
    }
    return paramFault(name, kind);
}

int Animator::parameterIndex(std::string_view name, ParamKind kind) const { return paramIndex(name, kind); }

int Animator::paramFault(std::string_view name, ParamKind kind) const {
    if (!compiled_) {
        warnOnce(name, "no controller, parameter \"" + std::string(name) + "\" ignored");
        return -1;
    }
    int i = compiled_->findParam(name);
    if (i < 0) {
        warnOnce(name, "no parameter \"" + std::string(name) + "\" in controller \"" + compiled_->name + "\"");
        return -1;
    }
    if (compiled_->kinds[i] != kind) {
        warnOnce(name, "parameter \"" + std::string(name) + "\" is a " + kindName(compiled_->kinds[i]) + ", not a " +
                           kindName(kind));
        return -1;
    }
    return i;
}

void Animator::setTrigger(std::string_view name) {
    int i = paramIndex(name, ParamKind::Trigger);
    if (i >= 0) setValue(i, 1.f);
}

void Animator::resetTrigger(std::string_view name) {
    int i = paramIndex(name, ParamKind::Trigger);
    if (i >= 0) setValue(i, 0.f);
}

bool Animator::getTrigger(std::string_view name) const {
    int i = paramIndex(name, ParamKind::Trigger);
    return i >= 0 && values_[i] != 0.f;
}

void Animator::setBool(std::string_view name, bool v) {
    int i = paramIndex(name, ParamKind::Bool);
    if (i >= 0) setValue(i, v ? 1.f : 0.f);
}

bool Animator::getBool(std::string_view name) const {
    int i = paramIndex(name, ParamKind::Bool);
    return i >= 0 && values_[i] != 0.f;
}

void Animator::setInteger(std::string_view name, int v) {
    int i = paramIndex(name, ParamKind::Int);
    if (i >= 0) setValue(i, static_cast<float>(v));
}

int Animator::getInteger(std::string_view name) const {
    int i = paramIndex(name, ParamKind::Int);
    return i >= 0 ? static_cast<int>(std::lround(values_[i])) : 0;
}

void Animator::setFloat(std::string_view name, float v) {
    int i = paramIndex(name, ParamKind::Float);
    if (i >= 0) setValue(i, v);
}

float Animator::getFloat(std::string_view name) const {
    int i = paramIndex(name, ParamKind::Float);
    return i >= 0 ? values_[i] : 0.f;
}

bool Animator::hasParameter(std::string_view name) const { return compiled_ && compiled_->findParam(name) >= 0; }

// --- queries ------------------------------------------------------------------

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

float Animator::stateLength(int layer, int state) const {
    const auto& st = compiled_->layers[layer].states[state];
    return st.clip >= 0 ? compiled_->clips[st.clip].length : 1.f;
}

std::string Animator::currentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    int s = layers_[layer].current.state;
    return s >= 0 ? compiled_->layers[layer].states[s].name : std::string();
}

bool Animator::isInState(int layer, std::string_view state) const {
    if (layer < 0 || layer >= layerCount()) return false;
    int s = layers_[layer].current.state;
    return s >= 0 && CompiledController::sameName(compiled_->layers[layer].states[s].name, state);
}

float Animator::normalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.f;
    const Playing& p = layers_[layer].current;
    if (p.state < 0) return 0.f;
    return static_cast<float>(p.time / stateLength(layer, p.state));
}

bool Animator::isInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

bool Animator::isInAnyStateTransition(int layer) const {
    return isInTransition(layer) && layers_[layer].fromAny;
}

std::string Animator::nextStateName(int layer) const {
    if (!isInTransition(layer)) return {};
    return compiled_->layers[layer].states[layers_[layer].next.state].name;
}

// --- the state machine ------------------------------------------------------

// Tested for every transition of every layer every frame: kept inline.
inline bool Animator::conditionsHold(const CompiledTransition& t) const {
    for (auto& c : t.conditions) {
        float v = values_[c.param];
        bool ok = false;
        switch (c.op) {
            case CondOp::If: ok = v != 0.f; break;
            case CondOp::IfNot: ok = v == 0.f; break;
            case CondOp::Greater: ok = v > c.threshold; break;
            case CondOp::Less: ok = v < c.threshold; break;
            case CondOp::Equals: ok = std::lround(v) == std::lround(c.threshold); break;
            case CondOp::NotEqual: ok = std::lround(v) != std::lround(c.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::exitTimeReached(const CompiledTransition& t, const Playing& p, int layer) const {
    if (!t.hasExitTime) return true;
    if (p.state < 0) return false;
    const auto& st = compiled_->layers[layer].states[p.state];
    double len = stateLength(layer, p.state);
    double norm = p.time / len;
    double e = t.exitTime;
    bool loop = st.clip >= 0 && compiled_->clips[st.clip].loop;
    if (!loop || e >= 1.0) return norm >= e;
    // A looping state offers the exit point once per pass: from the point to
    // the end of the pass, or when the latest step jumped over it.
    double frac = norm - std::floor(norm);
    double prev = p.last / len;
    return frac >= e || std::floor(prev - e) < std::floor(norm - e);
}

void Animator::startTransition(int layer, const CompiledTransition& t, bool fromAny) {
    for (int p : t.triggers) setValue(p, 0.f);
    LayerRt& l = layers_[layer];
    l.quiet = false;
    // An interrupted blend continues from the state it was heading for.
    if (l.inTransition) l.current = l.next;
    Playing target{t.target, 0.0, 0.0};
    if (t.duration <= 0.f) {
        l.current = target;
        l.next = Playing{};
        l.inTransition = false;
        l.fromAny = false;
        return;
    }
    l.next = target;
    l.inTransition = true;
    l.fromAny = fromAny;
    l.transitionTime = 0.f;
    l.transitionDuration = t.duration;
}

void Animator::evaluateTransitions(int layer) {
    const CompiledLayer& cl = compiled_->layers[layer];
    LayerRt& l = layers_[layer];
    if (l.current.state < 0) return;
    // Without exit times the outcome depends on the parameters and the
    // states alone: when neither changed since a look that found nothing,
    // this one finds nothing either.
    const bool timed = cl.anyStateExitTime || (!l.inTransition && cl.states[l.current.state].exitTime);
    if (!timed && l.quiet && l.quietVersion == valuesVersion_ && l.quietCurrent == l.current.state &&
        l.quietNext == l.next.state && l.quietInTransition == l.inTransition)
        return;
    // Any-state first; it may interrupt a blend under way, but never
    // re-enters the state already playing (or being entered) unless allowed.
    const Playing& playing = l.inTransition ? l.next : l.current;
    // Conditions first: both tests only read, and most transitions wait for
    // a trigger that is not set, which is the cheaper test.
    for (auto& t : cl.anyState) {
        if (t.target == playing.state && !t.canTransitionToSelf) continue;
        if (!conditionsHold(t) || !exitTimeReached(t, playing, layer)) continue;
        startTransition(layer, t, true);
        return;
    }
    if (!l.inTransition)
        for (auto& t : cl.states[l.current.state].transitions) {
            if (!conditionsHold(t) || !exitTimeReached(t, l.current, layer)) continue;
            startTransition(layer, t, false);
            return;
        }
    l.quiet = true;
    l.quietVersion = valuesVersion_;
    l.quietCurrent = l.current.state;
    l.quietNext = l.next.state;
    l.quietInTransition = l.inTransition;
}

float Animator::advanceLayer(int layer, float d) {
    const CompiledLayer& cl = compiled_->layers[layer];
    LayerRt& l = layers_[layer];
    if (l.current.state < 0) return 0.f;
    // Moves one playing state on; returns the clip seconds actually played
    // (a clamped clip held at its end plays none), for root motion.
    auto advance = [&](Playing& p) -> double {
        const CompiledState& st = cl.states[p.state];
        double delta = static_cast<double>(d) * std::max(0.f, st.speed);
        p.last = p.time;
        p.time += delta;
        if (st.clip < 0) return 0.0;
        const CompiledClip& c = compiled_->clips[st.clip];
        collectEvents(c, p.last, p.time, pending_);
        if (c.loop) return delta;
        return std::min(p.time, static_cast<double>(c.length)) - std::min(p.last, static_cast<double>(c.length));
    };
    auto rootSpeed = [&](const Playing& p) -> double {
        int clip = cl.states[p.state].clip;
        return clip >= 0 ? compiled_->clips[clip].rootSpeed : 0.0;
    };
    double root = 0.0;
    if (!l.inTransition) {
        root = rootSpeed(l.current) * advance(l.current);
        return static_cast<float>(root);
    }
    double playedCur = advance(l.current);
    double playedNext = advance(l.next);
    l.transitionTime += d;
    float w = l.transitionDuration > 0.f ? std::min(1.f, l.transitionTime / l.transitionDuration) : 1.f;
    root = (1.0 - w) * rootSpeed(l.current) * playedCur + w * rootSpeed(l.next) * playedNext;
    if (l.transitionTime >= l.transitionDuration) {
        l.current = l.next;
        l.next = Playing{};
        l.inTransition = false;
        l.fromAny = false;
    }
    return static_cast<float>(root);
}

void Animator::computePose(std::vector<Quat>& out) const {
    size_t nb = compiled_ ? compiled_->boneNames.size() : 0;
    out.assign(nb, kIdentity);
    if (!nb) return;
    for (size_t li = 0; li < layers_.size(); ++li) {
        const CompiledLayer& cl = compiled_->layers[li];
        const LayerRt& l = layers_[li];
        if (l.current.state < 0) continue;
        // The base layer always counts fully.
        float lw = li == 0 ? 1.f : cl.weight;
        if (lw <= 0.f) continue;
        // A layer whose playing clips key no bone changes nothing.
        auto keysNothing = [&](const Playing& p) {
            const int clip = cl.states[p.state].clip;
            return clip < 0 || compiled_->clips[clip].tracks.empty();
        };
        if (keysNothing(l.current) && (!l.inTransition || keysNothing(l.next))) continue;
        if (!l.inTransition && lw >= 1.f) {
            // One clip at full weight (the usual case): each bone it keys
            // takes its sample as it is, which is what the blend below comes
            // to (cover 1, so k = lw >= 1), without the bookkeeping.
            const CompiledClip& c = compiled_->clips[cl.states[l.current.state].clip];
            const float t = static_cast<float>(clipTime(c, l.current.time));
            for (auto& tr : c.tracks) out[tr.bone] = sampleTrack(tr, t);
            continue;
        }
        // Only entries a playing clip keys (cover >= 0) are read back, so
        // the layer's pose needs no clearing.
        layerPose_.resize(nb);
        cover_.assign(nb, -1.f);  // < 0: no playing clip of this layer keys the bone
        float w = 0.f;
        if (l.inTransition)
            w = l.transitionDuration > 0.f ? std::min(1.f, l.transitionTime / l.transitionDuration) : 1.f;
        auto addState = [&](const Playing& p, float weight, bool second) {
            int clip = cl.states[p.state].clip;
            if (clip < 0) return;
            const CompiledClip& c = compiled_->clips[clip];
            if (c.tracks.empty()) return;
            float t = static_cast<float>(clipTime(c, p.time));
            for (auto& tr : c.tracks) {
                Quat q = sampleTrack(tr, t);
                float& cv = cover_[tr.bone];
                if (second && cv >= 0.f) {
                    layerPose_[tr.bone] = glm::slerp(layerPose_[tr.bone], q, weight);
                    cv = 1.f;
                } else {
                    layerPose_[tr.bone] = q;
                    cv = weight;
                }
            }
        };
        addState(l.current, 1.f - w, false);
        if (l.inTransition) addState(l.next, w, true);
        for (size_t b = 0; b < nb; ++b) {
            if (cover_[b] < 0.f) continue;
            float k = lw * cover_[b];
            out[b] = k >= 1.f ? layerPose_[b] : glm::slerp(out[b], layerPose_[b], k);
        }
    }
}

std::map<std::string, Quat> Animator::samplePose() const {
    std::map<std::string, Quat> result;
    if (!compiled_) return result;
    std::vector<Quat> pose;
    computePose(pose);
    for (size_t i = 0; i < pose.size(); ++i)
        result.emplace(compiled_->boneNames[i], (i < rest_.size() ? rest_[i] : kIdentity) * pose[i]);
    return result;
}

void Animator::tick(float dt) {
    if (!compiled_ || layers_.empty()) return;
    GameObject* self = gameObject();
    if (!self) return;
    if (!std::isfinite(dt) || dt < 0.f) dt = 0.f;
    float d = dt * (std::isfinite(speed) && speed > 0.f ? speed : 0.f);
    if (!bonesBound_) bindBones();
    played_ = true;
    pending_.clear();

    float root = 0.f;
    for (int li = 0; li < layerCount(); ++li) {
        if (compiled_->layers[li].states.empty()) continue;
        evaluateTransitions(li);
        float r = advanceLayer(li, d);
        // Every layer may move the object: the base fully, the others by
        // their weight (a locomotion layer walks while the base stays put).
        root += li == 0 ? r : r * compiled_->layers[li].weight;
    }

    computePose(pose_);
    for (size_t i = 0; i < pose_.size() && i < bones_.size(); ++i)
        if (GameObject* b = bones_[i].get()) b->localRotation = rest_[i] * pose_[i];

    if (applyRootMotion && root != 0.f) self->localPosition += self->localRotation * Vec3(0.f, 0.f, root);

    if (pending_.empty()) return;
    // Handlers may change this animator (even its controller): fire from a
    // private list and keep the events' owner alive meanwhile.
    auto keep = compiled_;
    std::vector<const ClipEvent*> due;
    due.swap(pending_);
    for (const ClipEvent* e : due) {
        if (e->hasNumber)
            self->sendMessage(e->op, OpArg(e->number));
        else if (!e->arg.empty())
            self->sendMessage(e->op, OpArg(e->arg));
        else
            self->sendMessage(e->op);
    }
    due.clear();
    if (pending_.empty()) pending_.swap(due);  // keep the capacity
}

// --- the system -------------------------------------------------------------

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}

void AnimationSystem::add(Animator* a) {
    if (!a || std::find(animators_.begin(), animators_.end(), a) != animators_.end()) return;
    animators_.push_back(a);
}

void AnimationSystem::remove(Animator* a) {
    auto it = std::find(animators_.begin(), animators_.end(), a);
    if (it == animators_.end()) return;
    if (updating_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimationSystem::animatorCount() const {
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

void AnimationSystem::update(float dt) {
    updating_ = true;
    // Animators registered by an event handler wait for the next frame.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        GameObject* o = a->gameObject();
        if (o && o->activeInHierarchy()) a->tick(dt);
    }
    updating_ = false;
    if (holes_) {
        animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
        holes_ = false;
    }
}

std::shared_ptr<const CompiledController> AnimationSystem::compiled(
    const std::shared_ptr<const AnimatorController>& c) {
    if (!c) return nullptr;
    return compiled(c, c->name.empty() ? std::string_view("(unnamed)") : std::string_view(c->name));
}

std::shared_ptr<const CompiledController> AnimationSystem::compiled(
    const std::shared_ptr<const AnimatorController>& c, std::string_view where) {
    if (!c) return nullptr;
    auto it = compiled_.find(c.get());
    if (it != compiled_.end() && it->second.source.lock() == c) return it->second.compiled;
    // Forget controllers that are gone (their address may come back).
    for (auto i = compiled_.begin(); i != compiled_.end();)
        i = i->second.source.expired() ? compiled_.erase(i) : std::next(i);
    auto out = compileController(*c, &engine_.log(), where);
    compiled_[c.get()] = CompiledEntry{c, out};
    return out;
}

}  // namespace vk
