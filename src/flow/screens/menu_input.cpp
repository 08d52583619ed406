// The menus' input beyond the pointer: pad and keyboard navigation
// (JoystickButtonControl) with its move sound, the sounds of presses and
// steps back (MenuSounds), and the back and pause keys.
#include "camera/camera_control.h"
#include "flow/flow_input.h"
#include "flow/joystick_button_control.h"
#include "flow/menu_controller.h"
#include "flow/menu_sounds.h"
#include "flow/rating_window.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk::screens {

void buildMenuInput(GameScene& g) {
    GameObject* o = g.scene.createObject(std::string(MenuSounds::kObjectName));
    auto* src = o->addComponent<AudioSource>();
    g.camera->sfx.emplace_back(src);
    auto* nav = o->addComponent<JoystickButtonControl>();
    nav->gc = g.gcObject;
    nav->audioSource = src;
    nav->nextClip = g.scene.engine().audio().clip("menu_move");
    auto* sounds = o->addComponent<MenuSounds>();
    sounds->audioSource = src;
    sounds->clickClip = g.scene.engine().audio().clip("menu_click");
    sounds->submitClip = g.scene.engine().audio().clip("menu_submit");
    sounds->backClip = g.scene.engine().audio().clip("menu_back");
    auto* keys = o->addComponent<FlowInput>();
    keys->gc = g.gc;
    keys->ratingWindow = g.rating;
    keys->settings = g.menu;
}

}  // namespace vk::screens
