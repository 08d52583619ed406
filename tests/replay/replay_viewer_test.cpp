// The viewer, without a window: its speeds, pause, single frames and
// seeking (backwards by playing again from the start, which must land on
// the very same state), and its bar of buttons, clicked by name.
#include <gtest/gtest.h>

#include "fighter/fighter_controller.h"
#include "flow/training/training_overlays.h"
#include "flow/ui_clicks.h"
#include "match/game_controller.h"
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

// The input display in a replay shows what fighter 1 pressed in each frame
// as the file has it, not the controls held while watching: fighter 1's
// own taunt and low punch keys are held throughout and must not show.
TEST_F(ViewerTest, TheInputDisplayShowsTheRecordedPressesOfEachFrame) {
    TrainingOverlays* o = overlaysIn(*engine);
    ASSERT_NE(o, nullptr);
    viewer->toggleOverlay(1);
    ASSERT_TRUE(o->showInputs());
    // What fighter 1's input stage saw of `name` up to `frame`, straight from the file.
    auto recorded = [&](const std::string& name, size_t frame) {
        AxisReading r;
        for (const ReplayFile::AxisEvent& e : file.axisEvents) {
            if (e.frame > frame) break;
            if (e.axis >= file.axes.size() || file.axes[e.axis].name != name) continue;
            (file.axes[e.axis].channel == 0 ? r.hardware : r.virtualValue) = e.value;
        }
        return r;
    };
    const std::pair<const char*, unsigned> buttons[] = {
        {"HighPunch", InputHistory::HighPunch}, {"LowPunch", InputHistory::LowPunch},
        {"HighKick", InputHistory::HighKick},   {"LowKick", InputHistory::LowKick},
        {"Power", InputHistory::Power},         {"Block", InputHistory::Block},
        {"Taunt", InputHistory::Taunt},         {"SuperCharge", InputHistory::SuperCharge}};
    engine->input().setKey("y", true);
    engine->input().setKey("g", true);
    bool sawPress = false, sawMove = false;
    for (int i = 0; i < 900; ++i) {
        real(1);
        const size_t frame = at() - 1;  // the frame just played
        const FighterController* f1 = o->gc->player1FighterController.get();
        if (!f1) continue;  // the versus screen, before the fighters come on
        unsigned want = 0;
        for (const auto& [name, bit] : buttons) {
            const AxisReading r = recorded(name, frame);
            if (r.hardware > 0.f || r.virtualValue > 0.f) want |= bit;
        }
        const AxisReading h = recorded("Horizontal", frame);
        const float ahead = f1->directionSign() * (h.hardware != 0.f ? h.hardware : h.virtualValue);
        const int column = ahead > 0.3f ? 1 : ahead < -0.3f ? -1 : 0;
        const AxisReading v = recorded("Vertical", frame);
        const float up = v.hardware != 0.f ? v.hardware : v.virtualValue;
        const int row = up > 0.3f ? 1 : up < -0.3f ? -1 : 0;
        ASSERT_FALSE(o->inputs(0).entries().empty()) << "frame " << frame;
        const InputEntry& shown = o->inputs(0).entries().front();
        ASSERT_EQ(shown.buttons, want) << "frame " << frame;
        ASSERT_EQ((shown.direction + 2) % 3 - 1, column) << "frame " << frame;
        ASSERT_EQ((shown.direction - 1) / 3 - 1, row) << "frame " << frame;
        ASSERT_EQ(o->inputKeys[0][0]->text, InputHistory::describe(shown)) << "frame " << frame;
        sawPress = sawPress || want != 0;
        sawMove = sawMove || column != 0 || row != 0;
    }
    EXPECT_TRUE(sawPress && sawMove) << "the stretch watched must hold presses and steps to show";
}

}  // namespace
}  // namespace vk::test
