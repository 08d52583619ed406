/*
 * Carries the options screens' choices between their controls, the preference store and the
 * running game, and switches the windows they sit in. start reads the stored settings into the
 * controls and sets the volumes; the update methods, registered by name in the op table, go the
 * other way, storing a choice and, for all but the rounds, applying it at once. The store is the
 * common ground: volumes, frame rate and speed are read back from it after each write, so a value
 * must be stored before it is applied.
 */
#include "flow/menu_controller.h"

#include "camera/camera_control.h"
#include "flow/saved_keys.h"
#include "flow/saved_settings.h"
#include "common/game_wide_state.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

namespace {
// A reference that is not set or no longer resolves is skipped, so a screen may lack some of the
// windows.
void show(const ObjRef& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

const OpTable& MenuController::opTable() {
    // Built on the first call and shared by every instance; a binding that names a method has to
    // match the string given here.
    static const OpTable t = OpTable()
                                 .add("showGameplay", &MenuController::showGameplay)
                                 .add("showControls", &MenuController::showControls)
                                 .add("showGraphics", &MenuController::showGraphics)
                                 .add("showComboList", &MenuController::showComboList)
                                 .add("hideComboList", &MenuController::hideComboList)
                                 .add("showDesktopControls", &MenuController::showDesktopControls)
                                 .add("showMobileControls", &MenuController::showMobileControls)
                                 .add("hideControls", &MenuController::hideControls)
                                 .add("updateGraphics", &MenuController::updateGraphics)
                                 .add("updateFps", &MenuController::updateFps)
                                 .add("updateMusic", &MenuController::updateMusic)
                                 .add("updateSFX", &MenuController::updateSFX)
                                 .add("updateSpeed", &MenuController::updateSpeed)
                                 .add("updateRounds", &MenuController::updateRounds);
    return t;
}

void MenuController::visitRefs(RefVisitor& v) {
    v(gameplayWindow);
    v(controlsWindow);
    v(graphicsWindow);
    v(comboList);
    v(desktopControls);
    v(mobileControls);
    v(qualityDrop);
    v(fpsDrop);
    v(roundDrop);
    v(speedDrop);
    v(musicSlider);
    v(sfxSlider);
    v(cameraControl);
    v(vibrationDrop);
    v(speedLockNote);
}

void MenuController::start() {
    PreferenceStore& p = engine().prefs();
    // The controls show what is stored without storing it again: no bindings fire.
    if (Dropdown* d = qualityDrop.get()) d->setValueWithoutNotify(settings::quality(p));
    // The rate in effect, read as the fight camera applied it: with nothing
    // stored that is 60, and the screen must not claim 30.
    if (Dropdown* d = fpsDrop.get()) d->setValueWithoutNotify(settings::fps(p, defaults::FpsAtCameraStart) != 30 ? 1 : 0);
    // The sliders below are set without notifying, so updateMusic and updateSFX do not run; the
    // stored volumes reach the audio sources only through this call.
    applyVolumes();
    if (Dropdown* d = speedDrop.get()) {
        d->setValueWithoutNotify(settings::speedChoice(p));
        // The stored unlock only ever opens the list; otherwise it stays as it was set up, and the
        // note shows exactly when it cannot be used.
        if (settings::speedUnlocked(p)) d->interactable = true;
        show(speedLockNote, !d->interactable);
    }
    if (Dropdown* d = roundDrop.get()) {
        const int r = p.getInt(keys::TotalRounds, defaults::TotalRounds);
        // The reverse of updateRounds, so both must change together: 2 rounds is entry 0, 3 is
        // entry 1, and any other number shows as entry 2.
        d->setValueWithoutNotify(r == 2 ? 0 : r == 3 ? 1 : 2);
    }
    if (Slider* s = musicSlider.get()) s->setValueWithoutNotify(settings::music(p));
    if (Slider* s = sfxSlider.get()) s->setValueWithoutNotify(settings::sfx(p));
    if (Dropdown* d = vibrationDrop.get()) d->setValueWithoutNotify(settings::vibrationOn(p) ? 1 : 0);
}

// Sets both groups from the store, whichever slider moved. Without a camera control nothing is
// set, but the stored values remain for a later call.
void MenuController::applyVolumes() {
    CameraControl* cc = cameraControl.get();
    if (!cc) return;
    PreferenceStore& p = engine().prefs();
    const float m = settings::music(p), s = settings::sfx(p);
    for (auto& src : cc->music)
        if (AudioSource* a = src.get()) a->setVolume(m);
    for (auto& src : cc->sfx)
        if (AudioSource* a = src.get()) a->setVolume(s);
}

// Each of the three window methods sets all three states, so it works whichever window was open
// before.
void MenuController::showGameplay() {
    show(gameplayWindow, true);
    show(controlsWindow, false);
    show(graphicsWindow, false);
}

void MenuController::showControls() {
    show(gameplayWindow, false);
    show(controlsWindow, true);
    show(graphicsWindow, false);
}

void MenuController::showGraphics() {
    show(gameplayWindow, false);
    show(controlsWindow, false);
    show(graphicsWindow, true);
}

// The combo list stands in for the gameplay window, and hideComboList always returns there; the
// controls and graphics windows are left alone.
void MenuController::showComboList() {
    show(comboList, true);
    show(gameplayWindow, false);
}

void MenuController::hideComboList() {
    show(comboList, false);
    show(gameplayWindow, true);
}

// Opening one of these two panels does not close the other; hideControls closes both.
void MenuController::showDesktopControls() { show(desktopControls, true); }
void MenuController::showMobileControls() { show(mobileControls, true); }

void MenuController::hideControls() {
    show(desktopControls, false);
    show(mobileControls, false);
}

void MenuController::updateGraphics(int i) {
    // Out of the renderer's range the choice is not stored: the list only
    // offers the levels there are.
    if (i < 0 || i > settings::kMaxQuality) return;
    engine().rendering().setQualityLevel(i);
    engine().prefs().setInt(keys::Quality, i);
}

void MenuController::updateFps(int i) {
    PreferenceStore& p = engine().prefs();
    // Entry 0 stores 30 and any other entry 60, matching how start picks the entry.
    p.setInt(keys::Fps, i != 0 ? 60 : 30);
    engine().rendering().setTargetFrameRate(settings::fps(p, defaults::FpsAtCameraStart));
}

void MenuController::updateMusic(float v) {
    // A NaN would otherwise be stored and handed to every source, now and at each later start.
    if (std::isnan(v)) return;
    engine().prefs().setFloat(keys::Music, v);
    applyVolumes();
}

void MenuController::updateSFX(float v) {
    if (std::isnan(v)) return;
    engine().prefs().setFloat(keys::Sfx, v);
    applyVolumes();
}

void MenuController::updateSpeed(int i) {
    PreferenceStore& p = engine().prefs();
    p.setInt(keys::Speed, i);
    // gameSpeed works from the stored choice, so this has to follow the write above.
    engine().shared<GameWideState>().GameSpeed = settings::gameSpeed(p);
}

void MenuController::updateRounds(int i) {
    // Entries 0, 1 and 2 store 2, 3 and 5 rounds; nothing but the store is touched here.
    engine().prefs().setInt(keys::TotalRounds, i == 0 ? 2 : i == 1 ? 3 : 5);
}

}  // namespace vk
