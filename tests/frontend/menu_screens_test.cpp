// The menus as a player sees them: one run of the game scene under a
// virtual display walks title, main menu, fighter selection, versus,
// pause, the settings' controls tab and a result screen, renders each with
// the real front end and checks the picture for that screen's own content:
// the highlighted entry under pad navigation, the portraits' colours where
// their tiles are, the chosen fighter's name, the versus pictures facing
// each other. VK_FRONTEND_KEEP=<folder> keeps the pictures for a look.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/sdl/frontend.h"
#include "fighter/fighter_controller.h"
#include "flow/controls_rebinder.h"
#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/display_run.h"
#include "support/game_parts.h"
#include "support/pixels.h"

namespace vk {
namespace {

using test::light;
using test::Picture;

bool near(const uint8_t* p, Color c, int tol = 16) { return test::near(p, c, static_cast<float>(tol)); }

// Average colour of a rectangle of a picture.
Vec3 average(const Picture& p, Vec4 r) {
    Vec3 sum(0.f);
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.w); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.z); ++x) {
            const uint8_t* q = p.at(x, y);
            sum += Vec3(q[0], q[1], q[2]);
            ++n;
        }
    return n ? sum / static_cast<float>(n) : sum;
}

class Walk {
public:
    Walk(Engine& e, sdl::Frontend& fe, std::string dir) : e_(e), fe_(fe), dir_(std::move(dir)) {}
    // Frames run without drawing (the software renderer is slow); only a
    // shot draws.
    void step(int n = 1) { e_.runFrames(n, 1.f / 60.f); }
    void seconds(float s) { step(static_cast<int>(s * 60.f + 0.5f)); }
    Picture shot(const std::string& name) {
        fe_.render(e_);
        Picture p;
        EXPECT_TRUE(fe_.readFrame(p.w, p.h, p.px));
        std::string why;
        EXPECT_TRUE(test::writePicture(dir_ + "/" + name + ".png", p, why)) << why;
        return p;
    }
    void click(const std::string& name) {
        std::string why;
        ASSERT_TRUE(clickByName(e_, name, &why)) << why;
        step(3);
    }
    void key(const char* k) {
        e_.input().setKey(k, true);
        step(2);
        e_.input().setKey(k, false);
        step(20);  // past the menu's input lock
    }
    Vec4 rectOf(const std::string& name, GameObject* under = nullptr) {
        GameObject* o = under ? under->findDescendant(name) : e_.scene().findByName(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        const Widget* w = o->getComponent<Image>();
        if (!w) w = o->getComponent<Button>();
        if (!w) w = o->getComponent<Text>();
        return e_.ui().screenRect(*w);
    }
    // Walks the pad navigation down until `name` is selected.
    bool selectByPad(const std::string& name) {
        for (int i = 0; i < 80; ++i) {
            GameObject* sel = e_.ui().currentSelected();
            if (sel && sel->name() == name) return true;
            key("down");
        }
        return false;
    }

private:
    Engine& e_;
    sdl::Frontend& fe_;
    std::string dir_;
};

// Under the virtual display only (started by the test below).
TEST(MenuScreensUnderDisplay, DISABLED_EveryScreenShowsItsOwnContent) {
    const char* dir = std::getenv(test::kFrontendDirVariable);
    ASSERT_TRUE(dir && *dir);
    EngineConfig cfg;
    cfg.seed = 3;
    cfg.contentDir = VK_SOURCE_DIR "/data";
    cfg.logToStderr = false;
    Engine engine(cfg);
    engine.prefs().setInt("GameMode", 7);  // the brains off: the fight stands still for the pictures
    sdl::Frontend fe(engine);
    sdl::FrontendOptions fo;
    fo.sound = false;
    std::string why;
    ASSERT_TRUE(fe.open(fo, why)) << why;
    engine.rendering().setRenderer(nullptr);
    vk::test::registerWholeGame(engine);
    engine.scene().loadSceneNow(kGameSceneIndex);
    GameController* gc = nullptr;
    for (GameObject* r : engine.scene().roots())
        if (auto* c = r->getComponent<GameController>()) gc = c;
    ASSERT_NE(gc, nullptr);
    Walk w(engine, fe, dir);
    const Color selected = Button().selectedColor, normal = Button().normalColor;

    // Title: its name in gold across the middle.
    w.seconds(4.f);
    ASSERT_TRUE(gc->startScreen->activeInHierarchy());
    Picture title = w.shot("title");
    EXPECT_GT(title.share(w.rectOf("StartScreenTitle"), [](const uint8_t* p) { return near(p, {1.f, 0.82f, 0.3f, 1.f}, 40); }),
              0.08f)
        << "no gold title";

    // Main menu, one entry down by the keyboard: that entry in the selected
    // colour, the first one in the normal colour.
    w.seconds(0.5f);
    w.click("StartScreen");
    w.seconds(1.f);
    ASSERT_TRUE(w.selectByPad("SettingsButton"));
    Picture menu = w.shot("main_menu");
    auto buttonColour = [&](const Picture& p, const std::string& name, Color c) {
        Vec4 r = w.rectOf(name);
        // Left edge band, clear of the label.
        return p.share({r.x + 6.f, r.y + r.w * 0.f + (r.w - r.y) * 0.6f, r.x + 30.f, r.w - 6.f},
                       [&](const uint8_t* q) { return near(q, c); });
    };
    EXPECT_GT(buttonColour(menu, "SettingsButton", selected), 0.9f) << "the pad's entry is not highlighted";
    EXPECT_GT(buttonColour(menu, "PlayButton", normal), 0.9f);

    // Fighter selection: each tile shows its fighter's portrait (the icon's
    // colours where the tile's picture is), and the tile the pad points at
    // wears the gold frame.
    w.click("PlayButton");
    w.click("ArcadeButton");
    w.click("Difficulty0Button");
    ASSERT_TRUE(gc->characterSelectionScreen->activeInHierarchy());
    w.seconds(1.f);
    ASSERT_TRUE(w.selectByPad("Fighter3Button"));
    w.click("Fighter3Button");
    Picture select = w.shot("fighter_select");
    for (int f : {0, 3, 9}) {
        GameObject* tile = engine.scene().findByName("Fighter" + std::to_string(f) + "Button");
        ASSERT_NE(tile, nullptr);
        Vec4 r = w.rectOf("Portrait", tile);
        Picture icon;
        ASSERT_TRUE(test::readPicture(VK_SOURCE_DIR "/data/pictures/icon_" + gc->characters[f] + ".png", icon, why))
            << why;
        const Vec3 want = average(icon, {0.f, 0.f, static_cast<float>(icon.w), static_cast<float>(icon.h)});
        const Vec3 got = average(select, r);
        EXPECT_LT(glm::length(want - got), 28.f) << "tile " << f << ": the portrait's colours are not where the tile is";
    }
    const Vec4 t3 = w.rectOf("Fighter3Button");
    const Color gold{1.f, 0.85f, 0.25f, 1.f};
    EXPECT_GT(select.share({t3.x, t3.y - 1.f, t3.z, t3.y + 3.f}, [&](const uint8_t* p) { return near(p, gold); }), 0.8f)
        << "the selected tile has no frame";
    const Vec4 t4 = w.rectOf("Fighter4Button");
    EXPECT_LT(select.share({t4.x, t4.y - 1.f, t4.z, t4.y + 3.f}, [&](const uint8_t* p) { return near(p, gold); }), 0.1f);
    // The chosen fighter's name under "YOU".
    EXPECT_EQ(gc->selectionScreenText1->text, gc->characters[3]);
    EXPECT_GT(select.share(w.rectOf("SelectionScreenText1"), light), 0.03f) << "the chosen name is not drawn";

    // Versus: the two portraits, fighter 1's turned round to face fighter 2.
    w.click("FightButton");
    w.seconds(1.f);
    ASSERT_TRUE(gc->versusScreen->activeInHierarchy());
    Picture versus = w.shot("versus");
    {
        Picture promo;
        ASSERT_TRUE(test::readPicture(VK_SOURCE_DIR "/data/pictures/promo_" + gc->characters[3] + ".png", promo, why));
        const Vec4 r = w.rectOf("Fighter1Versus");
        // The left half of the picture on screen is the right half of the file.
        const Vec3 screenLeft = average(versus, {r.x, r.y, (r.x + r.z) * 0.5f, r.w});
        const float pw = static_cast<float>(promo.w), ph = static_cast<float>(promo.h);
        const Vec3 fileRight = average(promo, {pw * 0.5f, 0.f, pw, ph});
        EXPECT_LT(glm::length(screenLeft - fileRight), 20.f) << "fighter 1's portrait is not turned round";
        EXPECT_GT(versus.share(w.rectOf("VersusVS"), [](const uint8_t* p) { return near(p, {1.f, 0.82f, 0.3f, 1.f}, 40); }),
                  0.1f);
        EXPECT_GT(versus.share(w.rectOf("SelectedPlayerText"), light), 0.03f);
        EXPECT_GT(versus.share(w.rectOf("SelectedPlayer2Text"), light), 0.03f);
    }

    // Pause, over the fight: its title and its first button.
    w.seconds(4.5f);
    ASSERT_TRUE(gc->player1FighterController);
    gc->pauseGame();
    w.step(2);
    Picture pause = w.shot("pause");
    ASSERT_TRUE(gc->pauseScreen->activeInHierarchy());
    {
        GameObject* first = nullptr;
        for (Button* b : gc->pauseScreen->getComponentsInChildren<Button>()) first = first ? first : b->gameObject();
        ASSERT_NE(first, nullptr);
        EXPECT_GT(buttonColour(pause, first->name(), normal) + buttonColour(pause, first->name(), selected), 0.9f);
        EXPECT_GT(pause.share(w.rectOf(first->name()), light), 0.02f) << "its label";
    }
    gc->resumeGame();
    w.step(2);

    // A result screen: the fight won.
    for (int guard = 0; guard < 600 && !(gc->gameOver && !gc->isInvoking("startGameAfterDelay")); ++guard) {
        if (!gc->gameOver)
            if (FighterController* f = gc->player2FighterController.get()) f->health = 0.f;
        w.step(6);
    }
    w.seconds(1.5f);
    ASSERT_TRUE(gc->youWonScreen->activeInHierarchy());
    Picture won = w.shot("result_won");
    {
        std::vector<Button*> buttons = gc->youWonScreen->getComponentsInChildren<Button>();
        ASSERT_FALSE(buttons.empty());
        EXPECT_GT(won.share(engine.ui().screenRect(*buttons.front()), light), 0.02f);
        int gold = 0;
        for (Text* t : gc->youWonScreen->getComponentsInChildren<Text>())
            gold += won.share(engine.ui().screenRect(*t), [](const uint8_t* p) { return near(p, {1.f, 0.82f, 0.3f, 1.f}, 40); }) >
                    0.05f;
        EXPECT_GT(gold, 0) << "no heading on the result screen";
    }

    // Settings on the controls tab: the rebinding table's cells, one of them
    // highlighted by the pad.
    gc->goToMainMenu();
    w.seconds(1.f);
    w.click("ControlsButton");
    w.seconds(1.f);
    auto* rebinder = engine.scene().findByName("ControlsPanel")->getComponent<ControlsRebinder>();
    ASSERT_NE(rebinder, nullptr);
    const std::string cell = rebinder->cells[5].button->gameObject()->name();
    ASSERT_TRUE(w.selectByPad(cell));
    Picture controls = w.shot("settings_controls");
    EXPECT_GT(buttonColour(controls, cell, selected), 0.8f) << "the pad's cell is not highlighted";
    const std::string other = rebinder->cells[9].button->gameObject()->name();
    EXPECT_GT(buttonColour(controls, other, normal), 0.8f);
    EXPECT_GT(controls.share(w.rectOf(other), light), 0.02f) << "the cell shows no binding";
}

class MenuScreens : public test::DisplayRunTest {};

TEST_F(MenuScreens, EveryScreenShowsItsOwnContentUnderAVirtualDisplay) {
    test::expectInnerPassed(test::runInnerUnderDisplay("MenuScreensUnderDisplay.*", dir), 1);
    test::keepPictures(dir);
}

}  // namespace
}  // namespace vk
