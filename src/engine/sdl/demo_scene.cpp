/*
 * Fills the engine's current scene once with fixed content: camera, lights, stage, two fighters,
 * effects and a HUD whose values never change here. Fighters are trees of shapes in which each
 * limb hangs from the one above it, so turning a joint carries everything below. DemoPose sits on
 * each fighter's root and moves its hips and upper arms on every update. The spark is handed to
 * the first fighter's DemoPose after both exist, so the fighters must be built first.
 */
#include "engine/sdl/demo_scene.h"

#include <cmath>

#include "platform/behaviour.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::sdl {

namespace {

// Sways the fighters' limbs and replays a hit spark now and then.
class DemoPose : public ComponentOf<DemoPose, Behaviour> {
public:
    static constexpr const char* kTypeName = "DemoPose";
    // Each reference is tested on every update, so an unset one is skipped. The second fighter's
    // spark stays unset, which leaves the replaying to the first.
    ObjRef hips, armL, armR, spark;
    // Seconds added to the clock to put one fighter out of step with the other.
    float phase = 0.f;
    void update() override {
        // The pose is computed from the clock afresh each time rather than accumulated, so uneven
        // frames cannot make it drift.
        float t = static_cast<float>(engine().time().time()) + phase;
        // Bobs between 0.97 and 1.03. The 1.0 repeats the hips' height set in fighter(); change
        // both together, or the body jumps on the first update.
        if (GameObject* h = hips.get()) h->localPosition.y = 1.0f + 0.03f * std::sin(t * 4.f);
        if (GameObject* a = armL.get()) a->localRotation = quatFromEulerDeg({-70.f + 8.f * std::sin(t * 3.f), 0.f, -10.f});
        // The right arm punches every two seconds.
        float p = std::fmod(t, 2.f);
        // A triangle: 0 to 1 in the first quarter second, back to 0 by half a second, then at rest
        // until the cycle ends. At p = 0.125 and again at p = 0.375 it is 0.5.
        float reach = p < 0.25f ? p / 0.25f : p < 0.5f ? 1.f - (p - 0.25f) / 0.25f : 0.f;
        // Pitch goes from -70 at rest to -90 at full reach.
        if (GameObject* a = armR.get()) a->localRotation = quatFromEulerDeg({-70.f - 20.f * reach, 0.f, 10.f});
        // Fires on the one frame that crosses full reach. With frames of 0.016, p = 0.26 gives
        // 0.244 for the frame before, so it fires; the next, p = 0.276, gives 0.26 and does not.
        if (GameObject* s = spark.get(); s && p >= 0.25f && p - engine().time().frameDeltaTime() < 0.25f) s->showAgain();
    }
};

// pos moves the object, and with it the pivot its children hang from; offset goes to the Shape
// alone. That is how a limb can hang below its joint.
GameObject* shape(Scene& sc, GameObject* parent, const char* name, ShapeKind k, Vec3 size, Vec3 offset, Color c,
                  Vec3 pos = Vec3(0.f)) {
    GameObject* o = sc.createObject(name, parent);
    o->localPosition = pos;
    auto* s = o->addComponent<Shape>();
    s->kind = k;
    s->size = size;
    s->offset = offset;
    s->color = c;
    return o;
}

// Both fighters have the same build; yaw 0 at negative z and yaw 180 at positive z make them face
// each other.
void fighter(Scene& sc, const char* name, float z, float yaw, Color body, Color gloves, float phase) {
    const Color skin{0.85f, 0.66f, 0.5f, 1.f};
    GameObject* root = sc.createObject(name);
    root->localPosition = {0.f, 0.f, z};
    root->localRotation = quatFromYawDeg(yaw);
    GameObject* hips = shape(sc, root, "Hips", ShapeKind::Capsule, {0.2f, 0.5f, 0.f}, {0.f, 0.05f, 0.f}, body, {0, 1.f, 0});
    GameObject* chest = shape(sc, hips, "Chest", ShapeKind::Capsule, {0.24f, 0.62f, 0.f}, {0.f, 0.f, 0.f}, body, {0, 0.38f, 0});
    shape(sc, chest, "Head", ShapeKind::Sphere, {0.17f, 0.f, 0.f}, {0.f, 0.f, 0.f}, skin, {0, 0.52f, 0});
    GameObject* arms[2];
    // Side 0 is the left, at negative x, and side 1 the right; arms[] keeps that order for
    // DemoPose.
    for (int side = 0; side < 2; ++side) {
        float sx = side == 0 ? -0.32f : 0.32f;
        // No rotation is set on the upper arm, since DemoPose overwrites it whole on every update.
        // The forearm's bend below is left alone and stays.
        GameObject* upper = shape(sc, chest, side ? "RightArm" : "LeftArm", ShapeKind::Capsule, {0.075f, 0.4f, 0.f},
                                  {0.f, -0.16f, 0.f}, skin, {sx, 0.2f, 0});
        GameObject* fore = shape(sc, upper, "ForeArm", ShapeKind::Capsule, {0.065f, 0.36f, 0.f}, {0.f, -0.15f, 0.f}, skin,
                                 {0, -0.32f, 0});
        fore->localRotation = quatFromEulerDeg({-60.f, 0.f, 0.f});
        shape(sc, fore, "Hand", ShapeKind::Sphere, {0.1f, 0.f, 0.f}, {0.f, 0.f, 0.f}, gloves, {0, -0.33f, 0});
        arms[side] = upper;
        float lx = side == 0 ? -0.13f : 0.13f;
        GameObject* thigh = shape(sc, hips, "Thigh", ShapeKind::Capsule, {0.1f, 0.5f, 0.f}, {0.f, -0.22f, 0.f}, body,
                                  {lx, -0.05f, 0});
        thigh->localRotation = quatFromEulerDeg({side ? -15.f : 15.f, 0.f, side ? 4.f : -4.f});
        GameObject* shin = shape(sc, thigh, "Shin", ShapeKind::Capsule, {0.085f, 0.5f, 0.f}, {0.f, -0.22f, 0.f}, skin,
                                 {0, -0.45f, 0});
        // Takes back 10 of the thigh's 15 degrees, so the shin ends about 5 off upright, forward
        // on one side and back on the other.
        shin->localRotation = quatFromEulerDeg({side ? 10.f : -10.f, 0.f, 0.f});
        shape(sc, shin, "Foot", ShapeKind::Box, {0.14f, 0.08f, 0.26f}, {0.f, 0.f, 0.06f}, gloves, {0, -0.47f, 0});
    }
    auto* pose = root->addComponent<DemoPose>();
    pose->hips = hips;
    pose->armL = arms[0];
    pose->armR = arms[1];
    pose->phase = phase;
}

// amin and amax are the anchors, omin and omax the offsets from them. Callers here pass equal
// anchors, so the offsets alone give the size.
template <class W>
W* widget(Scene& sc, GameObject* parent, const char* name, Vec2 amin, Vec2 amax, Vec2 omin, Vec2 omax) {
    GameObject* o = sc.createObject(name, parent);
    auto* w = o->addComponent<W>();
    w->rect = {amin, amax, omin, omax};
    w->raycastTarget = false;
    return w;
}

}  // namespace

// Only adds objects and removes none, so a second call on the same scene would build everything
// twice.
void buildDemoScene(Engine& engine) {
    Scene& sc = engine.scene();
    GameObject* cam = sc.createObject("Main Camera");
    cam->localPosition = {-5.4f, 1.55f, 0.f};
    // Yaw 90 looks along +x, so z runs across the picture and a larger x lies further back.
    cam->localRotation = quatFromEulerDeg({6.f, 90.f, 0.f});
    auto* c = cam->addComponent<Camera>();
    c->fieldOfView = 45.f;
    c->background = {0.16f, 0.2f, 0.3f, 1.f};

    GameObject* key = sc.createObject("Key Light");
    key->localRotation = quatFromEulerDeg({50.f, 60.f, 0.f});
    key->addComponent<Light>()->intensity = 0.95f;
    GameObject* fill = sc.createObject("Fill Light");
    // Half a turn in yaw from the key light, so the weaker bluish light reaches the sides the key
    // leaves dark.
    fill->localRotation = quatFromEulerDeg({20.f, -120.f, 0.f});
    auto* fl = fill->addComponent<Light>();
    fl->color = {0.5f, 0.6f, 0.9f, 1.f};
    fl->intensity = 0.35f;

    GameObject* stage = sc.createObject("Stage");
    shape(sc, stage, "Ground", ShapeKind::Plane, {40.f, 1.f, 40.f}, {0.f, 0.f, 0.f}, {0.36f, 0.33f, 0.3f, 1.f})
        ->getComponent<Shape>()->castShadow = false;
    shape(sc, stage, "Ring", ShapeKind::Box, {3.f, 0.06f, 9.f}, {0.f, 0.f, 0.f}, {0.5f, 0.46f, 0.4f, 1.f}, {0, 0.03f, 0});
    // Seven pillars from z = -7.8 to 7.8. i & 1 is 1 for odd i, negative ones too, so heights
    // alternate 4, 3, 4.
    for (int i = -3; i <= 3; ++i)
        shape(sc, stage, "Pillar", ShapeKind::Box, {0.6f, 3.f + (i & 1), 0.6f}, {0.f, 0.f, 0.f},
              {0.3f, 0.3f, 0.38f, 1.f}, {6.f, 1.5f, i * 2.6f});

    fighter(sc, "Fighter1", -1.1f, 0.f, {0.15f, 0.35f, 0.95f, 1.f}, {0.95f, 0.85f, 0.1f, 1.f}, 0.f);
    // A phase of 1 is half the two-second punch cycle, so the fighters strike in turn.
    fighter(sc, "Fighter2", 1.1f, 180.f, {0.9f, 0.15f, 0.12f, 1.f}, {0.1f, 0.9f, 0.4f, 1.f}, 1.f);

    // A hit spark between them and a floating power ball.
    GameObject* spark = sc.createObject("Spark");
    spark->localPosition = {0.f, 1.45f, 0.1f};
    auto* burst = spark->addComponent<Effect>();
    burst->kind = EffectKind::Burst;
    burst->size = 0.6f;
    GameObject* ball = shape(sc, nullptr, "Ball", ShapeKind::Sphere, {0.14f, 0.f, 0.f}, {0.f, 0.f, 0.f},
                             {0.4f, 0.8f, 1.f, 1.f}, {0.f, 2.3f, -0.3f});
    ball->getComponent<Shape>()->emissive = true;
    // The lookup goes by name and its result is used unchecked, so "Fighter1" must match the name
    // given above.
    if (auto* p = sc.findByName("Fighter1")->getComponent<DemoPose>()) p->spark = spark;

    // Looping effects of every other kind, behind the fighters: a beam, a
    // ring, a ground wave, an aura and a banner.
    GameObject* beam = sc.createObject("Beam");
    beam->localPosition = {3.f, 2.6f, -3.5f};
    auto* line = beam->addComponent<VolumetricLine>();
    line->endPos = {0.f, 0.f, 7.f};
    line->lineWidth = 0.35f;
    line->color = {1.f, 0.4f, 0.9f, 1.f};
    struct Fx {
        const char* name;
        EffectKind kind;
        Vec3 pos;
        Color color;
        float size, duration;
    };
    const Fx loops[] = {
        {"Ring", EffectKind::Ring, {3.f, 1.2f, -2.4f}, {0.4f, 0.8f, 1.f, 1.f}, 0.9f, 1.2f},
        {"Wave", EffectKind::Wave, {1.f, 0.f, 2.8f}, {1.f, 0.7f, 0.2f, 1.f}, 0.8f, 1.5f},
        {"Aura", EffectKind::Aura, {3.f, 0.f, 2.6f}, {0.3f, 1.f, 0.5f, 1.f}, 1.f, 1.f},
        {"Banner", EffectKind::Banner, {4.f, 3.6f, 0.f}, {0.9f, 0.2f, 0.1f, 1.f}, 1.2f, 2.f},
    };
    // One object per row; a further looping effect needs just another row.
    for (const Fx& f : loops) {
        GameObject* o = sc.createObject(f.name);
        o->localPosition = f.pos;
        auto* e = o->addComponent<Effect>();
        e->kind = f.kind;
        e->color = f.color;
        e->size = f.size;
        e->duration = f.duration;
        e->loop = true;
    }

    GameObject* canvas = sc.createObject("HUD");
    canvas->setTag(Ui::kPanelTag);
    const Vec2 tl{0.f, 0.f}, tr{1.f, 0.f}, top{0.5f, 0.f};
    for (int side = 0; side < 2; ++side) {
        Vec2 a = side ? tr : tl;
        // Mirrored about the middle: 40 to 560 in from either edge, so both bars are 520 wide
        // whatever the screen's width.
        Vec2 o0 = side ? Vec2(-560.f, 34.f) : Vec2(40.f, 34.f), o1 = side ? Vec2(-40.f, 62.f) : Vec2(560.f, 62.f);
        auto* back = widget<Image>(sc, canvas, "HealthBack", a, a, o0 - Vec2(3.f), o1 + Vec2(3.f));
        back->color = {0.05f, 0.05f, 0.08f, 0.9f};
        auto* lost = widget<Image>(sc, canvas, "HealthLost", a, a, o0, o1);
        lost->color = {0.75f, 0.1f, 0.08f, 1.f};
        // Same rectangle as the lost part, which shows where the fill stops: 0.85 of 520 leaves 78
        // uncovered.
        auto* bar = widget<Image>(sc, canvas, side ? "Health2" : "Health1", a, a, o0, o1);
        bar->color = {1.f, 0.82f, 0.1f, 1.f};
        bar->fillAmount = side ? 0.64f : 0.85f;
        // The offsets put the name at y 66 to 98, just under the backing, which ends at 65.
        auto* name = widget<Text>(sc, canvas, "Name", a, a, o0 + Vec2(0.f, 32.f), o1 + Vec2(0.f, 36.f));
        name->text = side ? "<b>Fighter 2</b>" : "<b>Fighter 1</b>";
        name->rich = true;
        name->fontSize = 24.f;
        name->align = side ? TextAlign::Right : TextAlign::Left;
    }
    auto* clock = widget<Text>(sc, canvas, "Clock", top, top, {-60.f, 22.f}, {60.f, 78.f});
    clock->text = "<b>99</b>";
    clock->rich = true;
    clock->fontSize = 46.f;
    // Anchored to the centre, 140 to 210 above it, since y grows downward.
    auto* callout = widget<Text>(sc, canvas, "CallOut", {0.5f, 0.5f}, {0.5f, 0.5f}, {-300.f, -210.f}, {300.f, -140.f});
    callout->text = "<color=#ffd040><b>ROUND 1</b></color>  <i>Fight!</i>";
    callout->rich = true;
    callout->fontSize = 44.f;
}

}  // namespace vk::sdl
