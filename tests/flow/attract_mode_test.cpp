// The attract demo: a title left alone for 30 s plays a fight between two
// computer fighters under the demo banner; any input brings the title back
// and leaves nothing behind, not one write in the player's store.
#include <set>

#include "engine/logged_adverts.h"
#include "fighter/fighter_controller.h"
#include "flow/attract_mode.h"
#include "flow_fixture.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace vk::test {
namespace {

// The player's store, which notes every write it takes.
class WatchedStore : public MemoryPreferenceStore {
public:
    void setInt(std::string_view key, int32_t value) override {
        writes.emplace(key);
        MemoryPreferenceStore::setInt(key, value);
    }
    void setFloat(std::string_view key, float value) override {
        writes.emplace(key);
        MemoryPreferenceStore::setFloat(key, value);
    }
    void setString(std::string_view key, std::string_view value) override {
        writes.emplace(key);
        MemoryPreferenceStore::setString(key, value);
    }
    std::set<std::string, std::less<>> writes;
};

class AttractTest : public ::testing::Test, public GameRun {
protected:
    AttractTest() : GameRun({}, false) {
        step();  // the program's start is counted (in the store it came with)
        auto watched = std::make_unique<WatchedStore>();
        store = watched.get();
        store->setFloat("Music", 0.5f);
        store->writes.clear();
        engine.exchangePreferenceStore(std::move(watched));
    }
    GameObject* banner() { return scene().findByName("DemoBanner"); }
    WatchedStore* store = nullptr;
};

TEST_F(AttractTest, AnIdleTitlePlaysAComputerFightUntilAKeyAndLeavesNoTrace) {
    seconds(3.9f);  // the intro plays out
    ASSERT_TRUE(shown(gc->startScreen));
    seconds(20.f);
    EXPECT_FALSE(engine.shared<AttractState>().running) << "not before 30 s";
    seconds(11.f);
    ASSERT_TRUE(engine.shared<AttractState>().running);
    ASSERT_NE(banner(), nullptr);
    EXPECT_TRUE(banner()->activeInHierarchy());
    EXPECT_TRUE(shown(gc->gameCanvas)) << "the fight's display";
    EXPECT_FALSE(shown(gc->startScreen));
    ASSERT_TRUE(gc->player1FighterController && gc->player2FighterController);
    EXPECT_FALSE(gc->player1FighterController->isPlayer);
    EXPECT_FALSE(gc->player2FighterController->isPlayer);
    EXPECT_NE(gc->selectedStage, -1);
    GameObject* pause = scene().findByName("PauseButton");
    EXPECT_TRUE(pause == nullptr || !pause->activeInHierarchy()) << "a demo has nothing to pause";

    // The brains fight: someone gets hurt.
    seconds(12.f);
    const float h1 = gc->player1FighterController ? gc->player1FighterController->health : 0.f;
    const float h2 = gc->player2FighterController ? gc->player2FighterController->health : 0.f;
    EXPECT_TRUE(h1 < 100.f || h2 < 100.f || gc->player1Wins + gc->player2Wins > 0) << "nobody fought";
    EXPECT_NE(&engine.prefs(), static_cast<PreferenceStore*>(store)) << "the demo plays on a store of its own";

    // Any key: the title again, in a scene loaded afresh.
    tapKey("space");
    step(3);
    findController();
    EXPECT_FALSE(engine.shared<AttractState>().running);
    EXPECT_TRUE(shown(gc->startScreen));
    EXPECT_FALSE(gc->introVideoComponent && gc->introVideoComponent->activeInHierarchy());
    EXPECT_FALSE(gc->player1) << "the demo's fighters";
    EXPECT_EQ(gc->selectedPlayer, -1);
    EXPECT_EQ(&engine.prefs(), static_cast<PreferenceStore*>(store)) << "the player's store is back";
    step(10);
    bool said = false;
    for (const std::string& l : engine.log().recent()) said = said || l.find("store writes of the demo dropped") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_TRUE(store->writes.empty()) << "the demo wrote " << *store->writes.begin();
    EXPECT_FLOAT_EQ(store->getFloat("Music", 1.f), 0.5f);
    EXPECT_EQ(dynamic_cast<LoggedAdverts&>(engine.adverts()).fullScreenRequests(), 0);
    // And the title still leads on as usual.
    seconds(0.5f);
    click("StartScreen");
    EXPECT_TRUE(shown(gc->mainMenuScreen));
}

}  // namespace
}  // namespace vk::test
