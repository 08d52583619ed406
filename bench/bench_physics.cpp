// One physics step of a fight: two fighters with 30 sphere colliders each on
// their bones (hurt volumes and strike volumes) and 10 balls in flight:
// 70 colliders.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace {

using namespace vk;

GameObject* fighter(Scene& scene, const char* anchorName, float z, int layer) {
    GameObject* anchor = scene.createObject(anchorName);
    anchor->setPosition({0, 0, z});
    GameObject* root = scene.createObject("Root", anchor);
    root->setRotation(quatFromYawDeg(z < 0 ? 0.f : 180.f));
    GameObject* hips = scene.createObject("Hips", root);
    hips->localPosition = {0, 1, 0};
    GameObject* spine = scene.createObject("Spine", hips);
    spine->localPosition = {0, 0.3f, 0};
    // 6 limbs of 5 bones, one collider per bone: 30 colliders.
    for (int limb = 0; limb < 6; ++limb) {
        GameObject* parent = limb < 2 ? hips : spine;
        for (int b = 0; b < 5; ++b) {
            GameObject* bone = scene.createObject((b == 4 ? (limb < 2 ? "Foot" : "Hand") : "Bone") + std::to_string(limb),
                                                  parent);
            bone->localPosition = {0.1f * static_cast<float>(limb - 3), 0.15f, 0.05f};
            auto* c = bone->addComponent<SphereCollider>();
            c->radius = b == 4 ? 0.12f : 0.2f;
            c->isTrigger = true;  // hurt and strike volumes alike
            bone->setLayer(layer);
            parent = bone;
        }
    }
    return anchor;
}

void BM_PhysicsStep(benchmark::State& state) {
    EngineConfig cfg;
    cfg.logToStderr = false;
    Engine engine(cfg);
    Scene& scene = engine.scene();
    PhysicsWorld& physics = engine.physics();
    for (auto p : {std::pair{8, 10}, {9, 11}, {8, 8}, {9, 9}}) physics.ignoreLayerCollision(p.first, p.second);
    fighter(scene, "Fighter1", -1.f, 8);
    fighter(scene, "Fighter2", 1.f, 9);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 10; ++i) {
        GameObject* ball = scene.createObject(i % 2 ? "BeamBall" : "PowerBall");
        // Each fighter's balls in a column of their own, so that they fly
        // through the fighters without stopping each other.
        const float k = static_cast<float>(i % 5);
        ball->setPosition({i < 5 ? -0.3f : 0.3f, 0.3f + 0.6f * k, i < 5 ? -2.f : 2.f});
        ball->setLayer(i < 5 ? 10 : 11);
        auto* rb = ball->addComponent<Rigidbody>();
        rb->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
        rb->velocity = {0, 0, i < 5 ? 40.f : -40.f};
        ball->addComponent<SphereCollider>()->radius = 0.25f;
        balls.push_back(ball);
    }
    for (auto _ : state) {
        physics.step(0.02f);
        // Keep the balls crossing the fighters.
        for (GameObject* b : balls) {
            Vec3 p = b->position();
            if (p.z > 3.f || p.z < -3.f) {
                p.z = p.z > 0 ? -3.f : 3.f;
                b->setPosition(p);
            }
        }
    }
    state.counters["colliders"] = static_cast<double>(physics.colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
