// The menus' backdrop (the flow's backgroundImage): a fighter tagged
// "Player" idling on a stage, watched by the key-driven follow camera (Q/E
// orbit, F freezes), a spinning crystal and a sign that faces the camera,
// under a dark veil that keeps the menus readable. Shown with every menu,
// hidden in fights.
#include "camera/camera_controller.h"
#include "fighter/fighter_template.h"
#include "flow/bill_board.h"
#include "flow/idle_fighter.h"
#include "flow/riri_rotate.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {
// Off to the side of the fighting line, so nothing of it meets a fight's stage.
const Vec3 kSpot{120.f, 0.f, 0.f};

}  // namespace

void buildMenuBackdrop(GameScene& g) {
    Scene& s = g.scene;
    GameObject* root = hidden(g.kit.panel("BackgroundImage", nullptr, kit::fill(), {0.02f, 0.03f, 0.08f, 0.35f}));
    g.gc->backgroundImage = root;

    GameObject* spot = s.createObject("BackdropSpot", root);
    spot->localPosition = kSpot;
    // The stage turned so that its backdrop stands behind the fighter as the
    // camera first sees it; the camera's orbit (13 units) stays inside the
    // backdrop's distance (16), so no turn puts the wall between them.
    if (!g.config.stages.empty())
        if (GameObject* t = s.loadTemplate(g.config.stages.front()))
            s.instantiate(*t, spot)->localRotation = quatFromYawDeg(90.f);
    if (!g.config.characters.empty()) {
        if (GameObject* t = s.loadTemplate(g.config.characters.front())) {
            GameObject* f = s.instantiate(*t, spot);
            f->setName("BackdropFighter");
            f->setTag("Player");
            f->localRotation = quatFromYawDeg(180.f);  // facing the camera, which starts behind -z
            makeIdleFighter(f);
        }
    } else {
        s.engine().log().line("menu backdrop: no fighter to show");
    }

    GameObject* crystal = s.createObject("BackdropCrystal", spot);
    crystal->localPosition = {4.f, 6.f, 3.f};
    auto* shape = crystal->addComponent<Shape>();
    shape->kind = ShapeKind::Box;
    shape->size = {0.9f, 0.9f, 0.9f};
    shape->color = {0.4f, 0.85f, 1.f, 1.f};
    shape->emissive = true;
    shape->castShadow = false;
    crystal->localRotation = quatFromEulerDeg({45.f, 0.f, 35.f});
    auto* spin = crystal->addComponent<riri_rotate>();
    spin->rotate_y = 60.f;
    spin->rotate_x = 20.f;

    GameObject* sign = s.createObject("BackdropSign", spot);
    sign->localPosition = {-4.f, 7.5f, 5.f};
    auto* board = sign->addComponent<Shape>();
    board->kind = ShapeKind::Box;
    board->size = {3.2f, 0.9f, 0.05f};
    board->color = {1.f, 0.75f, 0.25f, 1.f};
    board->emissive = true;
    board->castShadow = false;
    sign->addComponent<BillBoard>();

    GameObject* camObj = s.createObject("MenuCamera", root);
    camObj->localPosition = kSpot + Vec3(0.f, 5.f, -13.f);
    auto* cam = camObj->addComponent<Camera>();
    cam->fieldOfView = 72.f;  // it looks at the fighter's feet: wide enough for its head
    cam->depth = 1;  // over the fight camera while the menus are up
    cam->background = {0.05f, 0.06f, 0.1f, 1.f};
    auto* follow = camObj->addComponent<CameraController>();
    follow->offsetDistance = 13.f;
    follow->offsetHeight = 5.f;
    follow->rotateSpeed = 1.5f;
    follow->smoothing = 4.f;
}

}  // namespace vk::screens
