// What the fight looks like, checked on real pictures: this test binary
// runs itself again under a virtual display, where the front end draws each
// fighter alone (their outlines must differ), each stage alone (their
// backdrops must differ), a landed punch (its spark must show where the
// view puts the contact) and a knock-out's held picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/options.h"
#include "app/windowed.h"
#include "engine/sdl/frontend.h"
#include "fighter/fighter_controller.h"
#include "fighter/fighter_template.h"
#include "match/game_controller.h"
#include "match/stage_template.h"
#include "platform/behaviour.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "support/display_run.h"
#include "support/pixels.h"

namespace vk {
namespace {

using Frame = test::Picture;

Frame grab(sdl::Frontend& fe) {
    Frame f;
    EXPECT_TRUE(fe.readFrame(f.w, f.h, f.px));
    return f;
}

// The child writes the pictures for a look itself: it has them in memory.
void keep(const Frame& f, const std::string& name) {
    const std::string dir = test::keepFolder();
    if (dir.empty()) return;
    std::string why;
    test::writePicture(dir + "/" + name + ".png", f, why);
}

EngineConfig displayConfig() {
    EngineConfig c;
    c.seed = 3;
    c.contentDir = VK_SOURCE_DIR "/data";
    c.logToStderr = false;
    return c;
}

bool open(sdl::Frontend& fe) {
    sdl::FrontendOptions o;
    o.sound = false;
    std::string why;
    bool ok = fe.open(o, why);
    EXPECT_TRUE(ok) << why;
    return ok;
}

// A camera across the fighting line, as the fight camera stands.
Camera* sideCamera(Scene& s, Vec3 at, float fov) {
    GameObject* o = s.createObject("Camera");
    o->localPosition = at;
    o->localRotation = quatFromYawDeg(90.f);
    auto* c = o->addComponent<Camera>();
    c->fieldOfView = fov;
    c->background = {0.f, 0.f, 0.f, 1.f};
    return c;
}

TEST(LooksUnderDisplay, DISABLED_EachFighterHasItsOwnSilhouette) {
    Engine engine(displayConfig());
    sdl::Frontend fe(engine);
    ASSERT_TRUE(open(fe));
    Scene& scene = engine.scene();
    registerFighterTemplates(scene, engine.config().contentDir);
    std::vector<std::string> roster = loadRoster(engine.config().contentDir, engine.log());
    ASSERT_EQ(roster.size(), 14u);
    sideCamera(scene, {-30.f, 3.7f, 0.f}, 22.f);
    engine.rendering().setQualityLevel(2);

    // Every fighter alone, in the same moment of the same idle: the rig and
    // the pose are shared, so only the outline can tell them apart.
    std::vector<std::vector<bool>> masks;
    for (const std::string& name : roster) {
        GameObject* f = scene.instantiate(*scene.loadTemplate(name));
        for (Behaviour* b : f->getComponentsInChildren<Behaviour>(true)) b->setEnabled(false);
        if (GameObject* wave = f->child("WaveBelow")) wave->setActive(false);
        engine.runFrames(30, 1.f / 60.f);
        Frame fr = grab(fe);
        keep(fr, "silhouette_" + name);
        std::vector<bool> m(fr.px.size() / 4);
        int on = 0;
        for (size_t i = 0; i < m.size(); ++i) {
            m[i] = fr.px[i * 4] + fr.px[i * 4 + 1] + fr.px[i * 4 + 2] > 24;
            on += m[i];
        }
        EXPECT_GT(on, 20000) << name << " barely drawn";
        masks.push_back(std::move(m));
        scene.destroy(f);
        engine.runFrames(1, 1.f / 60.f);
    }
    double least = 1.0;
    std::string closest;
    for (size_t i = 0; i < masks.size(); ++i)
        for (size_t j = i + 1; j < masks.size(); ++j) {
            long x = 0, u = 0;
            for (size_t k = 0; k < masks[i].size(); ++k) {
                x += masks[i][k] != masks[j][k];
                u += masks[i][k] || masks[j][k];
            }
            double d = u ? static_cast<double>(x) / static_cast<double>(u) : 0.0;
            if (d < least) least = d, closest = roster[i] + " and " + roster[j];
            EXPECT_GT(d, 0.08) << roster[i] << " and " << roster[j] << " have nearly the same outline";
        }
    std::printf("closest silhouettes: %s, %.3f of their pixels differ\n", closest.c_str(), least);
}

TEST(LooksUnderDisplay, DISABLED_EachStageHasItsOwnBackdrop) {
    Engine engine(displayConfig());
    sdl::Frontend fe(engine);
    ASSERT_TRUE(open(fe));
    Scene& scene = engine.scene();
    registerStageTemplates(scene);
    std::vector<std::string> stages = loadStageList(engine);
    ASSERT_EQ(stages.size(), 14u);
    sideCamera(scene, {-38.f, 3.6f, 0.f}, 30.f);
    engine.rendering().setQualityLevel(3);

    // A small picture of what lies beyond the fighting line (the upper half).
    const int gw = 32, gh = 9;
    std::vector<std::vector<float>> thumbs;
    for (const std::string& name : stages) {
        GameObject* t = scene.loadTemplate(name);
        ASSERT_NE(t, nullptr) << name;
        GameObject* st = scene.instantiate(*t);
        engine.runFrames(2, 1.f / 60.f);
        Frame fr = grab(fe);
        keep(fr, "stage_" + name);
        std::vector<float> th(gw * gh * 3, 0.f);
        for (int y = 0; y < fr.h / 2; ++y)
            for (int x = 0; x < fr.w; ++x) {
                int cell = (y * gh / (fr.h / 2)) * gw + x * gw / fr.w;
                for (int c = 0; c < 3; ++c) th[cell * 3 + c] += fr.at(x, y)[c];
            }
        const float n = static_cast<float>(fr.w / gw) * static_cast<float>((fr.h / 2) / gh);
        for (float& v : th) v /= n;
        // Not one flat colour: a sky with something on its horizon.
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < gw * gh; ++i) {
            float s = th[i * 3] + th[i * 3 + 1] + th[i * 3 + 2];
            lo = std::min(lo, s), hi = std::max(hi, s);
        }
        EXPECT_GT(hi - lo, 40.f) << name << "'s backdrop is flat";
        thumbs.push_back(std::move(th));
        scene.destroy(st);
        engine.runFrames(1, 1.f / 60.f);
    }
    for (size_t i = 0; i < thumbs.size(); ++i)
        for (size_t j = i + 1; j < thumbs.size(); ++j) {
            double d = 0.0;
            for (size_t k = 0; k < thumbs[i].size(); ++k) d += std::abs(thumbs[i][k] - thumbs[j][k]);
            d /= static_cast<double>(thumbs[i].size());
            EXPECT_GT(d, 12.0) << stages[i] << " and " << stages[j] << " look alike beyond the fighters";
        }
}

TEST(LooksUnderDisplay, DISABLED_APunchSparksWhereTheViewPutsTheContact) {
    const char* dir = std::getenv(test::kFrontendDirVariable);
    ASSERT_TRUE(dir && *dir);
    app::Options o;
    o.fight = true;
    o.p1 = 0;
    o.p2 = 1;
    o.seed = 9;
    o.seedGiven = true;
    o.dataDir = std::string(dir) + "/spark";
    auto engine = app::makeEngine(o);
    engine->log().setEcho(false);
    engine->prefs().setInt("GameMode", 7);  // the computer stands still
    sdl::Frontend fe(*engine);
    ASSERT_TRUE(open(fe));
    ASSERT_TRUE(app::buildWindowedFight(*engine, o));
    engine->runFrames(150, 1.f / 60.f);  // into the round, past the intro sweep
    auto* gc = engine->scene().findByName("GameController")->getComponent<GameController>();
    ASSERT_TRUE(gc && gc->player1FighterController && gc->player2FighterController);
    FighterController* f1 = gc->player1FighterController.get();
    GameObject* hurt = gc->player2FighterController->gameObject()->findDescendant("HurtTorso");
    ASSERT_NE(hurt, nullptr);
    // Only the 3D picture counts here: the call-outs and bars stay hidden.
    engine->scene().findByName("GameCanvas")->setActive(false);
    engine->frame(1.f / 60.f);
    Frame before = grab(fe);
    gc->player2FighterController->blocked = false;  // no guard up: a plain first hit

    // Fighter 1's fist reaches fighter 2's torso: the contact the physics
    // would record, resolved by the match as any other.
    gc->detectedImpact.emplace_back(f1->rightHand->getComponent<SphereCollider>());
    gc->detectedImpactPart.emplace_back(hurt);
    const int healthBefore = static_cast<int>(gc->player2FighterController->health);
    engine->frame(1.f / 60.f);
    ASSERT_LT(static_cast<int>(gc->player2FighterController->health), healthBefore) << "the punch did not land";
    engine->frame(1.f / 60.f);
    Frame after = grab(fe);
    Effect* punch = gc->impactPunchParticles.at(0)->getComponent<Effect>();
    ASSERT_TRUE(punch->playing() && punch->plays() > 0) << "a first punch plays the attacker's punch effect";
    keep(before, "spark_before");
    keep(after, "spark_after");

    Vec4 c = fe.scene().lastViewProj() * Vec4(hurt->position(), 1.f);
    ASSERT_GT(c.w, 0.f);
    const float sx = (c.x / c.w * 0.5f + 0.5f) * after.w, sy = (0.5f - c.y / c.w * 0.5f) * after.h;
    // Pixels that took on the spark's colour, and where they gather: the
    // camera's drift and the victim's flinch move edges about, but only the
    // spark paints its own hue.
    const Color spark = punch->color;
    auto sparkLike = [&](const uint8_t* q) {
        float sum = static_cast<float>(q[0] + q[1] + q[2]);
        if (sum < 200.f) return false;
        float cs = spark.r + spark.g + spark.b;
        return std::abs(q[0] / sum - spark.r / cs) + std::abs(q[1] / sum - spark.g / cs) +
                   std::abs(q[2] / sum - spark.b / cs) <
               0.08f;
    };
    double cx = 0.0, cy = 0.0;
    int lit = 0;
    for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x)
            if (sparkLike(after.at(x, y)) && !sparkLike(before.at(x, y))) ++lit, cx += x, cy += y;
    ASSERT_GT(lit, 80) << "no spark to be seen";
    cx /= lit, cy /= lit;
    EXPECT_LT(std::hypot(cx - sx, cy - sy), 70.0) << "the spark gathers at " << cx << ", " << cy
                                                  << ", the contact is at " << sx << ", " << sy;
}

TEST(LooksUnderDisplay, DISABLED_AKnockOutHoldsThePictureForAMoment) {
    Engine engine(displayConfig());
    sdl::Frontend fe(engine);
    ASSERT_TRUE(open(fe));
    Scene& scene = engine.scene();
    sideCamera(scene, {-20.f, 0.f, 0.f}, 30.f);
    // A white block in the middle of the view.
    GameObject* block = scene.createObject("Block");
    auto* shape = block->addComponent<Shape>();
    shape->kind = ShapeKind::Box;
    shape->size = Vec3(4.f);
    shape->color = {1.f, 1.f, 1.f, 1.f};
    shape->emissive = true;
    engine.runFrames(2, 1.f / 60.f);
    auto centre = [&] {
        Frame f = grab(fe);
        return f.sum(f.w / 2, f.h / 2);
    };
    ASSERT_GT(centre(), 600) << "the block is drawn";

    // The blow lands: the picture of this frame is held though the block goes.
    engine.rendering().cueImpact(4.f);
    engine.runFrames(1, 1.f / 60.f);
    block->setActive(false);
    engine.runFrames(12, 1.f / 60.f);  // past the flash, still held
    EXPECT_GT(centre(), 300) << "the held picture still shows the block";
    engine.runFrames(30, 1.f / 60.f);
    EXPECT_LT(centre(), 100) << "the hold is over: the block is gone";
}

class Looks : public test::DisplayRunTest {};

// VK_FRONTEND_KEEP=<folder> keeps the pictures for a look.
TEST_F(Looks, FightersStagesAndSparksOnScreen) {
    test::expectInnerPassed(test::runInnerUnderDisplay("LooksUnderDisplay.*", dir), 4);
}

}  // namespace
}  // namespace vk
