// Online play in the real game scene, against a real registry on loopback
// (the service the game embeds, in a temporary folder, on a port of its
// own): the whole way from the title to the online result and back, the
// list and its refresh, the pick waiting for the own record, and a game
// whose registry cannot be reached.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "camera/camera_control.h"
#include "fighter/fighter_controller.h"
#include "flow/flow_fixture.h"
#include "online/json_helper.h"
#include "online/online_player_data.h"
#include "online/registry_address.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "registry/embedded_registry.h"
#include "support/temp_dir.h"
#include "online_fixture.h"
#include "test_server.h"

namespace vk::test {
namespace {

// A registry of our own for one test, with a clock the test can move on:
// a result report counts only a match's length after the offer, and the
// test's fights take a fraction of that in real time.
class LocalRegistry {
public:
    LocalRegistry() {
        registry::EmbeddedRegistry::Options o;
        o.houseFightersFile = std::string(VK_SOURCE_DIR) + "/data/registry/house_fighters.json";
        o.log = [this](const std::string& line) {
            if (line.find("refused") != std::string::npos || line.find("sooner") != std::string::npos) refusals_++;
        };
        o.clock = [this] {
            using namespace std::chrono;
            return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + skewMs_.load();
        };
        std::string error;
        r_ = registry::EmbeddedRegistry::start((dir_ / "registry").string(), o, error);
        EXPECT_TRUE(r_) << error;
    }
    ~LocalRegistry() { r_.reset(); }
    RegistryAddress address() const { return r_ ? RegistryAddress{r_->url(), r_->certFile()} : RegistryAddress{}; }
    // As if this much time had passed at the registry.
    void later(std::chrono::seconds s) { skewMs_ += std::chrono::milliseconds(s).count(); }
    int refusals() const { return refusals_.load(); }

private:
    // The registry makes its own folder, inside this one.
    TempDir dir_{"vk-online-game"};
    std::unique_ptr<registry::EmbeddedRegistry> r_;
    std::atomic<long long> skewMs_{0};
    std::atomic<int> refusals_{0};
};

// Frames (each a step of the game's clock) until `done`, giving the web
// worker real time between them.
bool waitFor(GameRun& run, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        run.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A box's window is up over the menus (its object may wait behind a fight).
bool boxUp(const ObjRef& box) {
    GameObject* b = box.get();
    return b && b->activeInHierarchy() && !b->children().empty() && b->children().front()->activeInHierarchy();
}

class OnlineGame : public ::testing::Test, public GameRun {
protected:
    CameraControl* cc() { return gc->cameraControl.get(); }

    bool waitFor(const std::function<bool()>& done) { return test::waitFor(*this, done); }
    bool settle() {
        const bool ok = waitFor([&] { return engine.http().inFlight() == 0; });
        step(2);  // the tasks resume in the frame of delivery at the latest
        return ok;
    }
    std::vector<OnlinePlayerData*> rows() {
        std::vector<OnlinePlayerData*> out;
        const auto& kids = cc()->listOfPlayers->children();
        for (size_t i = 2; i < kids.size(); ++i)
            if (!kids[i]->destroyed())
                if (auto* o = kids[i]->getComponent<OnlinePlayerData>()) out.push_back(o);
        return out;
    }
    OnlinePlayerData* rowOf(int fighter) {
        for (OnlinePlayerData* r : rows())
            if (r->fighterNum == fighter) return r;
        return nullptr;
    }
    // Turns the list's pages until the row is on the one shown, then presses it.
    void pick(OnlinePlayerData* row) {
        ASSERT_NE(row, nullptr);
        const std::string name = row->gameObject()->name();
        for (int page = 0; page < 8 && !reachable(name); ++page) click("ListLater");
        click(name);
    }
    std::string label(const Ref<Text>& t) { return t ? t->text : std::string("(no label)"); }
    // title -> main menu -> play -> online -> fighter p1 -> the online screen
    void toOnlineScreen(int p1) {
        click("PlayButton");
        click("OnlineButton");
        click("Fighter" + std::to_string(p1) + "Button");
        click("FightButton");
        ASSERT_TRUE(shown(gc->onlineScreenSelection));
    }
    // A registry request of the test's own, as the device of this game.
    HttpResult ask(std::string_view path, const FormFields& fields) {
        const RegistryAddress& at = engine.shared<RegistryAddress>();
        Async<HttpResult> r = engine.http().postForm({registry::requestUrl(at.url, path), at.caFile}, fields);
        EXPECT_TRUE(waitFor([&] { return r.done(); }));
        return r.done() ? r.value() : HttpResult{};
    }
    std::vector<FighterData> records(const HttpResult& r) {
        std::string error;
        auto list = JsonHelper::getJsonArray<FighterData>(r.body, error);
        EXPECT_TRUE(list) << error << ": " << r.body;
        return list ? *list : std::vector<FighterData>{};
    }
};

// The whole way: the start-up check asks for a name (typed on the box's own
// keys), the online screen lists the house fighters, a pick leads to the
// versus screen and a fight against the computer-driven copy, which the
// player wins through the real hit path; the result screen shows both
// halves before and after, the stored values move by one win, and both
// uploads reach the registry.
TEST_F(OnlineGame, AWholeOnlineMatchFromTheTitleToTheRegistry) {
    LocalRegistry registry;
    engine.shared<RegistryAddress>() = registry.address();

    toMainMenu();
    ASSERT_TRUE(waitFor([&] { return boxUp(cc()->aliasBox); })) << "no alias box 2 s after the start";
    EXPECT_EQ(engine.ui().focusedField(), cc()->alias.get()) << "the box takes the keyboard as it opens";
    for (const char* key : {"AliasKeyR", "AliasKeyI", "AliasKeyN", "AliasKeyX", "AliasKeyDel"}) click(key);
    EXPECT_EQ(cc()->alias->text, "RIN");
    click("AliasOk");
    ASSERT_TRUE(settle());
    EXPECT_EQ(engine.prefs().getInt("PlayerCreated", 0), 1);
    EXPECT_EQ(engine.prefs().getString("Alias", ""), "RIN");
    EXPECT_FALSE(shown(cc()->aliasBox));
    EXPECT_FALSE(shown(cc()->errorConnectionBox));

    toOnlineScreen(0);
    EXPECT_FALSE(shown(cc()->aliasBox)) << "a registered player is not asked again";
    EXPECT_EQ(cc()->selectedFighter, gc->characters[0]);
    ASSERT_TRUE(settle());
    // Fourteen house fighters, each row showing its own record.
    ASSERT_EQ(rows().size(), gc->characters.size());
    for (OnlinePlayerData* r : rows()) {
        EXPECT_EQ(r->aliasText->text, r->alias);
        EXPECT_FALSE(r->alias.empty());
        EXPECT_EQ(r->levelText->text, std::to_string(r->level));
        EXPECT_TRUE(r->gameObject()->getComponent<Button>()->interactable || !r->gameObject()->activeSelf());
    }
    EXPECT_EQ(label(cc()->fighterLevel), "1") << "a fighter new to the registry shows the defaults";
    EXPECT_EQ(label(cc()->fighterName), gc->characters[0]);

    // Bryn Halloway's house record: level 2, power 8, strength 2, speed 0.95, 2 wins, 1 loss.
    OnlinePlayerData* opponent = rowOf(1);
    ASSERT_NE(opponent, nullptr);
    const std::string theirAlias = opponent->alias;
    ASSERT_EQ(opponent->level, 2);
    pick(opponent);
    ASSERT_TRUE(shown(gc->versusScreen));
    EXPECT_EQ(gc->opponentRow.get(), opponent);
    ASSERT_TRUE(gc->opdCurrentPlayer);
    EXPECT_EQ(gc->opdCurrentPlayer->alias, theirAlias);
    EXPECT_EQ(gc->opdCurrentPlayer->fighterNum, opponent->fighterNum);
    EXPECT_EQ(gc->currentStage, 1);
    EXPECT_EQ(gc->selectedStage, 1);
    EXPECT_EQ(label(gc->player1VersusFighterName), "RIN (" + gc->characters[0] + ")");
    EXPECT_EQ(label(gc->player2VersusFighterName), theirAlias + " (" + gc->characters[1] + ")");
    ASSERT_TRUE(settle());  // the own fighter's upload before the fight
    EXPECT_EQ(registry.refusals(), 0);

    // A match's length later at the registry, so the result report counts.
    registry.later(std::chrono::seconds(60));
    seconds(5.1f);
    ASSERT_TRUE(gc->gameObject()->activeInHierarchy());
    FighterController* f2 = gc->player2FighterController.get();
    ASSERT_NE(f2, nullptr);
    EXPECT_FALSE(f2->isPlayer);
    EXPECT_FLOAT_EQ(f2->periodBrainSlowness, 0.95f) << "the record's speed drives the brain";
    EXPECT_EQ(gc->totalRounds, 2);
    EXPECT_EQ(label(gc->inGamePlayer1Name), "RIN (" + gc->characters[0] + ")");
    EXPECT_EQ(label(gc->inGamePlayer2Name), "(" + gc->characters[1] + ") " + theirAlias);

    winFight();
    ASSERT_TRUE(shown(gc->youOnlineScreen));
    EXPECT_EQ(label(gc->whoWonOnline), "You Win!");
    // Before the refreshes, each half shows the values the match started with.
    EXPECT_EQ(label(gc->upgradedPowerValuePlayer1), "4");
    EXPECT_EQ(label(gc->upgradedLevelPlayer1), "1");
    EXPECT_EQ(label(gc->upgradedPowerValuePlayer2), "8");
    EXPECT_EQ(label(gc->upgradedSpeedValuePlayer2), "0.95");
    EXPECT_EQ(label(gc->upgradedCharacterNamePlayer1), "RIN/" + gc->characters[0]);

    // One win: the own values up a step, the opponent's record down one.
    EXPECT_EQ(engine.prefs().getInt("Fighter0Power", 0), 8);
    EXPECT_EQ(engine.prefs().getInt("Fighter0Strength", 0), 2);
    EXPECT_NEAR(engine.prefs().getFloat("Fighter0Speed", 0.f), 0.95f, 1e-5f);
    EXPECT_EQ(engine.prefs().getInt("Fighter0Level", 0), 2);
    EXPECT_EQ(cc()->player1WinCount, 1);
    EXPECT_EQ(opponent->power, 4);
    EXPECT_EQ(opponent->level, 1);
    EXPECT_EQ(opponent->loss, 2);

    // The refreshes: the player's half after 2 s, the opponent's after 4 s.
    ASSERT_TRUE(settle());
    seconds(2.2f);
    EXPECT_EQ(label(gc->upgradedPowerValuePlayer1), "8");
    EXPECT_EQ(label(gc->upgradedSpeedValuePlayer1), "0.95");
    EXPECT_EQ(label(gc->upgradedLevelPlayer1), "2");
    EXPECT_EQ(label(gc->upgradedPowerValuePlayer2), "8") << "the opponent's half waits for its own refresh";
    seconds(2.f);
    EXPECT_EQ(label(gc->upgradedPowerValuePlayer2), "4");
    EXPECT_EQ(label(gc->upgradedSpeedValuePlayer2), "1");
    EXPECT_EQ(label(gc->upgradedLevelPlayer2), "1");
    EXPECT_EQ(gc->oldBadgeValuePlayer2, 0);
    // Both badges show the level 1 and 2 badge as its picture is drawn: nothing tints it.
    for (const Ref<Image>* badge : {&gc->upgradedBadgePlayer1, &gc->upgradedBadgePlayer2}) {
        ASSERT_NE(badge->get(), nullptr);
        EXPECT_EQ(badge->get()->picture, gc->badgePictures[0]);
        EXPECT_TRUE(badge->get()->color == (Color{1.f, 1.f, 1.f, 1.f}));
    }

    // Both uploads were taken: the own record and the listed opponent read back so.
    EXPECT_EQ(registry.refusals(), 0);
    EXPECT_FALSE(engine.log().contains("Error while Receiving"));
    const std::string id = engine.device().deviceId();
    std::vector<FighterData> own = records(ask(registry::FighterData, {{"name", id}, {"fighter", gc->characters[0]}}));
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].alias, "RIN");
    EXPECT_EQ(own[0].win, 1);
    EXPECT_EQ(own[0].loss, 0);
    EXPECT_EQ(own[0].power, 8);
    EXPECT_EQ(own[0].strength, 2);
    EXPECT_EQ(own[0].level, 2);
    bool seen = false;
    for (const FighterData& d : records(ask(registry::ListFighters, {{"name", id}})))
        if (d.fighternumber == 1 && d.alias == theirAlias) {
            seen = true;
            EXPECT_EQ(d.loss, 2);
            EXPECT_EQ(d.win, 2);
            EXPECT_EQ(d.level, 1);
            EXPECT_EQ(d.power, 4);
        }
    EXPECT_TRUE(seen) << "the opponent is no longer listed";
}

// With a pad alone: while the box is up the pad moves between the box's own
// controls by where they sit (the keys as a keyboard), a key types, Not now
// closes the box, and the menus' walk has the pad again. Esc closes the box
// the Online choice offers and leaves the screen under it as it was.
TEST_F(OnlineGame, APadTypesOnTheAliasBoxAndGetsOutOfIt) {
    LocalRegistry registry;
    engine.shared<RegistryAddress>() = registry.address();
    toMainMenu();
    ASSERT_TRUE(waitFor([&] { return boxUp(cc()->aliasBox); }));
    step(2);
    auto selected = [&] {
        GameObject* o = engine.ui().currentSelected();
        return o ? o->name() : std::string("(nothing)");
    };
    EXPECT_EQ(selected(), "AliasOk") << "the box's first control is selected as it opens";
    // Down to the digits, down to the letters (straight under OK: R), then
    // right along the row; each press types.
    struct Move {
        const char* button;
        const char* lands;
    };
    const Move moves[] = {{"dpdown", "AliasKey4"}, {"dpdown", "AliasKeyR"}, {"a", "AliasKeyR"},
                          {"dpright", "AliasKeyT"}, {"dpright", "AliasKeyY"}, {"dpright", "AliasKeyU"},
                          {"dpright", "AliasKeyI"}, {"a", "AliasKeyI"},      {"dpdown", "AliasKeyJ"},
                          {"dpdown", "AliasKeyM"},  {"dpright", "AliasKeyDel"}, {"a", "AliasKeyDel"},
                          {"dpleft", "AliasKeyM"},  {"dpup", "AliasKeyJ"},      {"dpup", "AliasKeyU"},
                          {"dpup", "AliasKey7"},    {"dpup", "AliasNotNow"},    {"dpup", "AliasNotNow"}};
    for (const Move& m : moves) {
        tapPad(m.button);
        EXPECT_EQ(selected(), m.lands) << "after " << m.button;
    }
    EXPECT_EQ(cc()->alias->text, "R");
    EXPECT_FALSE(shown(gc->gameSelectionScreen)) << "a press reached the menu behind the box";
    tapPad("a");
    EXPECT_FALSE(boxUp(cc()->aliasBox));
    step(40);  // the walk finds the menu's controls again
    tapPad("dpdown");
    step(20);
    GameObject* now = engine.ui().currentSelected();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->isDescendantOf(gc->mainMenuScreen.get())) << now->name() << ": the main menu lost the pad";

    click("PlayButton");
    click("OnlineButton");
    ASSERT_TRUE(boxUp(cc()->aliasBox));
    tapKey("escape");
    EXPECT_FALSE(boxUp(cc()->aliasBox));
    EXPECT_TRUE(shown(gc->characterSelectionScreen)) << "Esc on the box went back a screen as well";
    EXPECT_EQ(engine.prefs().getInt("PlayerCreated", 0), 0);
}

// Leaving the result screen before its refreshes: the way back clears the
// opponent and the counters and lands on the online fighter choice; the
// refreshes still due do not come (there is no record left to show), and
// the next visit counts on from the registry's totals.
TEST_F(OnlineGame, GoingBackBeforeTheRefreshesClearsTheMatch) {
    LocalRegistry registry;
    engine.shared<RegistryAddress>() = registry.address();
    engine.prefs().setInt("PlayerCreated", 1);  // no name to ask for
    toMainMenu();
    toOnlineScreen(2);
    ASSERT_TRUE(settle());
    pick(rowOf(0));
    ASSERT_TRUE(settle());
    registry.later(std::chrono::seconds(60));
    seconds(5.1f);
    loseFight();
    ASSERT_TRUE(shown(gc->youOnlineScreen));
    EXPECT_EQ(cc()->player1LooseCount, 1);
    EXPECT_EQ(label(gc->upgradedLevelPlayer2), "1");
    ASSERT_TRUE(settle());

    click("OnlineResultBack");
    EXPECT_FALSE(gc->opdCurrentPlayer);
    EXPECT_EQ(cc()->player1WinCount, 0);
    EXPECT_EQ(cc()->player1LooseCount, 0);
    EXPECT_EQ(gc->player1Wins + gc->player2Wins, 0);
    EXPECT_FALSE(gc->player1FighterController);
    EXPECT_FALSE(gc->gameObject()->activeSelf());
    EXPECT_EQ(gc->gamePlayStyle, 3);
    EXPECT_TRUE(shown(gc->characterSelectionScreen));
    EXPECT_FALSE(shown(gc->youOnlineScreen));
    seconds(5.f);
    EXPECT_EQ(label(gc->upgradedLevelPlayer2), "1") << "a refresh came after the player had left";
    EXPECT_EQ(label(gc->upgradedPowerValuePlayer1), "4");

    click("Fighter2Button");
    click("FightButton");
    ASSERT_TRUE(settle());
    EXPECT_EQ(label(cc()->fighterLoss), "1");
    EXPECT_EQ(cc()->player1LooseCount, 1) << "the counters continue from the registry's totals";
    EXPECT_EQ(registry.refusals(), 0);
}

// A refresh while rows show replaces the rows and keeps the list's two
// fixed children.
TEST_F(OnlineGame, ARefreshReplacesTheRowsAndKeepsTheFixedChildren) {
    LocalRegistry registry;
    engine.shared<RegistryAddress>() = registry.address();
    engine.prefs().setInt("PlayerCreated", 1);
    toMainMenu();
    toOnlineScreen(0);
    ASSERT_TRUE(settle());
    const auto& kids = cc()->listOfPlayers->children();
    ASSERT_GE(kids.size(), 3u);
    GameObject* heads = kids[0];
    GameObject* status = kids[1];
    const std::vector<OnlinePlayerData*> before = rows();
    ASSERT_EQ(before.size(), gc->characters.size());
    // One page at a time.
    int onPage = 0;
    for (OnlinePlayerData* r : before) onPage += r->gameObject()->activeSelf();
    EXPECT_EQ(onPage, 8);

    click("OnlineRefresh");
    ASSERT_TRUE(settle());
    const std::vector<OnlinePlayerData*> after = rows();
    ASSERT_EQ(after.size(), before.size());
    for (OnlinePlayerData* r : after)
        for (OnlinePlayerData* old : before) EXPECT_NE(r, old) << "an old row stayed";
    ASSERT_GE(cc()->listOfPlayers->children().size(), 2u);
    EXPECT_EQ(cc()->listOfPlayers->children()[0], heads);
    EXPECT_EQ(cc()->listOfPlayers->children()[1], status);
    EXPECT_EQ(cc()->listOfPlayers->children().size(), after.size() + 2);
    EXPECT_EQ(status->getComponent<Text>()->text, "1-8 of 14") << "which rows show, of how many";
}

// The pick waits for the own record: rows shown from an earlier reply take
// no press while the record is out ("loading..." says why), and do once it
// is in; the pick's upload then carries the record's counters.
TEST_F(OnlineGame, RowsTakeNoPressUntilTheOwnRecordIsIn) {
    TestServer server;
    server.reply(kListFighters, 200,
                 R"({"Items":[{"alias":"Zed","player_name":"offer-1","fighter_name":"Bryn Halloway","power":8,)"
                 R"("strength":2,"speed":0.5,"level":7,"fighternumber":1,"powercount":1,"win":3,"loss":4}]})");
    server.reply(kFighterData, 200,
                 R"({"Items":[{"alias":"Me","player_name":"","fighter_name":"Arden Vale","power":4,)"
                 R"("strength":1,"speed":1,"level":3,"fighternumber":0,"powercount":0,"win":5,"loss":6}]})");
    server.reply(kNewFighter, 200, "1");
    engine.shared<RegistryAddress>().url = server.url();
    engine.prefs().setInt("PlayerCreated", 1);
    toMainMenu();
    toOnlineScreen(0);
    ASSERT_TRUE(settle());
    ASSERT_EQ(rows().size(), 1u);
    Button* row = rows()[0]->gameObject()->getComponent<Button>();
    EXPECT_TRUE(row->interactable);
    EXPECT_EQ(cc()->player1WinCount, 5);
    EXPECT_EQ(label(cc()->fighterLevel), "3");

    // Back and in again, the registry slow to answer: the old row shows, and
    // a press on it does nothing until the own record is in.
    server.hold(true);
    click("OnlineBack");
    click("FightButton");
    EXPECT_EQ(cc()->player1WinCount, 0);
    ASSERT_TRUE(cc()->ownRecordLoading());
    step(2);
    EXPECT_FALSE(row->interactable);
    EXPECT_EQ(cc()->listOfPlayers->children()[1]->getComponent<Text>()->text, "loading...");
    EXPECT_EQ(label(cc()->fighterLevel), "3") << "the panel keeps what it showed";
    GameObject* ownStatus = engine.scene().findByName("OwnFighterStatus");
    ASSERT_NE(ownStatus, nullptr);
    EXPECT_EQ(ownStatus->getComponent<Text>()->text, "loading...");
    click(rows()[0]->gameObject()->name());
    EXPECT_FALSE(shown(gc->versusScreen));
    EXPECT_FALSE(gc->opdCurrentPlayer);
    server.hold(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(cc()->player1WinCount, 5);
    EXPECT_EQ(ownStatus->getComponent<Text>()->text, "");
    row = rows()[0]->gameObject()->getComponent<Button>();
    EXPECT_TRUE(row->interactable);
    const size_t sent = server.count();
    click(rows()[0]->gameObject()->name());
    EXPECT_TRUE(shown(gc->versusScreen));
    ASSERT_TRUE(settle());
    ASSERT_EQ(server.count(), sent + 1);
    const Received up = server.received().back();
    EXPECT_EQ(up.path, kNewFighter);
    // The upload carries the registry's counters and the values the fight
    // will use (the defaults a first fight stores), not the upload's own.
    FormFields want = {{"alias", "Unknown"}, {"name", engine.device().deviceId()}, {"fighter", gc->characters[0]},
                       {"power", "4"},      {"strength", "1"},                    {"speed", "1"},
                       {"level", "1"},      {"powercount", "0"},                  {"fighternumber", "0"},
                       {"win", "5"},        {"loss", "6"}};
    EXPECT_EQ(up.fields, want) << up.body;
}

// A game with no registry at all: no name box, and the online screen's
// requests fail as they are sent; the screen says so rather than showing an
// empty list.
TEST_F(OnlineGame, WithNoRegistrySetTheOnlineScreenSaysSoAtOnce) {
    toMainMenu();
    seconds(3.f);
    EXPECT_FALSE(shown(cc()->aliasBox)) << "a name asked for with nothing to register it with";
    toOnlineScreen(0);
    EXPECT_FALSE(shown(cc()->aliasBox));
    EXPECT_TRUE(shown(cc()->onlineErrorBox));
    EXPECT_TRUE(engine.log().contains("Error while Receiving: no registry address set"));
    EXPECT_TRUE(rows().empty());
}

// A registry that cannot be reached, or one that answers with an error:
// the registration shows its error box over the menus, the online screen
// its own, and the rest of the game plays as ever.
TEST_F(OnlineGame, WithoutAWorkingRegistryTheBoxesSaySoAndArcadeStillPlays) {
    struct Case {
        const char* what;
        int status;  // 0: no server of ours
        bool silent;  // a listener that never answers
    };
    const Case cases[] = {{"nobody listens", 0, false}, {"never answers", 0, true}, {"500 with a 1 in it", 500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRun run;
        std::unique_ptr<TestServer> server;
        std::unique_ptr<SilentListener> silent;
        std::string url = refusedUrl();
        if (c.status) {
            server = std::make_unique<TestServer>();
            server->reply(kNewUser, c.status, "1");
            url = server->url();
        } else if (c.silent) {
            silent = std::make_unique<SilentListener>();
            url = silent->url();
            HttpSettings s = run.engine.http().settings();
            s.connectTimeoutMs = s.totalTimeoutMs = 400;
            run.engine.http().setSettings(s);
        }
        run.engine.shared<RegistryAddress>().url = url;
        GameController* g = run.gc;
        CameraControl* cam = g->cameraControl.get();
        auto up = boxUp;
        auto wait = [&](const std::function<bool()>& done) { return test::waitFor(run, done); };
        run.toMainMenu();
        ASSERT_TRUE(wait([&] { return up(cam->aliasBox); }));
        cam->alias->typeText("Rin");
        run.click("AliasOk");
        ASSERT_TRUE(wait([&] { return up(cam->errorConnectionBox); })) << "no error box within the time limit";
        EXPECT_EQ(run.engine.prefs().getInt("PlayerCreated", 0), 0);
        EXPECT_FALSE(cam->hasChecked);
        run.click("ErrorConnectionOffline");
        EXPECT_FALSE(up(cam->errorConnectionBox));
        EXPECT_TRUE(cam->playingOffline);

        // Online: without a registered name the alias box offers one again
        // (online play goes on without); the screen says the registry did
        // not answer.
        run.click("PlayButton");
        run.click("OnlineButton");
        EXPECT_TRUE(up(cam->aliasBox));
        run.click("AliasNotNow");
        EXPECT_FALSE(up(cam->aliasBox));
        run.click("Fighter0Button");
        run.click("FightButton");
        ASSERT_TRUE(wait([&] { return run.shown(cam->onlineErrorBox); }));
        EXPECT_TRUE(run.shown(g->onlineScreenSelection));
        run.click("OnlineErrorBack");
        EXPECT_TRUE(run.shown(g->characterSelectionScreen));
        EXPECT_FALSE(run.shown(cam->onlineErrorBox));

        // The rest of the game is untouched: an arcade fight plays and is won.
        run.click("SelectionBack");
        run.click("ArcadeButton");
        run.click("Difficulty0Button");
        run.click("Fighter0Button");
        run.click("FightButton");
        run.seconds(5.1f);
        ASSERT_TRUE(g->player1FighterController);
        EXPECT_FALSE(g->opdCurrentPlayer);
        run.winFight();
        EXPECT_TRUE(run.shown(g->youWonScreen));
        EXPECT_FALSE(run.shown(g->youOnlineScreen));
    }
}

}  // namespace
}  // namespace vk::test
