#pragma once
// A key-driven follow camera: behind and above the object tagged "Player",
// always looking at it; Q and E (held) orbit it, F freezes the camera in
// place and frees it again. The main menu's backdrop uses it.
#include "platform/behaviour.h"
#include "platform/math.h"

namespace vk {

class CameraController : public ComponentOf<CameraController, Behaviour> {
public:
    static constexpr const char* kTypeName = "CameraController";

    float rotateSpeed = 1.f;      // degrees per frame step while an orbit key is held
    float offsetDistance = 10.f;  // behind the target, along -z
    float offsetHeight = 3.f;     // above the target
    float smoothing = 3.f;        // the share of the way covered per second

    void start() override;
    void update() override;
    void lateUpdate() override;

    const Vec3& offset() const { return offset_; }
    bool following() const { return following_; }
    GameObject* target() const { return cameraTarget_.get(); }
    void visitRefs(RefVisitor& v) override { v(cameraTarget_); }

private:
    ObjRef cameraTarget_;
    float rotate_ = 0.f;
    Vec3 offset_{0.f};
    bool following_ = true;
    Vec3 lastPosition_{0.f};
};

}  // namespace vk
