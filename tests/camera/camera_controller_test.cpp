// The key-driven follow camera: behind and above its "Player", orbiting on
// Q / E, frozen by F, always looking at the target.
#include <gtest/gtest.h>

#include "camera/camera_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"

namespace vk {
namespace {

// Builds a scene with a tagged target and a camera, drives it frame by frame and compares the
// camera's offset, position and aim with values worked out by hand. Each test sets keys or moves
// the target first, then calls step and reads the result. The expected position is the target's
// position plus the offset, which starts from the height 3 and distance 10 set in the fixture.
constexpr float kDt = 1.f / 64.f;

class FollowCameraTest : public ::testing::Test {
protected:
    FollowCameraTest() : engine(EngineConfig{1, VK_SOURCE_DIR "/data", false}) {
        target = engine.scene().createObject("Hero");
        target->setTag("Player");
        GameObject* cam = engine.scene().createObject("Cam");
        cam->localPosition = {50.f, 50.f, 50.f};
        follow = cam->addComponent<CameraController>();
        follow->offsetHeight = 3.f;
        follow->offsetDistance = 10.f;
        // An angle per frame while a key is held, not per second: one step of 1/64 s turns the
        // offset a full 90 degrees.
        follow->rotateSpeed = 90.f;
        follow->smoothing = 1000.f;  // all the way in one step, unless a test says otherwise
        camera = cam;
    }
    void step(int n = 1) { engine.runFrames(n, kDt); }
    // The camera's forward points at the target.
    float aimError() const {
        // Measured between two unit vectors, so the 1e-4 limit in the tests is an angle of about
        // 0.006 degrees.
        const Vec3 want = glm::normalize(target->position() - camera->position());
        return glm::length(camera->forward() - want);
    }
    void near(const Vec3& a, const Vec3& b, const char* what) const {
        EXPECT_LT(glm::length(a - b), 1e-3f) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
    }

    Engine engine;
    GameObject* target = nullptr;
    GameObject* camera = nullptr;
    CameraController* follow = nullptr;
};

TEST_F(FollowCameraTest, SitsBehindAndAboveItsTargetAndLooksAtIt) {
    step();
    EXPECT_EQ(follow->target(), target);
    near(follow->offset(), {0.f, 3.f, -10.f}, "offset");
    near(camera->position(), {0.f, 3.f, -10.f}, "position");
    EXPECT_LT(aimError(), 1e-4f);
    target->localPosition = {4.f, 0.f, 2.f};
    step();
    near(camera->position(), {4.f, 3.f, -8.f}, "following");
}

TEST_F(FollowCameraTest, WithoutSmoothingItNeverMovesButStillTurns) {
    follow->smoothing = 0.f;
    step();
    const Vec3 start = camera->position();
    near(start, {0.f, 3.f, -10.f}, "start");  // where its start put it
    target->localPosition = {6.f, 0.f, 0.f};
    step(10);
    near(camera->position(), start, "position");
    EXPECT_LT(aimError(), 1e-4f);
}

TEST_F(FollowCameraTest, OrbitKeysTurnTheOffsetQWinning) {
    step();
    engine.input().setKey("e", true);
    step();  // +90: -z goes to -x
    near(follow->offset(), {-10.f, 3.f, 0.f}, "E");
    // E is still down from above. If it won, the offset would go on to +z; if the two cancelled
    // out, it would stay at -x.
    engine.input().setKey("q", true);  // both held: Q turns back
    step();
    near(follow->offset(), {0.f, 3.f, -10.f}, "Q and E");
}

TEST_F(FollowCameraTest, FrozenTheOrbitKeysLeaveTheOffsetAlone) {
    step();
    engine.input().setKey("f", true);
    step();
    engine.input().setKey("f", false);
    EXPECT_FALSE(follow->following());
    const Vec3 at = camera->position();
    engine.input().setKey("q", true);
    target->localPosition = {3.f, 0.f, 3.f};
    // Five turns of 90 degrees would leave the offset 90 degrees off. Four would bring it back to
    // where it began and hide a freeze that failed.
    step(5);
    engine.input().setKey("q", false);
    near(follow->offset(), {0.f, 3.f, -10.f}, "offset while frozen");
    near(camera->position(), at, "frozen position");
    EXPECT_LT(aimError(), 1e-4f) << "frozen, it still faces the target";
    engine.input().setKey("f", true);
    step();
    EXPECT_TRUE(follow->following());
    near(camera->position(), {3.f, 3.f, -7.f}, "following again from the same offset");
}

}  // namespace
}  // namespace vk
