#pragma once
// Menus without a pointer: a pad's vertical stick or d-pad (or the
// keyboard's W/S and arrows) walks every button, slider and drop-down of the
// panels on screen in a fixed order, with a sound on each move, and Submit
// presses the selected one. Idle while a fight runs.
//
// The counters grow by a fixed 0.02 per frame step, not by the frame's
// duration: the panel search runs every 31st frame step and a move or press
// locks the input for 16 frame steps (with the defaults).
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class JoystickButtonControl : public ComponentOf<JoystickButtonControl, Behaviour> {
public:
    static constexpr const char* kTypeName = "JoystickButtonControl";
    VK_DECLARE_OPS

    ObjRef gc;                   // the object that carries GameController
    Ui* eventSystem = nullptr;   // the selection service; null: the engine's
    ObjRef selectedObject;       // with eventSystem: hand over to the engine's own navigation
    std::vector<ObjRef> allObjects;  // the navigation list
    int currentButtonSelection = 0;
    std::vector<ObjRef> oldCanvases;
    std::vector<Ref<Button>> allButtons;
    std::vector<Ref<Slider>> allSliders;
    std::vector<Ref<Dropdown>> allDropdown;
    int totalActiveCanvas = 0;
    bool updatedCanvasSearch = false;
    float delayInSearch = 0.6f;
    float counterSearch = 0.f;
    bool buttonClicked = false;
    float buttonClickDelay = 0.3f;
    float counter = 0.f;
    Ref<AudioSource> audioSource;
    ClipRef nextClip;

    static constexpr float kStep = 0.02f;

    void onEnable() override;
    void update() override;

    void findActiveCanvas();
    void nextMainMenuButton(std::vector<ObjRef>& list, int& index);
    void makeSelection(GameObject* control);

    void visitRefs(RefVisitor& v) override;

private:
    Ui& selection() const;
    float verticalInput() const;
    bool submitInput() const;
    struct Counts {
        size_t buttons = 0, sliders = 0, dropdowns = 0;
        bool operator==(const Counts&) const = default;
    };
    static Counts countsOf(GameObject* panel);
    std::vector<Counts> oldCounts_;
};

}  // namespace vk
