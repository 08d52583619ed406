// The animation update of a round: two fighters of 15 bones each, both in
// the middle of a blend between two keyed clips, with a second layer.
#include <benchmark/benchmark.h>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace {

using namespace vk;

// Builds one controller with two keyed clips, "a" and "b", and a second layer, then gives it to
// two Animators whose bone objects carry the names the clips are keyed by. The "Go" trigger must
// be set before the first update, which begins the blend from A to B. Only the updates after that
// are timed.
constexpr int kBones = 15;

std::string boneName(int i) { return "Bone" + std::to_string(i); }

// Puts five keys on each bone, a quarter of the length apart. For amplitude 20 the x value runs 0,
// 20, 0, 20, 0, so the first and last keys are equal and the loop closes without a jump.
AnimClip keyedClip(float length, float amplitude) {
    AnimClip c;
    c.length = length;
    c.loop = true;
    c.rootSpeed = 0.5f;
    for (int b = 0; b < kBones; ++b) {
        auto& keys = c.bones[boneName(b)];
        for (int k = 0; k <= 4; ++k)
            keys.push_back({length * k / 4.f, Vec3(amplitude * (k % 2), 0.3f * b, -amplitude * 0.5f * (k % 2))});
    }
    return c;
}

std::shared_ptr<const AnimatorController> controller() {
    AnimatorController c;
    c.name = "bench";
    c.parameters = {{"Go", ParamKind::Trigger, 0.f}, {"Forward", ParamKind::Float, 0.f}};
    AnimLayer base;
    base.name = "Base";
    base.defaultState = "A";
    AnimTransition go;
    go.to = "B";
    go.conditions = {{"Go", CondOp::If, 0.f}};
    go.duration = 1e6f;  // stays mid-blend for the whole run
    AnimTransition walk;
    walk.to = "A";
    // Nothing here changes Forward from its default of 0, so this condition stays false.
    walk.conditions = {{"Forward", CondOp::Greater, 0.5f}};
    base.states = {{"A", "a", 1.f, {go}}, {"B", "b", 1.f, {walk}}};
    AnimLayer second;
    second.name = "Second";
    second.defaultState = "Init";
    second.states = {{"Init", "upper", 1.f, {}}};
    c.layers = {base, second};
    c.clips["a"] = keyedClip(1.f, 20.f);
    c.clips["b"] = keyedClip(0.7f, 45.f);
    AnimClip upper;
    upper.length = 1.f;
    upper.loop = true;
    // Only Bone0 to Bone2 are keyed, so the second layer covers part of the skeleton.
    for (int b = 0; b < 3; ++b) upper.bones[boneName(b)] = {{0.f, Vec3(5.f)}, {1.f, Vec3(-5.f)}};
    c.clips["upper"] = upper;
    return std::make_shared<const AnimatorController>(std::move(c));
}

void BM_AnimationUpdateTwoFightersMidBlend(benchmark::State& state) {
    EngineConfig cfg;
    cfg.logToStderr = false;
    Engine e(cfg);
    auto c = controller();
    std::vector<Animator*> animators;
    for (int f = 0; f < 2; ++f) {
        GameObject* root = e.scene().createObject("Fighter" + std::to_string(f + 1));
        GameObject* parent = root;
        for (int b = 0; b < kBones; ++b) {
            GameObject* bone = e.scene().createObject(boneName(b), parent);
            // Bones 3, 7 and 11 do not become parents: Bone3 and Bone4 both hang under Bone2.
            if (b % 4 != 3) parent = bone;  // a chain with a few branches
        }
        auto* a = root->addComponent<Animator>();
        a->setController(c);
        a->setTrigger("Go");
        animators.push_back(a);
    }
    // Takes the transition outside the timed loop; the check below then confirms that both base
    // layers are blending.
    e.animation().update(1.f / 60.f);
    for (auto* a : animators)
        if (!a->isInTransition(0)) state.SkipWithError("not mid-transition");
    for (auto _ : state) {
        e.animation().update(1.f / 60.f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AnimationUpdateTwoFightersMidBlend)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
