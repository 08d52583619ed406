#include "flow/portrait_studio.h"

#include <algorithm>
#include <cmath>

#include "flow/idle_fighter.h"
#include "platform/object.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

namespace {

// The fighter turns this far from the camera: a face seen straight on reads
// flat, a three-quarter view shows the figure's depth.
constexpr float kTurnDeg = 25.f;
// A narrow lens keeps the proportions of the figure (a wide one makes the
// head huge in a close-up).
constexpr float kFieldOfView = 28.f;

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.f}; }

Shape* addShape(Scene& s, GameObject* parent, const char* name, ShapeKind kind, Vec3 size, Vec3 at, Color c,
                bool emissive) {
    GameObject* o = s.createObject(name, parent);
    o->localPosition = at;
    auto* sh = o->addComponent<Shape>();
    sh->kind = kind;
    sh->size = size;
    sh->color = c;
    sh->emissive = emissive;
    sh->castShadow = false;
    return sh;
}

void collect(const GameObject* o, FigureBounds& b) {
    for (const GameObject* ch : o->children()) {
        if (!ch->activeInHierarchy()) continue;
        const Vec3 p = ch->position();
        if (b.empty) {
            b.min = b.max = p;
            b.empty = false;
        } else {
            b.min = glm::min(b.min, p);
            b.max = glm::max(b.max, p);
        }
        collect(ch, b);
    }
}

}  // namespace

FigureBounds figureBounds(const GameObject* fighter) {
    FigureBounds b;
    if (fighter) collect(fighter, b);
    return b;
}

PortraitStudio buildPortraitStudio(Scene& scene, const std::string& templateName, Color tint) {
    PortraitStudio st;
    GameObject* tpl = scene.loadTemplate(templateName);
    if (!tpl) return st;
    st.root = scene.createObject("PortraitStudio");
    st.fighter = scene.instantiate(*tpl, st.root);
    st.fighter->localRotation = quatFromYawDeg(kTurnDeg);
    makeIdleFighter(st.fighter);

    // The backdrop: a deep shade of the fighter's colour, a glow of it behind
    // the figure, and a floor that catches the feet.
    GameObject* camObj = scene.createObject("PortraitCamera", st.root);
    st.camera = camObj->addComponent<Camera>();
    st.camera->fieldOfView = kFieldOfView;
    st.camera->background = scaled(tint, 0.22f);
    st.camera->depth = 10;
    addShape(scene, st.root, "PortraitGlow", ShapeKind::Sphere, {1.6f, 0.f, 0.f}, {0.f, 1.4f, -5.f},
             scaled(tint, 0.75f), true);
    addShape(scene, st.root, "PortraitHalo", ShapeKind::Sphere, {2.6f, 0.f, 0.f}, {0.f, 1.4f, -6.f},
             scaled(tint, 0.4f), true);
    addShape(scene, st.root, "PortraitFloor", ShapeKind::Plane, {30.f, 1.f, 30.f}, {0.f, 0.f, 0.f},
             scaled(tint, 0.3f), false);

    GameObject* key = scene.createObject("PortraitKeyLight", st.root);
    key->localRotation = quatFromEulerDeg({35.f, 200.f, 0.f});
    key->addComponent<Light>()->intensity = 1.f;
    GameObject* rim = scene.createObject("PortraitRimLight", st.root);
    rim->localRotation = quatFromEulerDeg({20.f, 20.f, 0.f});
    auto* rl = rim->addComponent<Light>();
    rl->color = {std::min(1.f, tint.r + 0.4f), std::min(1.f, tint.g + 0.4f), std::min(1.f, tint.b + 0.4f), 1.f};
    rl->intensity = 0.45f;
    return st;
}

void framePortrait(PortraitStudio& st, PortraitFraming framing) {
    if (!st.camera || !st.fighter) return;
    FigureBounds b = figureBounds(st.fighter);
    if (b.empty) b = {{-0.3f, 0.f, -0.3f}, {0.3f, 1.8f, 0.3f}, false};
    // The parts sit at the joints: the head's own round and the feet reach
    // a little beyond the highest and lowest of them.
    const float height = std::max(0.5f, b.max.y - b.min.y);
    const float top = b.max.y + height * 0.13f;
    const float bottom = std::max(0.f, b.min.y - height * 0.03f);
    float from = bottom, to = top;
    if (framing == PortraitFraming::HeadAndShoulders) from = top - (top - bottom) * 0.4f;
    const float span = (to - from) * 1.12f;  // a margin round the figure
    const float centre = (from + to) * 0.5f;
    const float cx = (b.min.x + b.max.x) * 0.5f;
    const float distance = span * 0.5f / std::tan(kFieldOfView * 0.5f * 3.14159265f / 180.f);
    GameObject* cam = st.camera->gameObject();
    // Slightly from above for the full figure, level for the close-up.
    const float lift = framing == PortraitFraming::FullBody ? span * 0.08f : 0.f;
    cam->setPosition({cx, centre + lift, distance});
    const Vec3 look = glm::normalize(Vec3(cx, centre, 0.f) - cam->position());
    cam->setRotation(glm::quatLookAtLH(look, Vec3(0.f, 1.f, 0.f)));
    // The glow stands behind the middle of the picture, whatever the framing.
    const float behind = framing == PortraitFraming::FullBody ? centre + span * 0.12f : centre;
    if (GameObject* glow = st.root->findDescendant("PortraitGlow")) glow->setPosition({cx, behind, -5.f});
    if (GameObject* halo = st.root->findDescendant("PortraitHalo")) halo->setPosition({cx, behind, -6.f});
}

}  // namespace vk
