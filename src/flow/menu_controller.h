#pragma once
// The settings screen: shows the stored choices when it starts, and stores
// and applies each change at once (the store is the screen's only state).
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class CameraControl;

class MenuController : public ComponentOf<MenuController, Behaviour> {
public:
    static constexpr const char* kTypeName = "MenuController";
    VK_DECLARE_OPS

    ObjRef gameplayWindow, controlsWindow, graphicsWindow;  // the three tabs
    ObjRef comboList;
    ObjRef desktopControls, mobileControls;
    Ref<Dropdown> qualityDrop, fpsDrop, roundDrop, speedDrop;
    Ref<Slider> musicSlider, sfxSlider;
    Ref<CameraControl> cameraControl;  // holds the music and effects players
    // Also shown at start: the vibration switch as a choice (0 off, 1 on),
    // and a note that stays up while the speed choice is still locked.
    Ref<Dropdown> vibrationDrop;
    ObjRef speedLockNote;
    // The key buffer's quiet time: 0 the designed 0.5 s, 1 the quicker 0.25 s.
    Ref<Dropdown> comboWindowDrop;

    void start() override;

    void showGameplay();
    void showControls();
    void showGraphics();
    void showComboList();
    void hideComboList();
    void showDesktopControls();
    void showMobileControls();
    void hideControls();
    void updateGraphics(int choice);
    void updateFps(int choice);
    void updateMusic(float volume);
    void updateSFX(float volume);
    void updateSpeed(int choice);
    void updateRounds(int choice);
    void updateComboWindow(int choice);  // stored; the next round set-up takes it

    void visitRefs(RefVisitor& v) override;

private:
    void applyVolumes();
};

}  // namespace vk
