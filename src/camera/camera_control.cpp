/*
 * Keeps the fighters in frame. After a wait, fixedUpdate collects what to follow, and from then on
 * lateUpdate glides the camera towards the middle of those targets plus an offset and eases its
 * field of view by their spread along z. start has to come first: it empties the target list,
 * finds the Camera that zoom changes and applies the stored settings. Targets are references that
 * can go dead at any time, so the code checks them again at each use.
 */
#include "camera/camera_control.h"

#include <algorithm>

#include "common/game_wide_state.h"
#include "common/timers.h"
#include "common/saved_keys.h"
#include "common/saved_settings.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

// A damped spring step that needs the same velocity variable handed back on each call. From 0 to
// 10 at rest, with smoothTime 0.5 and dt 0.1, omega is 4, x is 0.4 and decay about 0.67, so the
// result is about 0.62 and velocity about 10.7.
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt) {
    if (dt <= 0.f) return current;
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    Vec3 out = target + (change + temp) * decay;
    // Passed the goal: stop on it.
    if (glm::dot(target - current, out - target) > 0.f) {
        out = target;
        velocity = Vec3(0.f);
    }
    return out;
}

const OpTable& CameraControl::opTable() {
    static const OpTable t =
        addOnlineOps(OpTable().add("move", &CameraControl::move).add("zoom", &CameraControl::zoom));
    return t;
}

void CameraControl::start() {
    Engine& e = engine();
    PreferenceStore& p = e.prefs();
    // Re-running the advert's own enable logic.
    showAgain(bigAd);
    // The stored values are read through the range checks: a hand-edited
    // or damaged store must not give quality 9, 0 fps or a NaN volume.
    e.rendering().setQualityLevel(settings::quality(p));
    e.rendering().setTargetFrameRate(settings::fps(p, defaults::FpsAtCameraStart));
    const float musicVolume = settings::music(p);
    for (auto& s : music)
        if (auto* src = s.get()) src->volume = musicVolume;
    const float sfxVolume = settings::sfx(p);
    for (auto& s : sfx)
        if (auto* src = s.get()) src->volume = sfxVolume;
    e.shared<GameWideState>().GameSpeed = settings::gameSpeed(p);
    targets.clear();
    camera = gameObject()->getComponent<Camera>();
    if (GameObject* v = introVideo.get()) scene().destroy(v);
    scheduleOnlinePlayerCheck();
    // Read before zoom has changed the field of view, so this is the scene's own value.
    if (Camera* c = camera.get()) orignalZoomValue = c->fieldOfView;
    showAgain(startCanvas);
}

void CameraControl::fixedUpdate() {
    if (startZooming_) return;
    counter_ += engine().time().deltaTime();
    if (!timeAbove(counter_, period_)) return;
    GameObject* f1 = scene().findByName("Fighter1");
    // counter_ is not reset here, so the search is repeated on the next step instead of after
    // another full wait.
    if (!f1) return;
    counter_ = 0.f;
    startZooming_ = true;
    if (!f1->children().empty()) {
        targets.emplace_back(f1->children().front());
        // Fighter2 is optional: without it the camera follows the first target alone.
        GameObject* f2 = scene().findByName("Fighter2");
        if (f2 && !f2->children().empty()) targets.emplace_back(f2->children().front());
    }
}

void CameraControl::lateUpdate() {
    if (!startZooming_) return;
    move();
    zoom();
}

bool CameraControl::boundsOfTargets(Vec3& min, Vec3& max) const {
    bool first = true;
    for (const auto& t : targets) {
        GameObject* o = t.get();
        // One dead target voids the whole box, so callers never get bounds of only some of the
        // fighters.
        if (!o) return false;
        Vec3 p = o->position();
        if (first) {
            min = max = p;
            first = false;
        } else {
            min = glm::min(min, p);
            max = glm::max(max, p);
        }
    }
    return !first;
}

Vec3 CameraControl::getCenterPoint() const {
    if (targets.size() == 1) {
        GameObject* o = targets.front().get();
        return o ? o->position() : gameObject()->position();
    }
    Vec3 mn, mx;
    if (!boundsOfTargets(mn, mx)) return gameObject()->position();
    return (mn + mx) * 0.5f;
}

float CameraControl::GetGreatestDistance() const {
    Vec3 mn, mx;
    if (!boundsOfTargets(mn, mx)) return 0.f;
    // Only z counts: targets at z -2 and 3 give 5, whatever their x and y.
    return mx.z - mn.z;
}

void CameraControl::move() {
    if (targets.empty() || !targets.front()) return;
    // Any framed fighter gone (a fight being torn down): no centre to glide
    // to this step. Gliding to the fallback centre, the camera's own
    // position, would carry the camera away by the offset every step.
    for (const auto& t : targets)
        if (!t) return;
    const Vec3 goal = getCenterPoint() + offset;
    GameObject* me = gameObject();
    me->setPosition(smoothDamp(me->position(), goal, velocity_, smoothTime, engine().time().deltaTime()));
}

void CameraControl::zoom() {
    if (targets.empty() || !targets.front()) return;
    Camera* c = camera.get();
    if (!c) return;
    const float t = std::clamp(GetGreatestDistance() / zoomLimiter, 0.f, 1.f);
    // Together gives maxZoom, zoomLimiter or more apart gives minZoom, and half of zoomLimiter
    // gives the value midway.
    const float goal = maxZoom + (minZoom - maxZoom) * t;
    // Closes a dt-sized share of the gap, 1/60 of it at 60 fps; the cap keeps a frame longer than
    // a second from overshooting.
    c->fieldOfView += (goal - c->fieldOfView) * std::min(1.f, engine().time().deltaTime());
}

// Brings sources that appear after start under the stored effects volume. Dead entries are dropped
// first, and a source already listed is skipped, so repeated calls with the same root add nothing
// twice.
void CameraControl::addEffectSources(GameObject* root) {
    if (!root) return;
    sfx.erase(std::remove_if(sfx.begin(), sfx.end(), [](const Ref<AudioSource>& r) { return !r.get(); }), sfx.end());
    const float volume = settings::sfx(engine().prefs());
    for (AudioSource* src : root->getComponentsInChildren<AudioSource>(true)) {
        if (src->group != SoundGroup::Effects) continue;
        if (std::any_of(sfx.begin(), sfx.end(), [&](const Ref<AudioSource>& r) { return r.get() == src; })) continue;
        src->volume = volume;
        sfx.emplace_back(src);
    }
}

}  // namespace vk
