/*
 * Keeps the registered cameras and debug-draw sources, ages the presentation effects and works out
 * skinned mesh poses. The cue calls write into one shared presentation state; present counts it
 * down by real time and then hands the engine to the renderer. Cameras and sources are held as
 * bare pointers, so each must be removed before it is freed.
 */
#include "platform/rendering.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace vk {

void Camera::attached() { engine().rendering().add(this); }
void Camera::detached() { engine().rendering().remove(this); }

void Rendering::add(Camera* c) {
    if (c && std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void Rendering::remove(Camera* c) { cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end()); }

Camera* Rendering::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        GameObject* o = c->gameObject();
        // Cameras that are disabled or sit on inactive objects stay registered and are only passed
        // over here.
        if (!c->enabled || !o || !o->activeInHierarchy()) continue;
        // The comparison is strict, so at equal depth the camera registered first wins.
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void Rendering::addDebugSource(DebugDrawSource* s) {
    if (s && std::find(debugSources_.begin(), debugSources_.end(), s) == debugSources_.end())
        debugSources_.push_back(s);
}

void Rendering::removeDebugSource(DebugDrawSource* s) {
    debugSources_.erase(std::remove(debugSources_.begin(), debugSources_.end(), s), debugSources_.end());
}

const DebugDraw& Rendering::gatherDebugDraw() {
    debugDraw_.clear();
    for (DebugDrawSource* s : debugSources_) s->drawDebug(debugDraw_);
    return debugDraw_;
}

// The end of the frame hands the picture to the renderer.
void Rendering::present() {
    // Presentation runs on real time: a hit's slow motion must not stretch
    // the shake it causes.
    const float dt = engine_.time().unscaledDeltaTime();
    PresentationState& p = presentation_;
    p.shakeTime = std::max(0.f, p.shakeTime - dt);
    if (p.shakeTime <= 0.f) p.shake = 0.f;
    // A freeze cued since the last present keeps its full length for this render; the flag drops
    // afterwards, so the countdown begins on the next call.
    if (!p.freezeStart) p.freeze = std::max(0.f, p.freeze - dt);
    p.intro = std::max(0.f, p.intro - dt);
    // Fades four times as fast as the clock: a full flash of 1 is gone after a quarter of a
    // second.
    p.impactFlash = std::max(0.f, p.impactFlash - dt * 4.f);
    if (renderer_) renderer_->render(engine_);
    p.freezeStart = false;
}

void Rendering::cueImpact(float strength) {
    PresentationState& p = presentation_;
    ++p.impacts;
    // Strength 2 flashes at 0.5, and 4 or more at 1. Taking the maximum keeps a weak hit from
    // dimming a stronger flash still fading.
    p.impactFlash = std::max(p.impactFlash, std::clamp(strength, 0.f, 4.f) / 4.f);
    if (strength >= 2.f) {
        // Heavy hits jolt the view for a quarter of a second, knock-outs longer.
        p.shake = std::max(p.shake, strength >= 4.f ? 0.55f : 0.3f);
        p.shakeTime = std::max(p.shakeTime, strength >= 4.f ? 0.45f : 0.25f);
    }
    // A hit during a running freeze neither extends nor restarts it.
    if (strength >= 4.f && p.freeze <= 0.f) {
        p.freeze = 0.4f;
        p.freezeStart = true;
    }
}

void Rendering::cueRoundIntro(float seconds) {
    presentation_.intro = presentation_.introLength = std::max(0.f, seconds);
}

void RoundIntroCue::activeChanged(bool active) {
    if (active) engine().rendering().cueRoundIntro(seconds);
}

void SkinnedMesh::setBuilder(std::function<SkinMeshData(int)> make) {
    // A fresh block instead of a reset of the old one, so meshes still sharing the old block keep
    // their builder and data.
    lazy_ = std::make_shared<Lazy>();
    lazy_->make = std::move(make);
}

std::shared_ptr<const SkinMeshData> SkinnedMesh::data(int detail) const {
    if (!lazy_) return nullptr;
    const int d = std::clamp(detail, 0, 1);
    // Built once per detail; the copies share it.
    if (!lazy_->data[d] && lazy_->make) lazy_->data[d] = std::make_shared<const SkinMeshData>(lazy_->make(d));
    return lazy_->data[d];
}

void SkinnedMesh::skinMatrices(std::vector<Mat4>& out) const {
    auto d = data();
    out.clear();
    if (!d) return;
    const GameObject* self = gameObject();
    const Mat4 fallback = self && self->parent() ? self->parent()->worldMatrix() : Mat4(1.f);
    // The vector was cleared above, so every slot gets the fallback. Slots whose bone is missing
    // keep it, and their vertices follow the parent object.
    out.resize(d->inverseBind.size(), fallback);
    for (size_t i = 0; i < out.size() && i < bones.size(); ++i)
        if (GameObject* b = bones[i].get()) out[i] = b->worldMatrix() * d->inverseBind[i];
}

Vec3 SkinnedMesh::skinnedPosition(size_t i) const {
    auto d = data();
    if (!d || i >= d->vertices.size()) return Vec3(0.f);
    std::vector<Mat4> m;
    skinMatrices(m);
    const SkinVertex& v = d->vertices[i];
    auto at = [&](int k) { return k < static_cast<int>(m.size()) ? m[k] : Mat4(1.f); };
    const Vec4 p(v.position, 1.f);
    // Two bones share each vertex: a weight of 0.75 leaves 0.25 for the second. An index past the
    // matrices uses identity.
    return Vec3(at(v.bone[0]) * p * v.weight + at(v.bone[1]) * p * (1.f - v.weight));
}

}  // namespace vk
