// The online screens as the window draws them: this test binary runs itself
// again under a virtual display, where the real front end opens the game
// scene against the game's own registry (in a temporary folder, on a
// loopback port), brings up the alias box, the online screen with the
// listed fighters, the versus screen and the result of a fight against one
// of them, and saves the pictures; each must show its own content where the
// screen puts it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/options.h"
#include "camera/camera_control.h"
#include "fighter/fighter_controller.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/ui_renderer.h"
#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "match/game_controller.h"
#include "online/online_player_data.h"
#include "online/registry_address.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "registry/embedded_registry.h"
#include "support/display_run.h"
#include "support/game_parts.h"
#include "support/pixels.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

// The window is 1280x720, so the UI's reference pixels and the picture's are the same.
using test::dark;
using test::light;
using test::Picture;

class OnlineScreensUnderDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv(test::kFrontendDirVariable);
        ASSERT_TRUE(d && *d);
        dir = d;
        registry::EmbeddedRegistry::Options ro;
        ro.houseFightersFile = VK_SOURCE_DIR "/data/registry/house_fighters.json";
        ro.log = [](const std::string&) {};
        std::string why;
        reg = registry::EmbeddedRegistry::start((dir / "registry").string(), ro, why);
        ASSERT_TRUE(reg) << why;

        app::Options o;
        o.seed = 3;
        o.seedGiven = true;
        o.dataDir = (dir / "data").string();
        engine = app::makeEngine(o);
        engine->log().setEcho(false);
        engine->shared<RegistryAddress>() = RegistryAddress{reg->url(), reg->certFile()};
        fe = std::make_unique<sdl::Frontend>(*engine);
        sdl::FrontendOptions fo;
        fo.sound = false;
        ASSERT_TRUE(fe->open(fo, why)) << why;
        vk::test::registerWholeGame(*engine);
        engine->scene().loadSceneNow(kGameSceneIndex);
        for (GameObject* root : engine->scene().roots())
            if (auto* c = root->getComponent<GameController>()) gc = c;
        ASSERT_NE(gc, nullptr);
    }
    void TearDown() override {
        fe.reset();
        engine.reset();
        reg.reset();
    }
    void frames(int n) { engine->runFrames(n, 1.f / 60.f); }
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void click(const std::string& name) {
        std::string why;
        ASSERT_TRUE(clickByName(*engine, name, &why)) << why;
        frames(3);
    }
    Picture shoot(const std::string& file) {
        Picture p;
        EXPECT_TRUE(fe->readFrame(p.w, p.h, p.px));
        std::string why;
        EXPECT_TRUE(test::writePicture((dir / file).string(), p, why)) << why;
        EXPECT_EQ(p.w, 1280);
        EXPECT_EQ(p.h, 720);
        return p;
    }
    Vec4 rectOf(const Widget* w) { return engine->ui().screenRect(*w); }
    CameraControl* cc() { return gc->cameraControl.get(); }

    fs::path dir;
    std::unique_ptr<registry::EmbeddedRegistry> reg;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<sdl::Frontend> fe;
    GameController* gc = nullptr;
};

TEST_F(OnlineScreensUnderDisplay, DISABLED_AliasBoxAndOnlineList) {
    // The intro, the title, then the main menu; the alias box 2 s later.
    frames(240);
    click("StartScreen");
    ASSERT_TRUE(waitFor([&] {
        GameObject* b = cc()->aliasBox.get();
        return b && b->activeInHierarchy() && b->children().front()->activeInHierarchy();
    }));
    InputField* field = cc()->alias.get();
    field->typeText("RIN");
    frames(30);
    Picture box = shoot("alias_box.png");
    // The typed name in dark letters on the light field.
    const Vec4 f = rectOf(field);
    EXPECT_GT(box.count({f.x + 8, f.y + 6, f.x + 120, f.w - 6}, dark), 60) << "no name drawn in the field";
    EXPECT_LT(box.count({f.z - 150, f.y + 6, f.z - 8, f.w - 6}, dark), 5) << "the field's right end should be empty";
    // A key shows its letter; the menu behind is dimmed by the scrim.
    GameObject* keyR = engine->scene().findByName("AliasKeyR");
    ASSERT_NE(keyR, nullptr);
    const Vec4 k = rectOf(keyR->getComponent<Button>());
    EXPECT_GT(box.count({k.x + 4, k.y + 4, k.z - 4, k.w - 4}, light), 20) << "the R key has no letter";
    // The main menu's labels left of the window ("Co" of "Combo list"),
    // white on their own, grey under the scrim.
    GameObject* combo = engine->scene().findByName("ComboListButton");
    ASSERT_NE(combo, nullptr);
    const Vec4 cb = rectOf(combo->getComponent<Button>());
    const Vec4 win = rectOf(keyR->parent()->getComponent<Image>());
    ASSERT_LT(cb.x + 40.f, win.x) << "the label's start is no longer left of the window";
    EXPECT_EQ(box.count({cb.x, cb.y, win.x - 2, cb.w}, light), 0) << "the menu behind the box is not dimmed";
    EXPECT_GT(box.count({cb.x, cb.y, win.x - 2, cb.w}, [](const uint8_t* p) { return p[0] > 90; }), 20)
        << "the menu behind the box is hidden, not dimmed";

    // Online: the fighters the registry offers.
    click("AliasNotNow");
    click("PlayButton");
    click("OnlineButton");
    click("AliasNotNow");  // the choice of online play offers the name again
    click("Fighter0Button");
    click("FightButton");
    ASSERT_TRUE(waitFor([&] { return engine->http().inFlight() == 0 && !cc()->ownRecordLoading(); }));
    frames(10);
    Picture list = shoot("online_screen.png");
    std::vector<OnlinePlayerData*> rows;
    const auto& kids = cc()->listOfPlayers->children();
    for (size_t i = 2; i < kids.size(); ++i)
        if (auto* o = kids[i]->getComponent<OnlinePlayerData>(); o && kids[i]->activeSelf()) rows.push_back(o);
    ASSERT_EQ(rows.size(), 8u) << "a page of the fourteen house fighters";
    for (OnlinePlayerData* r : {rows.front(), rows.back()}) {
        SCOPED_TRACE(r->alias);
        const Vec4 a = rectOf(r->aliasText.get());
        EXPECT_GT(list.count(a, light), 60) << "the row's alias is not drawn in its column";
        const Vec4 b = rectOf(r->badgeImage.get());
        EXPECT_GT(list.count({b.x + 2, b.y + 2, b.z - 2, b.w - 2}, [](const uint8_t* p) { return !dark(p); }), 200)
            << "no badge drawn";
    }
    // The own panel: the fighter's name, and its level.
    EXPECT_GT(list.count(rectOf(cc()->fighterName.get()), light), 60) << "the own fighter's name is not drawn";
    EXPECT_EQ(cc()->fighterLevel->text, "1");
    EXPECT_GT(list.count(rectOf(cc()->fighterLevel.get()), light), 10);
    // The status line says which rows show.
    EXPECT_EQ(cc()->listOfPlayers->children()[1]->getComponent<Text>()->text, "1-8 of 14");

    // A fight against the second row, won by two knock-outs (drawn only at
    // its end: the 3D fight is slow to draw in software), then the result.
    click(rows[1]->gameObject()->name());
    frames(30);
    Picture versus = shoot("online_versus.png");
    EXPECT_GT(versus.count(rectOf(gc->player2VersusFighterName.get()), [](const uint8_t* p) { return p[0] > 120; }), 60)
        << "the opponent's alias is not on the versus screen";
    EXPECT_GT(versus.count(rectOf(gc->selectedPlayer2Text.get()), light), 60) << "no opponent's name on the versus screen";
    engine->rendering().setRenderer(nullptr);
    frames(310);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(gc->player2FighterController);
        gc->player2FighterController->health = 0.f;
        frames(200);
    }
    ASSERT_TRUE(waitFor([&] { return engine->http().inFlight() == 0; }));
    frames(300);  // both refreshes of the panel
    engine->rendering().setRenderer(fe.get());
    frames(2);
    Picture result = shoot("online_result.png");
    ASSERT_TRUE(gc->youOnlineScreen->activeInHierarchy());
    EXPECT_EQ(gc->whoWonOnline->text, "You Win!");
    for (const Ref<Text>* t : {&gc->upgradedPowerValuePlayer1, &gc->upgradedLevelPlayer1, &gc->upgradedPowerValuePlayer2,
                               &gc->upgradedLevelPlayer2, &gc->upgradedCharacterNamePlayer2}) {
        SCOPED_TRACE((*t)->gameObject()->name());
        EXPECT_GT(result.count(rectOf(t->get()), light), 15) << "a value of the result panel is not drawn";
    }
    EXPECT_EQ(gc->upgradedPowerValuePlayer1->text, "8");
    EXPECT_EQ(gc->upgradedPowerValuePlayer2->text, "4");
}

class OnlineScreens : public test::DisplayRunTest {};

// VK_FRONTEND_KEEP=<folder> keeps the pictures for a look.
TEST_F(OnlineScreens, AliasBoxAndListDrawTheirContent) {
    test::expectInnerPassed(test::runInnerUnderDisplay("OnlineScreensUnderDisplay.*", dir), 1);
    test::keepPictures(dir, {"alias_box.png", "online_screen.png", "online_versus.png", "online_result.png"});
}

}  // namespace
}  // namespace vk
