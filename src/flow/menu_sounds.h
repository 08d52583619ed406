#pragma once
// The menus' sounds besides the move's (JoystickButtonControl's "menu_move"):
// a control pressed with the mouse or a finger says "menu_click", one
// pressed with Submit (Enter, the pad's A) says "menu_submit", and a step
// back says "menu_back": the back input taking the player a screen back or
// closing a window, or a press on a control that says so ("Back", "Close").
// One sound source on the menus' event system object, an effects source.
//
// The pointer's presses are the UI's (Ui::pointerPresses); the others are
// told by who takes the press (JoystickButtonControl, FlowInput, the
// training and link screens). Nothing here touches the fight.
#include <cstdint>
#include <string_view>

#include "platform/audio.h"
#include "platform/behaviour.h"

namespace vk {

class Scene;

class MenuSounds : public ComponentOf<MenuSounds, Behaviour> {
public:
    static constexpr const char* kTypeName = "MenuSounds";
    // The object it sits on in the game scene (the menus' event system).
    static constexpr std::string_view kObjectName = "EventSystem";

    Ref<AudioSource> audioSource;
    ClipRef clickClip, submitClip, backClip;

    void start() override;
    // Answers the pointer's presses since the last frame step (one sound a frame).
    void update() override;
    void visitRefs(RefVisitor& v) override { v(audioSource); }

    // A press with Submit that `control` took.
    void submitted(const GameObject* control);
    void wentBack();
    // The scene's menu sounds say a step back (nothing when there are none).
    static void wentBack(Scene& scene);

    // A control whose press steps back: a button labelled "Back", "Close",
    // "X", "Hide" or "Not now".
    static bool stepsBack(const GameObject* control);

private:
    void play(const ClipRef& clip);
    uint64_t pointerPressesHeard_ = 0;
};

}  // namespace vk
