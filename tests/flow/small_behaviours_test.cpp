// The small behaviours of the scenes: start-up, intro, labels and voices,
// ornaments and markers, the start count, the house advert and the rating
// prompt.
#include <filesystem>
#include <fstream>

#include "engine/headless_device.h"
#include "engine/local_rating_prompt.h"
#include "engine/logged_adverts.h"
#include "flow/bill_board.h"
#include "flow/disable_for_mobile.h"
#include "flow/disable_on_apple_tv.h"
#include "flow/game_scene.h"
#include "flow/imageshow.h"
#include "flow/only_on_apple_tv.h"
#include "flow/rating_window.h"
#include "flow/screens/screens.h"
#include "flow/riri_rotate.h"
#include "flow/store_pages.h"
#include "flow/ui_clicks.h"
#include "flow_fixture.h"
#include "match/check_if_defeated.h"
#include "match/update_voice.h"
#include "platform/audio.h"
#include "platform/rating_prompt.h"
#include "platform/rendering.h"
#include "support/game_parts.h"
#include "support/temp_dir.h"

namespace vk::test {
namespace {

// A device that remembers the addresses it was asked to open.
class RecordingDevice : public HeadlessDevice {
public:
    // The browser is switched off so that passing a request on to the base class does not open a
    // real page during a test run.
    explicit RecordingDevice(Log& log) : HeadlessDevice(log, "") { launchBrowser = false; }
    // The address is copied into a string of its own, since a view may not outlive the call. The
    // answer is still the base device's.
    bool openUrl(std::string_view url) override {
        opened.emplace_back(url);
        return HeadlessDevice::openUrl(url);
    }
    std::vector<std::string> opened;
};

using StartUpTest = FlowTest;

TEST_F(StartUpTest, TheSplashLoadsTheGameSceneOnAKeyOrAfterTwoSeconds) {
    for (bool key : {true, false}) {
        engine.scene().loadSceneNow(kStartupSceneIndex);
        // The key comes half a second in, well before the timer could have done the work. Without
        // a key the waits add up to 2.1 seconds, just past the two.
        seconds(0.5f);
        if (key) tapKey("space");
        else seconds(1.6f);
        step(2);
        EXPECT_EQ(engine.scene().currentSceneIndex(), kGameSceneIndex) << (key ? "key" : "time");
    }
}

TEST_F(StartUpTest, TheIntroEndsByItselfOrOnAnyInputAndHandsOverToTheTitle) {
    // One second is inside the intro, so the pad press is what ends it. Afterwards the reference
    // itself is empty: the intro is gone, not just hidden.
    seconds(1.f);
    EXPECT_TRUE(shown(gc->introVideoComponent));
    EXPECT_FALSE(shown(gc->mainCamera));
    tapPad("x");
    EXPECT_FALSE(gc->introVideoComponent);
    EXPECT_TRUE(shown(gc->startScreen));
    EXPECT_TRUE(shown(gc->mainCamera));
    // Left alone it plays its few seconds.
    loadGame();
    // The intro still runs at three seconds and is gone at four, so a change of its length outside
    // that span fails here.
    seconds(3.f);
    EXPECT_TRUE(gc->introVideoComponent);
    seconds(1.f);
    EXPECT_FALSE(gc->introVideoComponent);
    EXPECT_TRUE(shown(gc->startScreen));
}

TEST_F(StartUpTest, GameManagerCountsApplicationStartsNotSceneLoads) {
    step();
    EXPECT_EQ(engine.prefs().getInt("gameOpenCounter", 0), 1);
    loadGame();  // a restart or a quit to menu loads the scene again
    step();
    EXPECT_EQ(engine.prefs().getInt("gameOpenCounter", 0), 1);
    // The next start of the program, on the same store.
    const TempDir dir("vk-starts");
    const std::string store = (dir / "prefs.db").string();
    // Each pass is a whole run of the program that ends before the next one opens the same store.
    // The count must therefore have reached the file, and the prompt begins to ask from the start
    // numbered kFirstAsk.
    for (int start = 1; start <= 3; ++start) {
        GameRun run(store);
        run.step();
        EXPECT_EQ(run.engine.prefs().getInt("gameOpenCounter", 0), start);
        EXPECT_EQ(run.engine.ratingPrompt().wantsToAsk(), start >= LocalRatingPrompt::kFirstAsk) << start;
    }
}

TEST(SmallBehaviours, LadderLabelsShowHowFarThePlayerGot) {
    Engine engine(flowConfig());
    GameObject* o = engine.scene().createObject("Label");
    // The label is built while inactive, so its difficulty is set before it first shows. Switching
    // it on in the loop then makes it read the store afresh for each case.
    o->setActive(false);
    Text* t = o->addComponent<Text>();
    t->text = "Not beaten yet";
    o->addComponent<CheckIfDefeated>()->difficulty = 3;
    // 0 leaves the label's own words alone, 3 and 7 show the number of fighters beaten, and 8, the
    // whole ladder, drops the number.
    const std::pair<int, const char*> cases[] = {
        {0, "Not beaten yet"}, {3, "DEFEATED - 3 Fighters"}, {7, "DEFEATED - 7 Fighters"}, {8, "DEFEATED"}};
    for (auto [n, words] : cases) {
        // The words are put back for each case because the component overwrites them, and the case
        // of 0 can only be seen against the untouched text.
        t->text = "Not beaten yet";
        engine.prefs().setInt("Difficulty-3", n);
        o->setActive(true);
        EXPECT_EQ(t->text, words) << n;
        o->setActive(false);
    }
}

TEST(SmallBehaviours, HeroVoicesPlayEachTimeTheirObjectShows) {
    Engine engine(flowConfig());
    GameObject* gcObj = engine.scene().createObject("GC");
    // The controller serves here just as a holder of clips and of the chosen opponent. Its object
    // stays inactive so that it does not start up without the game scene around it.
    gcObj->setActive(false);
    auto* gc = gcObj->addComponent<GameController>();
    gc->heroVoices = {engine.audio().clip("voice_0"), engine.audio().clip("voice_1")};
    GameObject* v = engine.scene().createObject("Voice");
    v->setActive(false);
    v->addComponent<AudioSource>();
    auto* voice = v->addComponent<UpdateVoice>();
    voice->gc = gc;
    // With player1 off the voice follows the opponent, which is why the test changes currentStage
    // and not selectedPlayer.
    voice->player1 = false;
    auto show = [&] {
        v->setActive(true);
        v->setActive(false);
    };
    show();  // no opponent chosen yet (-1)
    EXPECT_EQ(engine.audio().totalPlays(), 0);
    gc->currentStage = 1;
    show();
    show();
    EXPECT_EQ(engine.audio().playCount("voice_1"), 2);
    // The list holds two clips, so index 5 lies past its end. Like -1 it must play nothing, and
    // the total stays at the two plays from before.
    gc->currentStage = 5;  // a fighter without a voice clip
    show();
    EXPECT_EQ(engine.audio().totalPlays(), 2);
}

TEST(SmallBehaviours, OrnamentsMarkersAndPictures) {
    Engine engine(flowConfig());
    Scene& s = engine.scene();
    GameObject* cam = s.createObject("Cam");
    cam->addComponent<Camera>();
    cam->localRotation = quatFromEulerDeg({10.f, 30.f, 0.f});
    GameObject* sign = s.createObject("Sign");
    sign->addComponent<BillBoard>();
    GameObject* gem = s.createObject("Gem");
    gem->addComponent<riri_rotate>()->rotate_y = 90.f;
    GameObject* tvOnly = s.createObject("TvOnly");
    tvOnly->addComponent<OnlyOnAppleTV>();
    GameObject* notMobile = s.createObject("NotOnMobile");
    notMobile->addComponent<DisableForMobile>();
    GameObject* notTv = s.createObject("NotOnTv");
    notTv->addComponent<DisableOnAppleTv>();
    GameObject* pic = s.createObject("Picture");
    GameObject* closer = s.createObject("Closer");
    closer->addComponent<imageshow>()->image = pic;
    // 64 steps of kFlowDt make the second that the gem needs to turn its 90 degrees.
    engine.runFrames(64, kFlowDt);  // one second
    // The sign must take over the camera's whole rotation, the tilt of 10 degrees included. The
    // four components are compared directly, so the same rotation with opposite signs would count
    // as different.
    EXPECT_LT(glm::length(glm::vec4(sign->rotation().x, sign->rotation().y, sign->rotation().z, sign->rotation().w) -
                          glm::vec4(cam->rotation().x, cam->rotation().y, cam->rotation().z, cam->rotation().w)),
              1e-4f);
    EXPECT_NEAR(yawDeg(gem->rotation()), 90.f, 0.5f);
    EXPECT_FALSE(tvOnly->activeSelf());
    EXPECT_FALSE(notMobile->activeSelf());
    EXPECT_TRUE(notTv->activeSelf());
    EXPECT_TRUE(pic->activeSelf());
    // The message finds the method by its name, as a button in the scene would, and the picture
    // goes off just then; a second of running left it on.
    closer->sendMessage("imageHide");
    EXPECT_FALSE(pic->activeSelf());
}

TEST(HouseAdvert, OneClickOpensTheStorePageAndItNeverShowsAgain) {
    EngineConfig cfg = flowConfig();
    Engine engine(cfg);
    auto dev = std::make_unique<RecordingDevice>(engine.log());
    // The engine takes ownership of the device in the call below, so this plain pointer is kept to
    // read the list later. It holds as long as the engine keeps that device.
    RecordingDevice* device = dev.get();
    engine.setDevice(std::move(dev));
    vk::test::registerWholeGame(engine);
    engine.scene().loadSceneNow(kGameSceneIndex);
    // 300 steps of a 64th of a second are about 4.7 seconds, longer than the intro, so the start
    // screen is there to be clicked.
    engine.runFrames(300, kFlowDt);  // the intro
    {
        std::string why;
        ASSERT_TRUE(clickByName(engine, "StartScreen", &why)) << why;
        engine.runFrames(2, kFlowDt);
    }
    ASSERT_TRUE(reachableByName(engine, "OwnGameButton"));
    ASSERT_TRUE(clickByName(engine, "OwnGameButton"));
    ASSERT_EQ(device->opened.size(), 1u);
    EXPECT_EQ(device->opened[0], store::kHouseAdPage);
    // rfind from position 0 can match only at the very beginning, so this asks whether the address
    // starts with https.
    EXPECT_EQ(device->opened[0].rfind("https://", 0), 0u);
    EXPECT_EQ(engine.prefs().getInt("OwnAd", 0), 1);
    // The next time the menu shows (and every later run) the advert stays away.
    engine.scene().loadSceneNow(kGameSceneIndex);
    engine.runFrames(2, kFlowDt);
    GameObject* ad = engine.scene().findByName("MainMenuScreen")->findDescendant("OwnGameDisplay");
    ASSERT_NE(ad, nullptr);
    // activeSelf is the advert's own switch, so the check holds even while the menu around it is
    // not showing.
    EXPECT_FALSE(ad->activeSelf());
}

// Runs the game with a device that records opened addresses and a rating prompt that writes to a
// temporary directory, so the tests can look at both results of a rating.
class RatingTest : public FlowTest {
protected:
    // The members are initialised before this body runs, so dir already exists when the prompt is
    // given its path. The start counter must be written before the first step, which is when the
    // start is counted: 4 becomes 5.
    RatingTest() {
        auto dev = std::make_unique<RecordingDevice>(engine.log());
        device = dev.get();
        engine.setDevice(std::move(dev));
        engine.setRatingPrompt(std::make_unique<LocalRatingPrompt>(engine, dir.string()));
        engine.prefs().setInt("gameOpenCounter", 4);  // this start is the fifth
    }
    // The main menu shown with the advert counter at `adShown`.
    bool windowUpWith(int adShown) {
        engine.prefs().setInt("AdShown", adShown);
        // Going through another screen makes the main menu show anew, and the window decides at
        // that moment from the counter just stored. Whether it is up is told by its Later button
        // being reachable.
        gc->goToOptionsScreen();
        gc->goToMainMenu();
        step();
        return reachable("RateLater");
    }
    const TempDir dir{"vk-rating"};
    RecordingDevice* device = nullptr;
};

TEST_F(RatingTest, TheWindowAsksOnlyWhenTheAdvertCounterIsTwoAndNobodyRatedYet) {
    toMainMenu();
    for (int ad : {0, 1, 3, 4, 5}) EXPECT_FALSE(windowUpWith(ad)) << ad;
    EXPECT_TRUE(windowUpWith(2));
    // The counter is 2 again, the one value that brought the window up, so the refusal can come
    // only from the stored rating.
    engine.prefs().setInt("Rated", 1);
    EXPECT_FALSE(windowUpWith(2));
}

TEST_F(RatingTest, HighRatingsOpenTheStorePageLowOnesOfferTheFeedbackForm) {
    toMainMenu();
    ASSERT_TRUE(windowUpWith(2));
    click("RateStars5");
    EXPECT_EQ(engine.prefs().getInt("Rated", 0), 1);
    ASSERT_EQ(device->opened.size(), 1u);
    EXPECT_EQ(device->opened[0], store::kOwnPage);
    EXPECT_FALSE(reachable("RateLater"));

    // Both marks are cleared so that the window asks a second time within one test.
    engine.prefs().setInt("Rated", 0);
    engine.prefs().setInt("isAppRated", 0);
    ASSERT_TRUE(windowUpWith(2));
    click("RateStars2");
    // The one address is still that of the five-star click; two stars open no page.
    EXPECT_EQ(device->opened.size(), 1u);
    ASSERT_TRUE(reachable("FeedbackSend"));
    // Typing goes to the field that has the focus, so the field is clicked first.
    click("FeedbackField");
    engine.ui().focusedField()->typeText("More stages, please");
    click("FeedbackSend");
    std::ifstream in(dir / "feedback.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "More stages, please");
    EXPECT_FALSE(reachable("FeedbackSend"));
}

TEST_F(RatingTest, LaterWaitsSomeStarts) {
    toMainMenu();
    ASSERT_TRUE(windowUpWith(2));
    click("RateLater");
    EXPECT_FALSE(reachable("RateLater"));
    EXPECT_FALSE(engine.ratingPrompt().wantsToAsk());
    // The current start is the fifth, so this stands for the start at which the waiting time has
    // run out, without running the program that often.
    engine.ratingPrompt().appStarted(5 + LocalRatingPrompt::kRemindAfter);
    EXPECT_TRUE(engine.ratingPrompt().wantsToAsk());
}

TEST(RatingPrompt, FeedbackIsKeptAsOneCleanLine) {
    Engine engine(flowConfig());
    const TempDir dir("vk-feedback");
    LocalRatingPrompt prompt(engine, dir.string());
    // Line break, tab and bell are dropped and not replaced by a space, so "two" and "lines" run
    // together, while ordinary spaces stay.
    EXPECT_TRUE(prompt.saveFeedback("two\nlines\tand a bell\a"));
    // A text of nothing but blanks and line breaks is refused, as is one with no directory to go
    // to. Neither leaves a trace: the file read below ends after its first line.
    EXPECT_FALSE(prompt.saveFeedback(" \n "));
    LocalRatingPrompt nowhere(engine, "");
    EXPECT_FALSE(nowhere.saveFeedback("kept nowhere"));
    std::ifstream in(dir / "feedback.txt");
    std::string line, rest;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "twolinesand a bell");
    EXPECT_FALSE(std::getline(in, rest));
}

TEST(ScreenContent, AMissingOrBrokenComboListIsNamedInTheLogAndTheListStillShows) {
    const TempDir dir("vk-content");
    std::filesystem::create_directories(dir / "screens");
    EngineConfig cfg = flowConfig();
    cfg.contentDir = dir.string();
    Engine engine(cfg);
    // The empty body stands for no file at all, so it must come first, before a pass has written
    // one. The others are a list with a number among its words and a text that breaks off.
    for (const char* body : {"", "{\"lines\": [\"ok\", 3]}", "[1, 2"}) {
        if (*body) std::ofstream(dir / "screens" / "combo_list.json") << body;
        // Cleared each time, so that every pass must produce its own message and cannot pass on
        // the one before.
        engine.log().clearRecent();
        const auto lines = screens::comboLines(engine);
        // The broken list names just two entries, so three or more lines mean that a full fallback
        // list was used.
        EXPECT_GE(lines.size(), 3u) << body;
        EXPECT_TRUE(engine.log().contains("combo_list.json")) << body;
    }
}

TEST(Adverts, EveryRequestIsCountedAndSaidNothingShown) {
    Engine engine(flowConfig());
    auto& ads = dynamic_cast<LoggedAdverts&>(engine.adverts());
    ads.initialise("vornakeltrix", false);
    // A second initialise is harmless: it counts as no request and leaves the id as it was.
    ads.initialise("vornakeltrix", false);
    ads.showFullScreenAdvert();
    ads.showFullScreenAdvert();
    EXPECT_EQ(ads.fullScreenRequests(), 2);
    EXPECT_EQ(ads.gameId(), "vornakeltrix");
    EXPECT_TRUE(engine.log().contains("2 so far"));
}

}  // namespace
}  // namespace vk::test
