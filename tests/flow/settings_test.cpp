// The settings screen: what it shows, what a change does at once, what a
// later start of the program finds, and what a damaged store cannot do.
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "camera/camera_control.h"
#include "fighter/fighter_controller.h"
#include "flow/controls_rebinder.h"
#include "flow/joystick_button_control.h"
#include "flow/menu_controller.h"
#include "flow/ui_clicks.h"
#include "flow_fixture.h"
#include "common/game_wide_state.h"
#include "platform/rendering.h"
#include "support/temp_dir.h"

namespace vk::test {
namespace {

MenuController* settingsOf(GameRun& g) { return g.gc->optionsScreen->getComponent<MenuController>(); }
float musicVolume(GameRun& g) { return g.gc->cameraControl->music.front()->volume; }
float sfxVolume(GameRun& g) { return g.gc->cameraControl->sfx.front()->volume; }

using SettingsTest = FlowTest;

TEST_F(SettingsTest, AFreshStoreShowsAndAppliesTheDefaults) {
    toMainMenu();
    EXPECT_EQ(engine.rendering().targetFrameRate(), 60);
    EXPECT_EQ(engine.rendering().qualityLevel(), 3);
    click("SettingsButton");
    MenuController* m = settingsOf(*this);
    EXPECT_EQ(m->qualityDrop->value(), 3);
    EXPECT_EQ(m->fpsDrop->value(), 1) << "the screen shows the 60 in effect, not 30";
    EXPECT_EQ(m->speedDrop->value(), 0);
    EXPECT_EQ(m->roundDrop->value(), 0);
    EXPECT_EQ(m->vibrationDrop->value(), 1);
    EXPECT_FLOAT_EQ(m->musicSlider->value(), 1.f);
    EXPECT_FLOAT_EQ(m->sfxSlider->value(), 1.f);
    EXPECT_FLOAT_EQ(engine.shared<GameWideState>().GameSpeed, 1.3f);
}

TEST_F(SettingsTest, TheFastSpeedWaitsForACompletedLadder) {
    for (int done : {0, 1}) {
        engine.prefs().setInt("Difficulty1", done);
        loadGame();
        toMainMenu();
        click("SettingsButton");
        MenuController* m = settingsOf(*this);
        EXPECT_EQ(m->speedDrop->interactable, done != 0);
        EXPECT_EQ(m->speedLockNote->activeSelf(), done == 0);
        if (done) {
            choose("SpeedDrop", 1);
            EXPECT_EQ(engine.prefs().getInt("Speed", -1), 1);
            EXPECT_FLOAT_EQ(engine.shared<GameWideState>().GameSpeed, 2.f);
        }
    }
}

// A store edited by hand or damaged: every value is kept in range where the
// game reads it.
TEST_F(SettingsTest, OutOfRangeStoredValuesAreNeverTrusted) {
    struct Case {
        const char* what;
        int quality, fps, rounds;
        float music, sfx;
        int appliedQuality, appliedFps, shownFps, rounds2;
        float appliedMusic, appliedSfx;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"too high", 9, 0, -3, 7.f, nan, 3, 60, 1, 2, 1.f, 1.f},
        {"too low", -1, 144, 42, -2.f, -0.5f, 3, 60, 1, 2, 0.f, 0.f},
        {"in range", 1, 30, 3, 0.25f, 0.5f, 1, 30, 0, 3, 0.25f, 0.5f},
    };
    for (const Case& c : cases) {
        engine.prefs().setInt("Quality", c.quality);
        engine.prefs().setInt("Fps", c.fps);
        engine.prefs().setInt("TotalRounds", c.rounds);
        engine.prefs().setFloat("Music", c.music);
        engine.prefs().setFloat("Sfx", c.sfx);
        loadGame();
        toMainMenu();
        EXPECT_EQ(engine.rendering().qualityLevel(), c.appliedQuality) << c.what;
        EXPECT_EQ(engine.rendering().targetFrameRate(), c.appliedFps) << c.what;
        EXPECT_FLOAT_EQ(musicVolume(*this), c.appliedMusic) << c.what;
        EXPECT_FLOAT_EQ(sfxVolume(*this), c.appliedSfx) << c.what;
        click("SettingsButton");
        MenuController* m = settingsOf(*this);
        EXPECT_EQ(m->qualityDrop->value(), c.appliedQuality) << c.what;
        EXPECT_EQ(m->fpsDrop->value(), c.shownFps) << c.what;
        EXPECT_FLOAT_EQ(m->musicSlider->value(), c.appliedMusic) << c.what;
        click("SettingsBack");
        arcadeFight(0, 0);
        EXPECT_EQ(gc->totalRounds, c.rounds2) << c.what;
    }
}

// Two starts of the program on one store file: what the first chose, the
// second shows and applies.
TEST(SettingsAcrossRestarts, ChoicesSurviveTheProgram) {
    const TempDir dir("vk-settings");
    const std::string store = (dir / "prefs.db").string();
    {
        GameRun first(store);
        first.toMainMenu();
        first.click("SettingsButton");
        first.click("GraphicsTab");
        // The screen opens on the 60 in effect; each choice is stored and
        // applied at once.
        first.choose("FpsDrop", 0);
        EXPECT_EQ(first.engine.prefs().getInt("Fps", 0), 30);
        EXPECT_EQ(first.engine.rendering().targetFrameRate(), 30);
        first.choose("FpsDrop", 1);
        EXPECT_EQ(first.engine.prefs().getInt("Fps", 0), 60);
        EXPECT_EQ(first.engine.rendering().targetFrameRate(), 60);
        first.choose("QualityDrop", 1);
        EXPECT_EQ(first.engine.rendering().qualityLevel(), 1);
        ASSERT_TRUE(dragSliderByName(first.engine, "MusicSlider", 0.25f));
        EXPECT_NEAR(musicVolume(first), 0.25f, 0.01f) << "the music follows the slider at once";
        first.click("GameplayTab");
        first.choose("RoundDrop", 1);
        first.choose("VibrationDrop", 0);
        EXPECT_FALSE(first.engine.shared<GameWideState>().vibrateMode);
        EXPECT_EQ(first.engine.prefs().getInt("TotalRounds", 0), 3);
    }
    {
        GameRun second(store);
        second.toMainMenu();
        EXPECT_EQ(second.engine.rendering().targetFrameRate(), 60);
        EXPECT_EQ(second.engine.rendering().qualityLevel(), 1);
        EXPECT_NEAR(musicVolume(second), 0.25f, 0.01f);
        second.click("SettingsButton");
        MenuController* m = settingsOf(second);
        EXPECT_EQ(m->fpsDrop->value(), 1);
        EXPECT_EQ(m->qualityDrop->value(), 1);
        EXPECT_EQ(m->roundDrop->value(), 1);
        EXPECT_EQ(m->vibrationDrop->value(), 0);
        second.click("SettingsBack");
        second.arcadeFight(0, 0);
        EXPECT_EQ(second.gc->totalRounds, 3);
        EXPECT_FALSE(second.engine.shared<GameWideState>().vibrateMode) << "the round set-up keeps vibration off";
    }
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

// The main menu's Controls entry opens the settings on the rebinding table;
// the pad walks to every cell of it and back out, and Escape during a
// listen cancels the listen alone.
TEST_F(SettingsTest, TheControlsTabHoldsTheRebindingTableThePadReachesEveryCell) {
    toMainMenu();
    click("ControlsButton");
    MenuController* m = settingsOf(*this);
    ASSERT_TRUE(shown(gc->optionsScreen));
    EXPECT_TRUE(shown(m->controlsWindow));
    EXPECT_FALSE(shown(m->gameplayWindow));
    GameObject* panel = m->controlsWindow->findDescendant("ControlsPanel");
    ASSERT_NE(panel, nullptr);
    auto* rebinder = panel->getComponent<ControlsRebinder>();
    ASSERT_NE(rebinder, nullptr);
    ASSERT_EQ(rebinder->cells.size(), 56u);  // 14 actions, two players, key and pad
    for (const auto& cell : rebinder->cells)
        EXPECT_TRUE(reachable(cell.button->gameObject()->name())) << cell.button->gameObject()->name();

    // Down through the whole list once: every cell is selected on the way.
    JoystickButtonControl* nav = nullptr;
    for (GameObject* r : scene().roots())
        if (auto* j = r->getComponent<JoystickButtonControl>()) nav = j;
    ASSERT_NE(nav, nullptr);
    step(40);  // the search has found the settings screen
    std::set<GameObject*> seen;
    for (size_t i = 0; i < nav->allObjects.size() + 1; ++i) {
        padAxis("lefty", 1.f, 1);
        step(17);
        seen.insert(engine.ui().currentSelected());
    }
    for (const auto& cell : rebinder->cells)
        EXPECT_TRUE(seen.count(cell.button->gameObject())) << cell.button->gameObject()->name() << " never selected";

    // Submit on a cell listens; Escape cancels the listen and nothing else.
    GameObject* cell = rebinder->cells[4].button->gameObject();  // player 1's high punch key
    while (engine.ui().currentSelected() != cell) {
        padAxis("lefty", 1.f, 1);
        step(17);
    }
    const std::vector<std::string> before = engine.input().keysOf(rebinder->cells[4].slot);
    tapKey("return");
    ASSERT_TRUE(engine.input().capturing());
    tapKey("escape");
    step(5);
    EXPECT_FALSE(engine.input().capturing());
    EXPECT_TRUE(shown(gc->optionsScreen)) << "Escape went past the listen";
    EXPECT_EQ(engine.input().keysOf(rebinder->cells[4].slot), before);
    // With no listen on, Escape is back: the main menu.
    tapKey("escape");
    step(5);
    EXPECT_FALSE(shown(gc->optionsScreen));
    EXPECT_TRUE(shown(gc->mainMenuScreen));

    // The Settings entry opens the first tab again.
    click("SettingsButton");
    EXPECT_TRUE(shown(m->gameplayWindow));
    EXPECT_FALSE(shown(m->controlsWindow));
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

AudioSource* sourceOf(const ObjRef& o) { return o ? o->getComponent<AudioSource>() : nullptr; }

// The effects volume reaches every effect the game plays: the fighters of
// each new round, the announcer on the banners, the fighters' names on the
// versus screen and the menu's move sound.
TEST_F(SettingsTest, TheEffectsVolumeReachesFightersAnnouncerAndMenus) {
    engine.prefs().setFloat("Sfx", 0.4f);
    toMainMenu();
    arcadeFight(0, 3);
    ASSERT_TRUE(gc->player1 && gc->player2);
    const std::vector<AudioSource*> fight = {sourceOf(gc->player1), sourceOf(gc->player2), sourceOf(gc->gameOverScreen),
                                             sourceOf(gc->youWonScreen)};
    for (AudioSource* s : fight) {
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->volume, 0.4f);
    }
    settingsOf(*this)->updateSFX(0.15f);
    for (AudioSource* s : fight) EXPECT_FLOAT_EQ(s->volume, 0.15f);
    for (const char* name : {"Player1Voice", "Player2Voice"}) {
        GameObject* o = gc->versusScreen->findDescendant(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_FLOAT_EQ(o->getComponent<AudioSource>()->volume, 0.15f) << name;
    }
    for (const char* name : {"EventSystem"}) {
        GameObject* o = scene().findByName(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_FLOAT_EQ(o->getComponent<AudioSource>()->volume, 0.15f) << name;
    }
    // The music stays where it was.
    EXPECT_FLOAT_EQ(musicVolume(*this), 1.f);
}

}  // namespace
}  // namespace vk::test
