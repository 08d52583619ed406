// CameraControl's registry client against a real registry server on
// loopback: the player check, the uploads, the own fighter panel and the
// online list.
#include <gtest/gtest.h>

#include "common/saved_keys.h"
#include "online_fixture.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// Two records that differ in every member the tests read. Levels 7 and 26 must give different
// badges, the second record's tags test that registry text is not read as markup, and "extra" is a
// member the client has to skip.
const char* const kTwoRecords = R"({"Items":[
  {"alias":"Rin","player_name":"dev-r","fighter_name":"Kato","power":12,"strength":3,"speed":0.85,
   "level":7,"fighternumber":4,"powercount":2,"win":9,"loss":4,"extra":"ignored"},
  {"alias":"<color=red>Vex</color>","player_name":"dev-v","fighter_name":"Mara <b>","power":80,"strength":20,
   "speed":0.05,"level":26,"fighternumber":11,"powercount":0,"win":40,"loss":1}]})";

// --- Player check --------------------------------------------------------------

class PlayerCheck : public OnlineTest {};

// Follows one registration from the request to the stored result, then asks again to show that the
// stored result holds the second request back.
TEST_F(PlayerCheck, AnAcceptedRegistrationIsStoredAndNeverAskedAgain) {
    TestServer server;
    server.reply(kNewUser, 200, "1");
    build(server.url());
    // The space and the "&" have to survive form encoding. A raw "&" would end the alias field
    // early and the received fields would differ.
    setAlias("Rin & Co");
    cc->checkOnlinePlayerStatus();
    // Read before anything settles: the request is already out when the call returns, and the flag
    // drops only once the reply has been handled.
    EXPECT_TRUE(cc->waitingTime());
    settle(1, server);

    const Received r = server.received()[0];
    EXPECT_EQ(r.path, kNewUser);
    EXPECT_EQ(r.fields, (FormFields{{"name", deviceId()}, {"alias", "Rin & Co"}, {"level", "0"}}));
    EXPECT_TRUE(cc->hasChecked);
    EXPECT_FALSE(cc->waitingTime());
    PreferenceStore& p = engine->prefs();
    EXPECT_EQ(p.getInt("PlayerCreated", 0), 1);
    EXPECT_EQ(p.getString("Alias", ""), "Rin & Co");
    EXPECT_EQ(p.getString("DeviceID", ""), deviceId());
    EXPECT_FALSE(shown(cc->errorConnectionBox));
    EXPECT_FALSE(shown(cc->aliasBox));
    // The identifier is the player's credential: the log names its start only.
    EXPECT_TRUE(logged("name " + deviceId().substr(0, 4) + "..."));
    // Pairs with the check above. Finding the first four characters alone would also pass if the
    // whole identifier were logged.
    EXPECT_FALSE(logged(deviceId()));
    EXPECT_TRUE(logged("Response: 1"));

    // Registered: the next check sends nothing.
    cc->hasChecked = false;
    // With hasChecked cleared, that flag cannot be what stops the request, so the stored
    // registration has to. The call still sets hasChecked again without asking the registry.
    cc->checkOnlinePlayerStatus();
    settleClient();
    EXPECT_EQ(server.count(), 1u);
    EXPECT_TRUE(cc->hasChecked);
}

// No alias is set here, so the check turns into a question to the player. hasChecked stays false
// because nothing has been registered yet.
TEST_F(PlayerCheck, AnEmptyAliasAsksForOneAndSendsNothing) {
    TestServer server;
    build(server.url());
    // Opened beforehand so that the check has something to close; otherwise the assertion that it
    // is hidden would prove nothing.
    cc->errorConnectionBox->setActive(true);
    cc->checkOnlinePlayerStatus();
    settleClient();
    EXPECT_EQ(server.count(), 0u);
    EXPECT_TRUE(shown(cc->aliasBox));
    EXPECT_FALSE(shown(cc->errorConnectionBox));
    EXPECT_FALSE(cc->hasChecked);
    EXPECT_FALSE(cc->waitingTime());
}

// Every way a registration can fail shows the error box and leaves the
// player unregistered. Only a 2xx reply's text is read: an error page is a
// failure even when it contains a "1", and stores nothing.
TEST_F(PlayerCheck, FailedRegistrationsShowTheErrorBox) {
    // Has to differ from 0, which the client really writes when a 2xx reply lacks a "1".
    constexpr int kNothingStored = -1;
    struct Case {
        const char* what;
        int status;  // 0: no server answers
        const char* body;
        int storedPlayerCreated;  // kNothingStored: not written at all
        const char* logFragment;
    };
    // The first case is the only one that writes PlayerCreated. The 500 case carries a body that
    // speaks of 502, so the logged status must come from the reply itself and not from its text.
    // For a refused connection only the start of the message is compared, as the rest is the
    // reason for the failure.
    const Case cases[] = {
        {"reply without a 1", 200, "user exists", 0, "Response: user exists"},
        {"server error page with 1s in it", 500, "<h1>HTTP/1.1 502 Bad Gateway</h1>", kNothingStored,
         "Error while Receiving: HTTP status 500"},
        {"redirect", 302, "moved 1", kNothingStored, "Error while Receiving: HTTP status 302"},
        {"connection refused", 0, "", kNothingStored, "Error while Receiving: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own engine. The first one leaves PlayerCreated at 0 in the
        // preferences, which would break the "not written at all" check of the second, and old log
        // lines could satisfy a later fragment.
        engine = makeOnlineEngine();
        TestServer server;
        server.reply(kNewUser, c.status, c.body);
        // In the refused case the test server still runs but is not the one addressed, so its
        // count of 0 shows that nothing went there.
        build(c.status ? server.url() : refusedUrl());
        setAlias("Rin");
        cc->checkOnlinePlayerStatus();
        settleClient();
        EXPECT_EQ(server.count(), c.status ? 1u : 0u);
        EXPECT_TRUE(shown(cc->errorConnectionBox));
        EXPECT_FALSE(cc->hasChecked);
        EXPECT_FALSE(cc->waitingTime());
        // The fallback of -7 matches no expected value, so a missing key fails the comparison and
        // does not pass as a stored 0.
        if (c.storedPlayerCreated == kNothingStored)
            EXPECT_FALSE(engine->prefs().has("PlayerCreated"));
        else
            EXPECT_EQ(engine->prefs().getInt("PlayerCreated", -7), c.storedPlayerCreated);
        EXPECT_FALSE(engine->prefs().has("Alias"));
        EXPECT_TRUE(logged(c.logFragment));
        // A failure must not leave the repeating check pending, or it would ask the registry again
        // on its own while the error box is open.
        EXPECT_FALSE(cc->isInvoking("checkOnlinePlayerStatus"));
    }
}

TEST_F(PlayerCheck, ARegistryThatNeverAnswersRunsIntoTheTimeLimit) {
    SilentListener silent;
    build(silent.url());
    // The settings come as a copy, so the shorter limit counts only after setSettings. Changing
    // one member of the copy keeps the others as they were. This has to happen before the check
    // sends its request.
    HttpSettings s = engine->http().settings();
    s.totalTimeoutMs = 300;
    engine->http().setSettings(s);
    setAlias("Rin");
    cc->checkOnlinePlayerStatus();
    settleClient();
    EXPECT_TRUE(shown(cc->errorConnectionBox));
    EXPECT_FALSE(cc->waitingTime());
    EXPECT_TRUE(logged("time limit"));
}

TEST_F(PlayerCheck, WithoutARegistryAddressEveryRequestFailsAtOnce) {
    build("");
    setAlias("Rin");
    cc->checkOnlinePlayerStatus();
    // There is no settling step before this line: with no address the failure is reported inside
    // the call itself, not in a later frame.
    EXPECT_TRUE(shown(cc->errorConnectionBox));
    EXPECT_TRUE(logged("Error while Receiving: no registry address set"));
    // The list reports to its own box. A failed registration opens errorConnectionBox, a failed
    // list opens onlineErrorBox.
    cc->listPlayers();
    EXPECT_TRUE(shown(cc->onlineErrorBox));
}

TEST_F(PlayerCheck, StartUpChecksAfterTwoSecondsAndOnlyOnceWhileARequestIsOut) {
    TestServer server;
    server.reply(kNewUser, 200, "1");
    // Holding the reply back keeps the request in flight across the next round of the timer. An
    // immediate answer would end the repetition before that round came.
    server.hold(true);
    build(server.url());
    setAlias("Rin");
    EXPECT_TRUE(cc->isInvoking("checkOnlinePlayerStatus"));
    // The times add up: 1.9 s is just short of the first check at 2 s, 0.2 s more makes 2.1 s, and
    // the 10.5 s further down make 12.6 s, past the second round at 12 s.
    engine->runFor(1.9f);
    EXPECT_FALSE(cc->waitingTime());
    engine->runFor(0.2f);
    EXPECT_TRUE(cc->waitingTime());
    // At 12 s the repeating call comes round again; the request in flight
    // keeps it from sending a second one.
    engine->runFor(10.5f);
    // The round that was skipped does not end the repetition. Only the accepted reply does, as the
    // last check of this test shows.
    EXPECT_TRUE(cc->isInvoking("checkOnlinePlayerStatus"));
    // Must come before settling, because the client cannot finish while its reply is held.
    server.hold(false);
    settle(1, server);
    EXPECT_EQ(server.count(), 1u);
    EXPECT_TRUE(cc->hasChecked);
    EXPECT_FALSE(cc->isInvoking("checkOnlinePlayerStatus"));
}

TEST_F(PlayerCheck, StartUpSchedulesNothingWhenTheCheckIsNotWanted) {
    struct Case {
        const char* what;
        bool hasChecked, playingOffline, aliasBoxShown;
        const char* registry;
    };
    // A run with no registry at all has nothing to register with: no box
    // asking for a name.
    const Case cases[] = {{"already checked", true, false, false, "http://127.0.0.1:9"},
                          {"playing offline", false, true, false, "http://127.0.0.1:9"},
                          {"alias box open", false, false, true, "http://127.0.0.1:9"},
                          {"no registry set", false, false, false, ""}};
    // The first three cases have an address, so only their flag or the open box can be the reason
    // that nothing is scheduled. The last has neither, so the empty address decides alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e(EngineConfig{1, "data", false});
        e.shared<RegistryAddress>().url = c.registry;
        GameObject* o = e.scene().createObject("Main Camera");
        auto* cam = o->addComponent<CameraControl>();
        // The flags and the box have to be in place before the first frame, so this test sets up
        // its own engine and camera instead of using build().
        cam->hasChecked = c.hasChecked;
        cam->playingOffline = c.playingOffline;
        GameObject* aliasBox = e.scene().createObject("AliasBox");
        aliasBox->setActive(c.aliasBoxShown);
        cam->aliasBox = aliasBox;
        // A frame of zero length lets start-up run without moving the clock, so a scheduled check
        // would still be pending and visible here.
        e.frame(0.f);
        EXPECT_FALSE(cam->isInvoking("checkOnlinePlayerStatus"));
    }
}

TEST_F(PlayerCheck, PlayingOfflineClosesBothBoxes) {
    build("");
    cc->aliasBox->setActive(true);
    cc->errorConnectionBox->setActive(true);
    // The method is reached through its name as text, so renaming it without keeping that name
    // fails here.
    EXPECT_TRUE(cc->call("playOffline"));
    EXPECT_FALSE(shown(cc->aliasBox));
    EXPECT_FALSE(shown(cc->errorConnectionBox));
    EXPECT_TRUE(cc->playingOffline);
}

TEST_F(PlayerCheck, WorksOverHttpsWithAPinnedCertificate) {
    TestCert cert;
    TestServer server(&cert);
    server.reply(kNewUser, 200, "1");
    // The test server's own certificate file serves as the trust root. It has to be set before the
    // request is made, or the handshake would have nothing to verify against.
    engine->shared<RegistryAddress>().caFile = cert.certFile();
    build(server.url() + "/");  // a trailing "/" on the address is fine
    setAlias("Rin");
    cc->checkOnlinePlayerStatus();
    settle(1, server);
    // The path must match exactly, so the "/" that ends the address must not be doubled when the
    // two are joined.
    EXPECT_EQ(server.received()[0].path, kNewUser);
    EXPECT_EQ(engine->prefs().getInt("PlayerCreated", 0), 1);
}

// --- Uploads ---------------------------------------------------------------------

class Uploads : public OnlineTest {};

// Uploads twice, first with nothing stored for the fighter and then with stored values. The
// received fields are compared as a whole list, names and order included.
TEST_F(Uploads, OwnFighterCarriesTheStoredValuesInOrder) {
    TestServer server;
    server.reply(kNewFighter, 200, "1");
    build(server.url());
    cc->selectedPlayer = 3;
    cc->selectedFighter = "Kato";
    cc->player1WinCount = 5;
    cc->player1LooseCount = 2;

    // Never fought: strength 0 and one main power at upload, "Unknown" alias.
    cc->addNewOnlineFighter();
    // The argument is the running total of requests, not the number of new ones: 1 here, 2 after
    // the second upload.
    settle(1, server);
    EXPECT_EQ(server.received()[0].fields,
              (FormFields{{"alias", "Unknown"}, {"name", deviceId()}, {"fighter", "Kato"}, {"power", "4"},
                          {"strength", "0"}, {"speed", "1"}, {"level", "1"}, {"powercount", "1"},
                          {"fighternumber", "3"}, {"win", "5"}, {"loss", "2"}}));
    EXPECT_TRUE(logged("name " + deviceId().substr(0, 4) + "..."));
    // "Done" belongs to a reply with a "1". The second upload gets "not stored" and the log must
    // show that text.
    EXPECT_TRUE(logged("Done"));

    PreferenceStore& p = engine->prefs();
    p.setString("Alias", "Rin");
    p.setInt(keys::fighterPowerKey(3), 76);
    p.setInt(keys::fighterStrengthKey(3), 1);
    p.setFloat(keys::fighterSpeedKey(3), 0.85f);
    p.setInt(keys::fighterLevelKey(3), 12);
    // A stored 0 must go out as "0". Were it treated like a missing value, the default of 1 from
    // the first upload would appear in its place.
    p.setInt(keys::fighterMainPowerKey(3), 0);
    server.reply(kNewFighter, 200, "not stored");
    cc->addNewOnlineFighter();
    // The request carries the values of the moment it was asked for.
    p.setInt(keys::fighterPowerKey(3), 80);
    settle(2, server);
    // Power is 76 although 80 was stored before the reply was handled. The speed 0.85f is sent as
    // "0.85", without the further digits a float has when written out in full.
    EXPECT_EQ(server.received()[1].fields,
              (FormFields{{"alias", "Rin"}, {"name", deviceId()}, {"fighter", "Kato"}, {"power", "76"},
                          {"strength", "1"}, {"speed", "0.85"}, {"level", "12"}, {"powercount", "0"},
                          {"fighternumber", "3"}, {"win", "5"}, {"loss", "2"}}));
    EXPECT_TRUE(logged("not stored"));
}

TEST_F(Uploads, OpponentRecordGoesUpInItsOwnOrder) {
    TestServer server;
    // The body alone would count as success, so only the status can turn this upload into a
    // failure.
    server.reply(kNewFighter, 500, "1");
    build(server.url());
    GameObject* row = engine->scene().createObject("Row");
    auto* o = row->addComponent<OnlinePlayerData>();
    o->alias = "Vex";
    o->playerName = "dev-v";
    o->fighterName = "Mara";
    o->power = 8;
    o->strength = 2;
    o->speed = 0.95f;
    o->win = 3;
    o->loss = 7;
    // Sent as "-1": the upload passes the level on and does not raise it to a valid one.
    o->level = -1;
    o->mainPowerCount = 2;
    o->fighterNum = 11;
    // The upload reads opd2, not the row, so the opponent has to be put there first.
    cc->opd2 = *o;
    cc->updateOnlineFighter2();
    settle(1, server);
    EXPECT_EQ(server.received()[0].path, kNewFighter);
    EXPECT_EQ(server.received()[0].fields,
              (FormFields{{"alias", "Vex"}, {"name", "dev-v"}, {"fighter", "Mara"}, {"power", "8"}, {"strength", "2"},
                          {"speed", "0.95"}, {"win", "3"}, {"loss", "7"}, {"level", "-1"}, {"powercount", "2"},
                          {"fighternumber", "11"}}));
    // "dev-v" has 5 characters, of which the log keeps the first four, "dev-", followed by the
    // length.
    EXPECT_TRUE(logged("name dev-... (5 characters)"));
    // An error page is not a stored upload.
    EXPECT_TRUE(logged("Error while Receiving: HTTP status 500"));
    EXPECT_FALSE(logged("Done"));

    cc->opd2.reset();
    // Without an opponent there is nothing to upload. The call must return quietly and the total
    // stays at 1.
    cc->updateOnlineFighter2();
    settleClient();
    EXPECT_EQ(server.count(), 1u);
}

// --- Own fighter panel -----------------------------------------------------------

class OwnPanel : public OnlineTest {};

TEST_F(OwnPanel, RecordsApplyInOrderAndTheCountersContinueFromThem) {
    TestServer server;
    server.reply(kFighterData, 200, kTwoRecords);
    build(server.url());
    cc->selectedFighter = "Kato";
    cc->getLivePlayerData();
    // The name comes from selectedFighter at the moment of the call, so the panel does not wait
    // for the registry to show it.
    EXPECT_EQ(cc->fighterName->text, "Kato");  // before any reply
    settle(1, server);
    EXPECT_EQ(server.received()[0].fields, (FormFields{{"name", deviceId()}, {"fighter", "Kato"}}));
    // The last record wins.
    EXPECT_EQ(cc->fighterLevel->text, "26");
    EXPECT_EQ(cc->fighterBadge->picture, "badge4");
    EXPECT_EQ(cc->fighterWin->text, "40");
    EXPECT_EQ(cc->fighterLoss->text, "1");
    // The last record names "Mara <b>", yet the panel keeps the selected name: records fill level,
    // badge, wins and losses, not the name.
    EXPECT_EQ(cc->fighterName->text, "Kato");
    // The counters take over the registry's totals, 40 and 1. addNewOnlineFighter sends these
    // counters as win and loss, so later uploads build on them.
    EXPECT_EQ(cc->player1WinCount, 40);
    EXPECT_EQ(cc->player1LooseCount, 1);
    EXPECT_TRUE(logged("Data: {\"Items\""));
}

TEST_F(OwnPanel, NoRecordsShowTheDefaultsAndKeepTheCounters) {
    TestServer server;
    server.reply(kFighterData, 200, R"({"Items":[]})");
    build(server.url());
    // A count that differs from the default shown in the panel. The panel falls back to 0 wins,
    // but the counter must stay at 3, or an empty reply would wipe the player's results.
    cc->player1WinCount = 3;
    cc->getLivePlayerData();
    settle(1, server);
    EXPECT_EQ(cc->fighterLevel->text, "1");
    EXPECT_EQ(cc->fighterBadge->picture, "badge0");
    EXPECT_EQ(cc->fighterWin->text, "0");
    EXPECT_EQ(cc->fighterLoss->text, "0");
    EXPECT_EQ(cc->fighterName->text, "");
    EXPECT_EQ(cc->player1WinCount, 3);
}

TEST_F(OwnPanel, AFailedRequestShowsTheErrorBoxAndKeepsThePanel) {
    TestServer server;
    server.reply(kFighterData, 503, "name unavailable");
    build(server.url());
    cc->getLivePlayerData();
    settle(1, server);
    EXPECT_TRUE(shown(cc->onlineErrorBox));
    // "-" and "none" are what the panel held before the request. A failed request must not replace
    // them with the defaults that an empty record list brings.
    EXPECT_EQ(cc->fighterLevel->text, "-");
    EXPECT_EQ(cc->fighterBadge->picture, "none");
}

// --- Online list -----------------------------------------------------------------

// --- What the log keeps of a reply -------------------------------------------------

class RegistryReplies : public OnlineTest {};

// A reply is logged escaped, by its head and its size: a forged line stays
// inside the line that carries it, and a reply of 830 KB (six list
// refreshes used to rotate the log twice) takes one short line.
TEST_F(RegistryReplies, AreLoggedEscapedByTheirHeadAndSize) {
    TestServer server;
    // The "1" makes this an accepted registration, while the escape character and the line break
    // try to colour the log and to start a line of their own.
    server.reply(kNewUser, 200, "1\x1b[31m\nFORGED: Connected to server");
    // Has no record in it, so the client logs it twice: as the data received and again as an
    // error.
    server.reply(kListFighters, 200, std::string(830000, 'x'));
    build(server.url());
    setAlias("Rin");
    cc->checkOnlinePlayerStatus();
    settle(1, server);
    EXPECT_TRUE(cc->hasChecked);
    cc->listPlayers();
    settle(2, server);
    EXPECT_TRUE(logged("Response: 1\\x1b[31m\\nFORGED: Connected to server"));
    EXPECT_TRUE(logged("Data: xxxx"));
    EXPECT_TRUE(logged("Error: xxxx"));
    // Counts the lines that end with the full size, each adding 1. The two expected are the
    // "Data:" and the "Error:" line of the long reply; the registration reply is short and carries
    // no such ending.
    int sized = 0;
    for (const std::string& l : engine->log().recent()) {
        // Checked on every recent line, so a raw escape character cannot slip in through some
        // other message.
        EXPECT_EQ(l.find('\x1b'), std::string::npos) << l;
        EXPECT_LE(l.size(), 300u) << l.substr(0, 80);
        sized += l.ends_with("... (830,000 bytes in all)");
    }
    EXPECT_EQ(sized, 2);
}

class OnlineList : public OnlineTest {};

// Builds the list, checks the first row member by member, then refreshes it with a shorter reply.
// The two fixed children have to stay in front both times.
TEST_F(OnlineList, RebuildFillsRowsAfterTheFixedChildrenAndARefreshReplacesThem) {
    TestServer server;
    server.reply(kListFighters, 200, kTwoRecords);
    build(server.url());
    cc->listPlayers();
    settle(1, server);
    EXPECT_EQ(server.received()[0].fields, (FormFields{{"name", deviceId()}}));
    auto rs = rows();
    // An assertion that stops the test, because the rows are indexed below and a missing one would
    // be read out of bounds.
    ASSERT_EQ(rs.size(), 2u);
    const auto& kids = cc->listOfPlayers->children();
    EXPECT_EQ(kids[0], fixed1);
    EXPECT_EQ(kids[1], fixed2);

    const OnlinePlayerData& a = *rs[0];
    EXPECT_TRUE(a.gameObject()->activeSelf());
    EXPECT_EQ(a.alias, "Rin");
    EXPECT_EQ(a.playerName, "dev-r");
    EXPECT_EQ(a.fighterName, "Kato");
    EXPECT_EQ(a.power, 12);
    EXPECT_EQ(a.strength, 3);
    EXPECT_FLOAT_EQ(a.speed, 0.85f);
    EXPECT_EQ(a.level, 7);
    EXPECT_EQ(a.fighterNum, 4);
    EXPECT_EQ(a.mainPowerCount, 2);
    EXPECT_EQ(a.win, 9);
    EXPECT_EQ(a.loss, 4);
    EXPECT_EQ(a.badge, "");
    EXPECT_EQ(a.playerId, "");
    EXPECT_EQ(a.aliasText->text, "Rin");
    EXPECT_EQ(a.fighterText->text, "Kato");
    EXPECT_EQ(a.levelText->text, "7");
    EXPECT_EQ(a.winText->text, "9");
    EXPECT_EQ(a.lossText->text, "4");
    EXPECT_EQ(a.badgeImage->picture, "badge1");
    // The labels belong to the copy, not to the template.
    EXPECT_TRUE(a.aliasText->gameObject()->isDescendantOf(a.gameObject()));
    // Filling a row through references shared with the template would overwrite this text and
    // spoil later copies.
    EXPECT_EQ(cc->RowElement->getComponent<OnlinePlayerData>()->aliasText->text, "<b>alias</b>");

    // Registry text is shown as written, never as markup.
    const OnlinePlayerData& b = *rs[1];
    // Were the tags taken as markup, they would be missing from the plain text.
    EXPECT_EQ(b.aliasText->plainText(), "<color=red>Vex</color>");
    EXPECT_EQ(b.fighterText->plainText(), "Mara <b>");
    EXPECT_EQ(b.badgeImage->picture, "badge4");

    server.reply(kListFighters, 200, R"({"Items":[{"alias":"Solo","fighter_name":"Ira","level":20}]})");
    cc->reListPlayers();
    settle(2, server);
    engine->runFrames(1);  // removal at the end of the frame
    rs = rows();
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_EQ(rs[0]->alias, "Solo");
    EXPECT_EQ(rs[0]->badgeImage->picture, "badge2");
    // Two fixed children and one row. Five would mean the old rows were kept.
    ASSERT_EQ(cc->listOfPlayers->children().size(), 3u);
    EXPECT_EQ(cc->listOfPlayers->children()[0], fixed1);
    EXPECT_EQ(cc->listOfPlayers->children()[1], fixed2);
    // Members the registry left out are empty or 0.
    EXPECT_EQ(rs[0]->playerName, "");
    EXPECT_EQ(rs[0]->win, 0);
    EXPECT_FLOAT_EQ(rs[0]->speed, 0.f);
}

// Loads a good list once, then refreshes it with one bad reply after another. Each must leave both
// rows standing, so a reply has to be checked in full before any old row is removed.
TEST_F(OnlineList, RepliesThatAreNotRecordDocumentsChangeNothing) {
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* logFragment;
    };
    // Replies without "name" in them are logged as they are, while those containing it get as far
    // as the parser and its specific messages. That is why the malformed records carry a
    // player_name. The level 3000000000 exceeds the 2147483647 a 32-bit int can hold, and the
    // 100,000 nested brackets must end in an ordinary error, not in an exhausted stack.
    const Case cases[] = {
        {"no records", 200, R"({"Items":[]})", "Error: {\"Items\":[]}"},
        {"plain text", 200, "no fighters", "Error: no fighters"},
        {"bare array", 200, R"([{"alias":"A","player_name":"p"}])", "Error: the reply is not a record document"},
        {"Items not an array", 200, R"({"Items":{"player_name":"p"}})", "Error: the reply has no \"Items\" array"},
        {"element not an object", 200, R"({"Items":["player_name"]})", "Error: record 0"},
        {"level as text", 200, R"({"Items":[{"player_name":"p","level":"5"}]})", "\"level\" is not a whole number"},
        {"alias as number", 200, R"({"Items":[{"player_name":"p","alias":5}]})", "\"alias\" is not a text"},
        {"level out of range", 200, R"({"Items":[{"player_name":"p","level":3000000000}]})", "\"level\" is out of range"},
        {"truncated", 200, R"({"Items":[{"player_name":"p")", "Error: the reply is not JSON"},
        {"deeply nested", 200, "{\"name\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "Error: the reply has no \"Items\" array"},
        {"error page", 404, "<h1>404 no such name</h1>", "Error while Receiving: HTTP status 404"},
    };
    TestServer server;
    build(server.url());
    server.reply(kListFighters, 200, kTwoRecords);
    cc->listPlayers();
    settle(1, server);
    ASSERT_EQ(rows().size(), 2u);
    size_t sent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect the same message about the "Items" array, so a line left from the
        // earlier one could hide a missing message in the later one.
        engine->log().clearRecent();
        server.reply(kListFighters, c.status, c.body);
        cc->reListPlayers();
        settle(++sent, server);
        // Removal takes effect at the end of a frame. Without this frame, rows wrongly marked for
        // removal would still be counted.
        engine->runFrames(1);
        auto rs = rows();
        ASSERT_EQ(rs.size(), 2u);
        EXPECT_EQ(rs[0]->alias, "Rin");
        EXPECT_TRUE(logged(c.logFragment));
        // Only a failed request opens the box. A 200 reply with unusable content is just logged.
        EXPECT_EQ(shown(cc->onlineErrorBox), c.status != 200);
        // Closed again so that the next case starts with a hidden box.
        cc->onlineErrorBox->setActive(false);
    }
}

// One bad member rejects the whole record. The level is absent from it and would otherwise show a
// default, but it stays at "-", and the counter stays at 2.
TEST_F(OnlineList, AMalformedOwnRecordLeavesThePanelAsItWas) {
    TestServer server;
    server.reply(kFighterData, 200, R"({"Items":[{"player_name":"p","win":"lots"}]})");
    build(server.url());
    cc->player1WinCount = 2;
    cc->getLivePlayerData();
    settle(1, server);
    EXPECT_EQ(cc->fighterWin->text, "-");
    EXPECT_EQ(cc->fighterLevel->text, "-");
    EXPECT_EQ(cc->player1WinCount, 2);
    EXPECT_TRUE(logged("\"win\" is not a whole number"));
}

}  // namespace
}  // namespace vk::test
