// The viewer, without a window: its speeds, pause, single frames and
// seeking (backwards by playing again from the start, which must land on
// the very same state), and its bar of buttons, clicked by name.
#include <gtest/gtest.h>

#include "flow/training/training_overlays.h"
#include "flow/ui_clicks.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "replay/replay_file.h"
#include "replay/replay_player.h"
#include "replay/replay_viewer.h"
#include "replay_fixture.h"

namespace vk::test {
namespace {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(loadReplay(std::string(VK_SOURCE_DIR) + "/tests/replays/corpus/arcade_insane.vkr", file, why)) << why;
        engine = ReplayPlayer::makeEngine(contentDir(), file.header);
        viewer = std::make_unique<ReplayViewer>(*engine, file, nullptr);
        ASSERT_TRUE(viewer->open(why)) << why;
    }
    void real(int frames) {
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(viewer->realFrame(1.f / 60.f));
    }
    size_t at() { return viewer->player().frame(); }

    ReplayFile file;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ReplayViewer> viewer;
};

TEST_F(ViewerTest, SpeedsPauseAndSingleFrames) {
    real(60);
    EXPECT_EQ(at(), 60u) << "1x: a recorded frame per real frame";
    viewer->setSpeed(4.f);
    real(30);
    EXPECT_EQ(at(), 180u);
    viewer->setSpeed(0.25f);
    real(40);
    EXPECT_EQ(at(), 190u);
    viewer->togglePause();
    real(50);
    EXPECT_EQ(at(), 190u) << "paused";
    viewer->stepFrame();
    viewer->stepFrame();
    EXPECT_EQ(at(), 192u);
}

TEST_F(ViewerTest, SeekingBackLandsOnTheSameStateAndPlaysOnToTheRecordedEnd) {
    viewer->setSpeed(4.f);
    real(100);
    ASSERT_EQ(at(), 400u);
    viewer->seekTo(90);
    EXPECT_EQ(at(), 90u);
    viewer->seekSeconds(5.0);
    EXPECT_EQ(at(), 390u);
    viewer->player().runTo(viewer->player().frames());
    EXPECT_FALSE(viewer->player().desync()) << viewer->player().desync()->message();
    EXPECT_EQ(viewer->player().outcome().describe(), file.header.getText("outcome"));
    real(2);
    EXPECT_TRUE(viewer->paused()) << "it stops at the end";
    viewer->togglePause();
    EXPECT_EQ(at(), 0u) << "and plays again from the start";
}

TEST_F(ViewerTest, TheBarsButtonsDriveItAndTheGamesStayOutOfReach) {
    EXPECT_EQ(reachableByName(*engine, "PauseButton"), nullptr);
    std::string why;
    ASSERT_TRUE(clickByName(*engine, "ReplayViewerFast", &why)) << why;
    real(10);
    EXPECT_EQ(viewer->speed(), 4.f);
    ASSERT_TRUE(clickByName(*engine, "ReplayViewerPlay", &why)) << why;
    real(1);
    EXPECT_TRUE(viewer->paused());
    ASSERT_TRUE(clickByName(*engine, "ReplayViewerBack", &why)) << "the bar is there after a seek: " << why;
    real(1);
    ASSERT_TRUE(clickByName(*engine, "ReplayViewerLeave", &why)) << why;
    EXPECT_FALSE(viewer->realFrame(1.f / 60.f));
}

}  // namespace
}  // namespace vk::test

namespace vk::test {
namespace {

TrainingOverlays* overlaysIn(Engine& e) {
    for (GameObject* root : e.scene().roots())
        if (auto* o = root->getComponentInChildren<TrainingOverlays>(true)) return o;
    return nullptr;
}

// The training overlays watch a replay as they watch a training session:
// switched by the viewer's keys, kept through a seek (which builds the
// fight anew), reading the fighters' inputs as they are replayed.
TEST_F(ViewerTest, TrainingOverlaysFollowTheReplayAndSurviveASeek) {
    TrainingOverlays* o = overlaysIn(*engine);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->showVolumes() || o->showInputs() || o->showCombo() || o->showFrameData()) << "off at first";
    viewer->toggleOverlay(-1);
    EXPECT_TRUE(o->showVolumes() && o->showInputs() && o->showCombo() && o->showFrameData());
    viewer->toggleOverlay(2);
    EXPECT_FALSE(o->showCombo());
    viewer->setSpeed(4.f);
    real(150);  // ten seconds of the fight: fighter 1's demo pad has pressed plenty
    EXPECT_FALSE(o->inputs(0).entries().empty());

    viewer->seekTo(30);  // backwards: the fight is built again
    TrainingOverlays* again = overlaysIn(*engine);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->showVolumes() && again->showInputs() && again->showFrameData());
    EXPECT_FALSE(again->showCombo());

    // The key works as the bar's button does.
    engine->input().setKey("f4", true);
    real(1);
    engine->input().setKey("f4", false);
    real(1);
    EXPECT_TRUE(again->showVolumes() && again->showInputs() && again->showCombo() && again->showFrameData());
    std::string why;
    ASSERT_TRUE(clickByName(*engine, "ReplayViewerOverlays", &why)) << why;
    real(1);
    EXPECT_FALSE(again->showVolumes() || again->showInputs() || again->showCombo() || again->showFrameData());
}

}  // namespace
}  // namespace vk::test
