#pragma once
// The fight camera: keeps the framed fighters in view, gliding to their
// centre and widening the field of view as they part along the depth axis.
// Its start-up applies the saved display, audio and speed settings.
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/rendering.h"

namespace vk {

// Critically damped approach of `current` to `target` (no maximum speed).
// `velocity` carries over between calls. Never overshoots: a step that would
// pass the target stops on it with zero velocity.
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt);

class CameraControl : public ComponentOf<CameraControl, Behaviour> {
public:
    static constexpr const char* kTypeName = "CameraControl";
    VK_DECLARE_OPS

    std::vector<ObjRef> targets;  // framed nodes
    Vec3 offset{0.f};             // from the framing centre to the camera
    float smoothTime = 0.5f;
    float zoomLimiter = 50.f;  // depth separation of the widest view
    float maxZoom = 10.f;      // degrees, closest view ("zoom" is magnification)
    float minZoom = 40.f;      // degrees, widest view
    Ref<Camera> camera;
    ObjRef introVideo;
    float orignalZoomValue = 60.f;
    ObjRef bigAd, startCanvas;
    std::vector<Ref<AudioSource>> sfx, music;

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    void move();
    void zoom();
    Vec3 getCenterPoint() const;
    float GetGreatestDistance() const;

    bool startZooming() const { return startZooming_; }
    const Vec3& velocity() const { return velocity_; }

    void visitRefs(RefVisitor& v) override {
        v(targets);
        v(camera);
        v(introVideo);
        v(bigAd);
        v(startCanvas);
        v(sfx);
        v(music);
    }

private:
    bool boundsOfTargets(Vec3& min, Vec3& max) const;

    Vec3 velocity_{0.f};
    float counter_ = 0.f;
    float period_ = 0.5f;  // wait before framing starts
    bool startZooming_ = false;
};

}  // namespace vk
