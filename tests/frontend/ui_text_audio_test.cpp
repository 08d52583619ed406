// Pieces of the front end that need no display: the reference-frame
// mapping of the UI, and sound through SDL_mixer's dummy driver. (Rich-text
// markup is the engine's: tests/engine/io_ui_test.cpp.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/sdl/mixer_output.h"
#include "engine/sdl/ui_renderer.h"
#include "platform/log.h"

namespace vk {
namespace {

TEST(UiFrame, ReferenceLayoutScalesUniformlyAndCentres) {
    struct Case {
        int w, h;
        float scale, ox, oy;
    };
    const Case cases[] = {{1280, 720, 1.f, 0, 0}, {1920, 1080, 1.5f, 0, 0}, {1280, 1024, 1.f, 0, 152}, {2560, 720, 1.f, 640, 0}};
    for (const Case& c : cases) {
        auto f = sdl::UiFrame::forWindow(c.w, c.h);
        EXPECT_FLOAT_EQ(f.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.offsetX, c.ox) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.offsetY, c.oy) << c.w << "x" << c.h;
        // A window pixel maps back to the reference pixel drawn there.
        Vec2 ref = f.toReference(c.ox + 640.f * c.scale, c.oy + 360.f * c.scale);
        EXPECT_NEAR(ref.x, 640.f, 1e-3f);
        EXPECT_NEAR(ref.y, 360.f, 1e-3f);
    }
}

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound card in tests: the dummy driver from the start.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        log.setEcho(false);
        ASSERT_TRUE(out.open());
    }
    Log log;
    sdl::MixerOutput out{log, VK_SOURCE_DIR "/data"};
};

TEST_F(Mixer, PlaysCommittedClipsAndLeavesMissingOnesSilent) {
    // Looped, so that it is still playing when the music starts however
    // long the machine takes to load that (a short clip may already have
    // ended and freed its channel).
    SoundClip punch{"punch1", "", false};
    int ch = out.play(punch, 0.5f, true, SoundGroup::Effects);
    EXPECT_GE(ch, 0);
    SoundClip music{"music_loop", "", false};
    int loop = out.play(music, 1.f, true, SoundGroup::Music);
    EXPECT_GE(loop, 0);
    EXPECT_NE(loop, ch);
    out.setGroupVolume("Music", 0.25f);
    EXPECT_FLOAT_EQ(out.groupVolume("Music"), 0.25f);
    EXPECT_FLOAT_EQ(out.groupVolume("Sfx"), 1.f);
    out.stop(loop);
    out.stop(ch);

    SoundClip missing{"no_such_clip", "", false};
    EXPECT_EQ(out.play(missing, 1.f, false, SoundGroup::Effects), -1);
    EXPECT_TRUE(log.contains("no_such_clip"));
    // A name that tries to leave the sounds folder is refused, not opened.
    SoundClip sneaky{"../input/bindings", "", false};
    EXPECT_EQ(out.play(sneaky, 1.f, false, SoundGroup::Effects), -1);
}

// SDL lets SDL_AUDIODRIVER win over the game's own choice: a driver named
// there that cannot open must still end in the dummy driver, and the game's
// choice must not outlast the open.
TEST(MixerFallback, ADriverNamedInTheEnvironmentThatFailsStillEndsInTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        Log log;
        log.setEcho(false);
        sdl::MixerOutput out{log, VK_SOURCE_DIR "/data"};
        ASSERT_TRUE(out.open()) << (log.recent().empty() ? "" : log.recent().back());
        EXPECT_EQ(out.driver(), "dummy");
        EXPECT_TRUE(log.contains("sound goes to the dummy driver"));
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log log;
    log.setEcho(false);
    sdl::MixerOutput out{log, VK_SOURCE_DIR "/data"};
    ASSERT_TRUE(out.open());
    EXPECT_FALSE(log.contains("no sound card")) << "opened at the first try, as the environment says";
}

TEST_F(Mixer, EveryClipAFighterOrMenuPlaysIsCommitted) {
    for (const char* name : {"punch1", "punch2", "kick1", "kick2", "grunt1", "grunt2", "grunt3", "jump", "main_power",
                             "menu_move", "menu_submit", "menu_click", "voice_0", "voice_13", "music_loop"}) {
        SoundClip c{name, "", false};
        int ch = out.play(c, 0.1f, false, SoundGroup::Effects);
        EXPECT_GE(ch, 0) << name;
        out.stop(ch);
    }
}

}  // namespace
}  // namespace vk
