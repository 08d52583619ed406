// The intro: an animated title of a few seconds over black (there is no
// video), ended early by any input. It then hands over to the title screen
// (skipIntroVideo); after a restart or a quit to menu it is skipped.
#include "flow/any_input.h"
#include "flow/check_video_playback.h"
#include "flow/intro_sequence.h"
#include "camera/camera_control.h"
#include "flow/screens/screens.h"
#include "platform/scene.h"
#include "match/game_controller.h"

namespace vk::screens {

void buildIntro(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* intro = k.screen("IntroVideo", {0.f, 0.f, 0.f, 1.f}, 100);
    intro->setTag("Untagged");  // no menu to walk here
    intro->getComponent<Image>()->raycastTarget = true;
    Image* flash = k.image("IntroFlash", intro, kit::fill(), {1.f, 0.95f, 0.85f, 0.f});
    Text* title = k.text("IntroTitle", intro, kit::at({0.5f, 0.45f}, {1200.f, 160.f}), "<b>VORNAKELTRIX</b>", 96.f,
                         kit::kTitle);
    title->rich = true;
    Text* tagline = k.text("IntroTagline", intro, kit::at({0.5f, 0.6f}, {900.f, 40.f}), "a fighting game", 30.f,
                           kit::kText);
    auto* seq = intro->addComponent<IntroSequence>();
    seq->title = title;
    seq->tagline = tagline;
    seq->flash = flash;
    auto* any = intro->addComponent<AnyInput>();
    any->target = g.gcObject;
    any->op = "skipIntroVideo";
    any->timeout = seq->duration;
    any->armDelay = 0.1f;
    auto* check = intro->addComponent<CheckVideoPlayback>();
    check->mainCam = g.camera->gameObject();
    g.gc->introVideoComponent = intro;
    g.camera->introVideo = intro;
    intro->setActive(true);
}

}  // namespace vk::screens
