// The training overlays in the window: this test binary runs itself again
// under a virtual display, where the front end draws a training session with
// a strike volume out and a power ball in flight; the picture must show each
// volume's outline in its own colour where the main camera sees it, and
// where the 3D picture shows it while the round-intro sweep and a hit's
// jolt move the view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/sdl/frontend.h"
#include "fighter/fighter_controller.h"
#include "flow/game_scene.h"
#include "flow/training/training_mode.h"
#include "flow/training/training_overlays.h"
#include "flow/training/training_screens.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "support/display_run.h"
#include "support/game_parts.h"
#include "support/pixels.h"

namespace vk {
namespace {

using test::Picture;

bool near(const uint8_t* q, const Color& c) { return test::near(q, c, 16.f); }

GameController* controllerOf(Engine& e) {
    for (GameObject* r : e.scene().roots())
        if (auto* c = r->getComponent<GameController>()) return c;
    return nullptr;
}

void frames(Engine& e, int n) { e.runFrames(n, 1.f / 60.f); }
void tap(Engine& e, const char* key) {
    e.input().setKey(key, true);
    frames(e, 3);
    e.input().setKey(key, false);
    frames(e, 1);
}

TEST(TrainingOverlaysUnderDisplay, DISABLED_VolumesInTheirColours) {
    const char* dir = std::getenv(test::kFrontendDirVariable);
    ASSERT_TRUE(dir && *dir);
    Engine engine(EngineConfig{5, VK_SOURCE_DIR "/data", false});
    engine.prefs().setInt("GameMode", 7);  // the dummy's brain stays off
    sdl::Frontend fe(engine);
    sdl::FrontendOptions fo;
    fo.sound = false;
    std::string why;
    ASSERT_TRUE(fe.open(fo, why)) << why;
    vk::test::registerWholeGame(engine);
    engine.scene().loadSceneNow(kGameSceneIndex);
    GameController* gc = controllerOf(engine);
    ASSERT_NE(gc, nullptr);
    startQuickTraining(*gc, 0, 1);
    frames(engine, 90);
    TrainingMode* mode = gc->trainingMode->getComponent<TrainingMode>();
    ASSERT_TRUE(mode && mode->active());
    ASSERT_TRUE(mode->settings.volumes) << "the hit volumes are on in a fresh store";
    mode->toggleFullPower();

    // The input panels stand over the screen's edges: out of the way of the outlines here.
    mode->toggleInputs();

    Camera* cam = engine.rendering().mainCamera();
    ASSERT_NE(cam, nullptr);
    auto shoot = [&](const char* name, Picture& p) {
        ASSERT_TRUE(fe.readFrame(p.w, p.h, p.px));
        ASSERT_TRUE(test::writePicture(std::string(dir) + "/" + name, p, why)) << why;
        ASSERT_EQ(p.w, 1280);
        ASSERT_EQ(p.h, 720);
    };
    // The share of points round a sphere's outline, as `vp` projects it,
    // drawn in the sphere's colour (a pixel of slack either way); `right`
    // and `up` span the plane the outline lies in.
    auto outlinedIn = [&](const Picture& p, const WireSphere& s, const Mat4& vp, const Vec3& right, const Vec3& up) {
        int seen = 0, hit = 0;
        for (int k = 0; k < 36; ++k) {
            const float t = 6.2831853f * static_cast<float>(k) / 36.f;
            const Vec4 c = vp * Vec4(s.center + (right * std::cos(t) + up * std::sin(t)) * s.radius, 1.f);
            const int x = static_cast<int>(std::lround((c.x / c.w * 0.5f + 0.5f) * 1280.f));
            const int y = static_cast<int>(std::lround((0.5f - c.y / c.w * 0.5f) * 720.f));
            if (x < 1 || y < 1 || x >= p.w - 1 || y >= p.h - 1) continue;
            ++seen;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) found = near(p.at(x + dx, y + dy), s.color);
            hit += found;
        }
        return seen > 8 ? static_cast<float>(hit) / static_cast<float>(seen) : 0.f;
    };
    // The main camera's own view, as nothing moves it.
    auto cameraView = [&] {
        GameObject* co = cam->gameObject();
        const float top = cam->nearClip * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
        const float ratio = 1280.f / 720.f;
        return Mat4(glm::frustum(-top * ratio, top * ratio, -top, top, cam->nearClip, cam->farClip) *
                    glm::lookAt(co->position(), co->position() + co->forward(), co->up()));
    };
    auto outlined = [&](const Picture& p, const WireSphere& s) {
        GameObject* co = cam->gameObject();
        const Vec3 right = glm::normalize(glm::cross(co->forward(), co->up()));
        const Vec3 up = glm::cross(right, co->forward());
        return outlinedIn(p, s, cameraView(), right, up);
    };
    auto spheres = [&](const Color& c) {
        std::vector<WireSphere> out;
        for (const WireSphere& s : engine.rendering().gatherDebugDraw().spheres())
            if (s.color == c) out.push_back(s);
        return out;
    };

    // A high punch into the air leaves fighter 1's hand volume out.
    FighterController* f1 = gc->player1FighterController.get();
    tap(engine, "f");
    frames(engine, 80);  // the punch, then the quiet time before the next press counts
    ASSERT_TRUE(f1->rightHand->activeInHierarchy());
    Picture volumes;
    shoot("training_volumes.png", volumes);
    const std::vector<WireSphere> hurt = spheres(TrainingOverlays::kHurtColor);
    EXPECT_GE(hurt.size(), 6u) << "three hurt volumes a fighter";
    // They overlap one another, and the strike volume is drawn over them.
    for (const WireSphere& s : hurt)
        EXPECT_GT(outlined(volumes, s), 0.6f) << "hurt volume at " << s.center.x << ", " << s.center.y << ", " << s.center.z;
    const std::vector<WireSphere> strike = spheres(TrainingOverlays::kStrikeColor);
    ASSERT_EQ(strike.size(), 1u) << "fighter 1's hand";
    EXPECT_GT(outlined(volumes, strike.front()), 0.85f);

    // The round-intro sweep and a heavy hit's jolt move the view the 3D
    // picture is drawn through, not the camera: the outlines must follow
    // the picture, where the fighters are seen.
    engine.rendering().cueRoundIntro(1.6f);
    frames(engine, 20);
    engine.rendering().cueImpact(2.f);
    frames(engine, 2);
    Picture swept;
    shoot("training_swept.png", swept);
    const Mat4 vp = fe.scene().lastViewProj();
    const std::vector<WireSphere> sweptHurt = spheres(TrainingOverlays::kHurtColor);
    ASSERT_GE(sweptHurt.size(), 6u);
    auto pixel = [](const Mat4& m, const Vec3& w) {
        const Vec4 c = m * Vec4(w, 1.f);
        return Vec2((c.x / c.w * 0.5f + 0.5f) * 1280.f, (0.5f - c.y / c.w * 0.5f) * 720.f);
    };
    EXPECT_GT(glm::length(pixel(vp, sweptHurt.front().center) - pixel(cameraView(), sweptHurt.front().center)), 40.f)
        << "the sweep has moved the view well away from the camera's own";
    // The view's right and up axes: a perspective view-projection's first
    // two rows, scaled.
    const Vec3 right = glm::normalize(Vec3(vp[0][0], vp[1][0], vp[2][0]));
    const Vec3 up = glm::normalize(Vec3(vp[0][1], vp[1][1], vp[2][1]));
    int inView = 0;
    for (const WireSphere& s : sweptHurt) {
        const Vec2 at = pixel(vp, s.center);
        // Not those at the picture's edges or under its panels.
        if (at.x < 60.f || at.y < 60.f || at.x > 1220.f || at.y > 560.f) continue;
        ++inView;
        EXPECT_GT(outlinedIn(swept, s, vp, right, up), 0.6f)
            << "hurt volume at " << s.center.x << ", " << s.center.y << ", " << s.center.z << " in the swept view";
    }
    EXPECT_GE(inView, 4) << "most hurt volumes stay in the swept picture";

    // A main power: the ball leaves the hands 1.5 s after the charge starts.
    tap(engine, "r");
    bool flying = false;
    for (int i = 0; i < 200 && !flying; ++i) {
        frames(engine, 1);
        flying = !f1->mainPowerBallTemp.empty();
    }
    ASSERT_TRUE(flying);
    frames(engine, 2);
    Picture ball;
    shoot("training_ball.png", ball);
    const std::vector<WireSphere> balls = spheres(TrainingOverlays::kBallColor);
    ASSERT_FALSE(balls.empty());
    for (const WireSphere& s : balls)
        EXPECT_GT(outlined(ball, s), 0.6f) << "ball at " << s.center.x << ", " << s.center.y << ", " << s.center.z;
}

class TrainingOverlaysWindow : public test::DisplayRunTest {};

// VK_FRONTEND_KEEP=<folder> keeps the pictures for a look.
TEST_F(TrainingOverlaysWindow, HitVolumesAreOutlinedInTheirColours) {
    test::expectInnerPassed(test::runInnerUnderDisplay("TrainingOverlaysUnderDisplay.*", dir), 1);
    test::keepPictures(dir, {"training_volumes.png", "training_ball.png", "training_swept.png"});
}

}  // namespace
}  // namespace vk
