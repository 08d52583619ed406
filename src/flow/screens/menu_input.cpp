// The menus' input beyond the pointer: pad and keyboard navigation
// (JoystickButtonControl) with its move sound, and the back and pause keys.
#include "camera/camera_control.h"
#include "flow/flow_input.h"
#include "flow/joystick_button_control.h"
#include "flow/menu_controller.h"
#include "flow/rating_window.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::screens {

void buildMenuInput(GameScene& g) {
    GameObject* o = g.scene.createObject("EventSystem");
    auto* src = o->addComponent<AudioSource>();
    g.camera->sfx.emplace_back(src);
    auto* nav = o->addComponent<JoystickButtonControl>();
    nav->gc = g.gcObject;
    nav->audioSource = src;
    nav->nextClip = g.scene.engine().audio().clip("menu_move");
    auto* keys = o->addComponent<FlowInput>();
    keys->gc = g.gc;
    keys->ratingWindow = g.rating;
    keys->settings = g.menu;
}

}  // namespace vk::screens
