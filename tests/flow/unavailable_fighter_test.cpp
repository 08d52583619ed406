// A fighter whose file is broken keeps its tile, marked unavailable, and is
// never fought: picking it, or reaching it as the ladder's opponent, only
// shows a notice.
#include <filesystem>
#include <fstream>

#include "flow/game_scene.h"
#include "flow_fixture.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace vk::test {
namespace {

// The shipped content with Corvin's file (fighter 2) broken.
struct BrokenCorvin {
    BrokenCorvin() {
        for (const char* part : {"animation", "fighters", "input", "stages", "screens"})
            fs::copy(fs::path(VK_SOURCE_DIR) / "data" / part, root / part, fs::copy_options::recursive);
        std::ofstream(root / "fighters" / "Corvin.json") << "{\"displayName\": ";
    }
    TempDir root{"vk-unavailable"};
};

class UnavailableFighter : public ::testing::Test {
protected:
    BrokenCorvin content;
    GameRun run{{}, true, content.root.string()};
    bool noticeShown() { return run.shown(run.gc->unavailableNotice); }
};

TEST_F(UnavailableFighter, ItsTileSaysSoAndNeitherAPickNorTheLadderLeadsToAFight) {
    GameRun& g = run;
    ASSERT_EQ(g.gc->characters.at(2), "Corvin");
    g.toMainMenu();
    g.click("PlayButton");
    g.click("ArcadeButton");
    g.click("Difficulty0Button");
    ASSERT_TRUE(g.shown(g.gc->characterSelectionScreen));
    GameObject* tile = g.scene().findByName("Fighter2Button");
    ASSERT_NE(tile, nullptr);
    GameObject* mark = tile->findDescendant("Unavailable");
    ASSERT_TRUE(mark && mark->activeInHierarchy());
    EXPECT_EQ(tile->findDescendant("UnavailableText")->getComponent<Text>()->text, "unavailable");
    EXPECT_EQ(g.scene().findByName("Fighter0Button")->findDescendant("Unavailable"), nullptr);

    // A pick: the notice, and nothing chosen.
    g.click("Fighter2Button");
    EXPECT_EQ(g.gc->selectedPlayer, -1);
    EXPECT_TRUE(noticeShown());
    EXPECT_NE(g.gc->unavailableNoticeText->text.find("Corvin is unavailable"), std::string::npos);
    g.seconds(3.5f);
    EXPECT_FALSE(noticeShown()) << "the notice goes by itself";

    // The easy ladder's second opponent is Corvin: the fight button stops
    // there with the notice instead of an empty ring.
    g.gc->currentSubLevel = 1;
    g.click("Fighter0Button");
    ASSERT_EQ(g.gc->currentStage, 2);
    g.click("FightButton");
    EXPECT_TRUE(noticeShown());
    EXPECT_FALSE(g.shown(g.gc->versusScreen));
    EXPECT_TRUE(g.shown(g.gc->characterSelectionScreen));
    g.seconds(6.f);
    EXPECT_FALSE(g.gc->player1) << "a round was set up";

    // A playable pair goes on as usual.
    g.gc->currentSubLevel = 0;
    g.click("Fighter0Button");
    g.click("FightButton");
    EXPECT_TRUE(g.shown(g.gc->versusScreen));
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

int linesWith(Engine& e, const std::string& words) {
    int n = 0;
    for (const std::string& l : e.log().recent()) n += l.find(words) != std::string::npos;
    return n;
}

// With the shipped pictures every fighter is drawn untinted; a content
// folder without them keeps the coloured tiles and names each missing
// picture once in the log, however often the scene is loaded.
TEST(FighterPictures, MissingPicturesKeepTheColouredTileAndAreSaidOnce) {
    GameRun shipped;
    ASSERT_FALSE(shipped.gc->charactersTint.empty());
    for (const Color& c : shipped.gc->charactersTint) EXPECT_EQ(c, (Color{1.f, 1.f, 1.f, 1.f}));

    BrokenCorvin content;  // no pictures folder at all
    GameRun bare{{}, true, content.root.string()};
    const GameSceneConfig config = loadGameSceneConfig(bare.engine);
    ASSERT_EQ(bare.gc->charactersTint.size(), config.tints.size());
    EXPECT_EQ(bare.gc->charactersTint[0], config.tints[0]) << "the fighter's own colour";
    EXPECT_NE(bare.gc->charactersTint[0], (Color{1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(linesWith(bare.engine, "picture promo_Arden"), 1);
    EXPECT_EQ(linesWith(bare.engine, "picture icon_Arden"), 1);
    bare.loadGame();
    EXPECT_EQ(linesWith(bare.engine, "picture promo_Arden"), 1) << "said again after a reload";
}

}  // namespace
}  // namespace vk::test
