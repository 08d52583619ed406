// The training overlays in the window: this test binary runs itself again
// under a virtual display, where the front end draws a training session with
// a strike volume out and a power ball in flight; the picture must show each
// volume's outline in its own colour where the main camera sees it.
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
    registerGameScenes(engine.scene());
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
    // The share of points round a sphere's outline, as the main camera
    // projects it, drawn in the sphere's colour (a pixel of slack either way).
    auto outlined = [&](const Picture& p, const WireSphere& s) {
        GameObject* co = cam->gameObject();
        const float top = cam->nearClip * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
        const float ratio = 1280.f / 720.f;
        const Mat4 vp = glm::frustum(-top * ratio, top * ratio, -top, top, cam->nearClip, cam->farClip) *
                        glm::lookAt(co->position(), co->position() + co->forward(), co->up());
        const Vec3 right = glm::normalize(glm::cross(co->forward(), co->up()));
        const Vec3 up = glm::cross(right, co->forward());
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
    test::keepPictures(dir, {"training_volumes.png", "training_ball.png"});
}

}  // namespace
}  // namespace vk
