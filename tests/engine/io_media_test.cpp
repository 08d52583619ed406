// Sound sources, effects that replay on re-show, and the main camera.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace fs = std::filesystem;

namespace {

// Takes the place of the mixer and keeps each call it receives, so a test can compare what the
// engine sent with what a source was asked to do. Nothing clears the lists, so their sizes and
// indexes count from the start of the test.
class RecordingOutput : public vk::AudioOutput {
public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
        vk::SoundGroup group;
    };
    std::vector<Played> played;
    std::vector<int> stopped;
    std::vector<std::pair<int, float>> volumes;
    // The channel the first play() hands out; each later play() gets the next number. The music
    // tests rely on this when they expect 7 in stopped and volumes.
    int next = 7;
    // One-shots get no channel, so they can't be stopped or changed in volume later; they share
    // the played list with play() and are marked there by loop being false.
    void playOneShot(const vk::SoundClip& c, float volume, vk::SoundGroup g) override {
        played.push_back({c.name, volume, false, g});
    }
    int play(const vk::SoundClip& c, float volume, bool loop, vk::SoundGroup g) override {
        played.push_back({c.name, volume, loop, g});
        return next++;
    }
    void stop(int channel) override { stopped.push_back(channel); }
    void setVolume(int channel, float v) override { volumes.emplace_back(channel, v); }
};

// Gives each test an engine whose content directory is a temporary folder with two sound files.
// The process id in the folder name keeps test processes running at the same time from deleting
// each other's files.
class AudioTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("vk-io-sounds-" + std::to_string(::getpid()));
    std::unique_ptr<vk::Engine> engine;
    RecordingOutput out;
    void SetUp() override {
        fs::create_directories(dir / "sounds");
        // Four bytes are not a complete WAV, but the file exists, which is enough for the clip not
        // to count as missing.
        std::ofstream(dir / "sounds" / "punch.wav") << "RIFF";
        std::ofstream(dir / "sounds" / "theme.wav") << "RIFF";
        vk::EngineConfig c;
        c.logToStderr = false;
        c.contentDir = dir.string();
        engine = std::make_unique<vk::Engine>(c);
        engine->audio().setOutput(&out);
    }
    void TearDown() override {
        // The engine holds a pointer to out, and out is declared after engine, so member
        // destruction would remove out first. Resetting here ends the engine while its output
        // still exists.
        engine.reset();
        fs::remove_all(dir);
    }
    vk::AudioSource* source(vk::SoundGroup g = vk::SoundGroup::Effects) {
        auto* s = engine->scene().createObject("Speaker")->addComponent<vk::AudioSource>();
        s->group = g;
        return s;
    }
};

TEST_F(AudioTest, OneShotsAreCountedAndReachTheOutputWithSourceVolumeAndGroup) {
    vk::Audio& audio = engine->audio();
    auto* s = source(vk::SoundGroup::Effects);
    s->volume = 0.5f;
    auto punch = audio.clip("punch");
    EXPECT_FALSE(punch->missing);
    EXPECT_EQ(audio.clip("punch"), punch) << "clips are kept by name";
    // The call's volume multiplies the source's: 0.5 * 0.5 gives 0.25. The next call leaves the
    // factor out and reaches the output at the source's own 0.5.
    s->playOneShot(punch, 0.5f);
    s->playOneShot(punch);
    EXPECT_EQ(audio.playCount("punch"), 2);
    EXPECT_EQ(audio.totalPlays(), 2);
    ASSERT_EQ(out.played.size(), 2u);
    EXPECT_FLOAT_EQ(out.played[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(out.played[1].volume, 0.5f);
    EXPECT_EQ(out.played[0].group, vk::SoundGroup::Effects);

    // A hidden source stays silent.
    s->gameObject()->setActive(false);
    s->playOneShot(punch);
    // A play from a hidden source isn't even counted, unlike a play of a clip without a file,
    // which is.
    EXPECT_EQ(audio.playCount("punch"), 2);

    audio.clearCounts();
    EXPECT_EQ(audio.playCount("punch"), 0);
    EXPECT_TRUE(audio.playLog().empty());
}

TEST_F(AudioTest, ClipWithoutFileIsLoggedOnceAndPlaysSilenceButIsCounted) {
    vk::Audio& audio = engine->audio();
    auto* s = source();
    auto a = audio.clip("whoosh");
    auto b = audio.clip("whoosh");
    EXPECT_TRUE(a->missing);
    int said = 0;
    // Adds one for each log line that names the clip in quotes, so two lookups that each logged
    // would give 2.
    for (auto& l : engine->log().recent()) said += l.find("\"whoosh\"") != std::string::npos;
    EXPECT_EQ(said, 1);
    s->playOneShot(b);
    EXPECT_EQ(audio.playCount("whoosh"), 1);
    EXPECT_EQ(audio.playLog(), std::vector<std::string>{"whoosh"});
    EXPECT_TRUE(out.played.empty()) << "nothing to give the mixer";
    // A name that leaves the sounds folder is never looked for.
    EXPECT_TRUE(audio.clip("../sounds/punch")->missing);
}

// A clip's length from its WAV header: the data chunk over the byte rate,
// past any chunk between them (odd sizes padded); a file that is not such a
// WAV has no length (and says so once), and a missing one none either.
TEST_F(AudioTest, AClipsLengthComesFromItsWavHeader) {
    // WAV numbers are stored lowest byte first, so the bytes are cut out by shifts and don't
    // depend on the host's order: 16000 (0x3E80) becomes 80 3E 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // 16 kHz mono 16-bit: 32,000 bytes a second.
    const std::string fmt = "fmt " + u32(16) + u16(1) + u16(1) + u32(16000) + u32(32000) + u16(2) + u16(16);
    // The RIFF size covers the four letters of WAVE and the chunks, but not the eight bytes before
    // them. For "half" the chunks take 24 + 16008 bytes, so the size field is 16036.
    auto wav = [&](const std::string& chunks) { return "RIFF" + u32(uint32_t(4 + chunks.size())) + "WAVE" + chunks; };
    // Expected lengths are data bytes over 32,000: 16000 gives 0.5 s and 8000 gives 0.25 s. "cut"
    // claims 64000 bytes, which would be 2 s, but holds 3200, so 0.1 s. "nofmt" has no byte rate
    // to divide by.
    const struct {
        const char* name;
        std::string bytes;
        float seconds;
    } cases[] = {
        {"half", wav(fmt + "data" + u32(16000) + std::string(16000, '\0')), 0.5f},
        {"listed", wav(fmt + "LIST" + u32(3) + "abc" + std::string(1, '\0') + "data" + u32(8000) + std::string(8000, '\0')),
         0.25f},
        // A header that claims more than the file holds: what is there.
        {"cut", wav(fmt + "data" + u32(64000) + std::string(3200, '\0')), 0.1f},
        {"nofmt", wav("data" + u32(100) + std::string(100, '\0')), 0.f},
        {"text", "RIFF not a wave at all", 0.f},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the whole file is on disk
        // before the next line asks for its length. Binary mode keeps the bytes from being
        // translated.
        std::ofstream(dir / "sounds" / (std::string(c.name) + ".wav"), std::ios::binary) << c.bytes;
        EXPECT_NEAR(engine->audio().length(*engine->audio().clip(c.name)), c.seconds, 1e-6) << c.name;
    }
    int said = 0;
    for (auto& l : engine->log().recent()) said += l.find("\"text\"") != std::string::npos;
    EXPECT_EQ(said, 1);
    // The log is not cleared in between, so a second reading that complained again would raise the
    // count below to 2.
    engine->audio().length(*engine->audio().clip("text"));
    said = 0;
    for (auto& l : engine->log().recent()) said += l.find("\"text\"") != std::string::npos;
    EXPECT_EQ(said, 1) << "read once";
    EXPECT_EQ(engine->audio().length(*engine->audio().clip("nothing_here")), 0.f);
}

TEST_F(AudioTest, LoopingMusicPlaysStopsOnHideAndFollowsVolumeChanges) {
    vk::Audio& audio = engine->audio();
    auto* m = source(vk::SoundGroup::Music);
    m->clip = audio.clip("theme");
    m->loop = true;
    m->play();
    EXPECT_TRUE(m->isPlaying());
    ASSERT_EQ(out.played.size(), 1u);
    EXPECT_TRUE(out.played[0].loop);
    EXPECT_EQ(out.played[0].group, vk::SoundGroup::Music);

    m->volume = 0.3f;  // as the settings screen writes it
    // The first frame sends the new 0.3; the second finds nothing changed and must add no entry.
    engine->frame(1.f / 60.f);
    engine->frame(1.f / 60.f);
    ASSERT_EQ(out.volumes.size(), 1u) << "sent at the end of the frame, and an unchanged volume not again";
    EXPECT_EQ(out.volumes[0], std::make_pair(7, 0.3f));

    m->gameObject()->setActive(false);
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(out.stopped, std::vector<int>{7});

    // playOnAwake starts when shown again.
    m->playOnAwake = true;
    m->gameObject()->setActive(true);
    EXPECT_TRUE(m->isPlaying());
    // One count from the explicit play() and one from being shown again.
    EXPECT_EQ(audio.playCount("theme"), 2);
    engine->scene().destroy(m->gameObject());
    // Destruction takes effect at the end of a frame, so the stop is seen only after one has run.
    engine->frame(1.f / 60.f);
    EXPECT_EQ(out.stopped.size(), 2u) << "a destroyed source stops its sound";
}

// Step 8 of every frame, headless or not: the volumes written during the
// frame reach the output at its own stage, after the end-of-frame work and
// before the picture is drawn.
TEST_F(AudioTest, VolumesReachTheOutputAtStepEightBeforeTheRenderer) {
    // Notes how many volume changes the output had received each time a picture was drawn.
    struct Drawer : vk::Renderer {
        RecordingOutput* out = nullptr;
        std::vector<size_t> volumesSeen;
        void render(vk::Engine&) override { volumesSeen.push_back(out->volumes.size()); }
    } drawer;
    drawer.out = &out;
    auto* m = source(vk::SoundGroup::Music);
    m->clip = engine->audio().clip("theme");
    m->loop = true;
    m->play();
    std::vector<std::string> stages;
    // Each entry carries the number of volumes sent so far. "end 0" followed by "audio 1" shows
    // that the change goes out between the two notices, and that the audio notice comes after the
    // sending.
    engine->setFrameObserver([&](vk::FrameStage s) {
        if (s == vk::FrameStage::EndOfFrame) stages.push_back("end " + std::to_string(out.volumes.size()));
        if (s == vk::FrameStage::Audio) stages.push_back("audio " + std::to_string(out.volumes.size()));
        if (s == vk::FrameStage::Render) stages.push_back("render");
    });

    m->volume = 0.5f;
    engine->frame(1.f / 60.f);  // no renderer: a headless run
    engine->rendering().setRenderer(&drawer);
    m->volume = 0.25f;
    engine->frame(1.f / 60.f);
    // The drawer is local to this test while the engine lives until TearDown, so the pointer is
    // taken back before it dangles.
    engine->rendering().setRenderer(nullptr);
    EXPECT_EQ(stages, (std::vector<std::string>{"end 0", "audio 1", "render", "end 1", "audio 2", "render"}));
    // Only the second frame had a renderer, and by then both volumes, 0.5 and 0.25, had been sent.
    EXPECT_EQ(drawer.volumesSeen, std::vector<size_t>{2});
    EXPECT_EQ(out.volumes.back(), std::make_pair(7, 0.25f));
}

// --- Effects -----------------------------------------------------------------------

TEST(EffectTest, HidingAndShowingRestartsTheEffectFromItsStart) {
    vk::EngineConfig c;
    c.logToStderr = false;
    vk::Engine engine(c);
    auto* obj = engine.scene().createObject("Impact");
    auto* fx = obj->addComponent<vk::Effect>();
    fx->duration = 0.5f;
    EXPECT_EQ(fx->plays(), 1) << "attaching to an active object starts it";
    // One second is twice the duration: the age keeps growing past the end, and only playing()
    // turns false.
    engine.runFrames(60, 1.f / 60.f);
    EXPECT_NEAR(fx->age(), 1.f, 1e-3f);
    EXPECT_FALSE(fx->playing());

    obj->setActive(false);
    engine.runFrames(30);
    EXPECT_NEAR(fx->age(), 1.f, 1e-3f) << "a hidden effect does not age";
    obj->setActive(true);
    // The restart happens inside setActive, with no frame needed in between.
    EXPECT_EQ(fx->age(), 0.f);
    EXPECT_EQ(fx->plays(), 2);
    EXPECT_TRUE(fx->playing());
    engine.runFrames(6);
    EXPECT_NEAR(fx->age(), 0.1f, 1e-4f);

    // Through a parent, too: the banner under a hidden panel replays.
    auto* panel = engine.scene().createObject("Panel");
    obj->setParent(panel);
    panel->setActive(false);
    // The effect's own object stays active throughout; only its parent is toggled, and that alone
    // must count as a new showing.
    panel->setActive(true);
    EXPECT_EQ(fx->plays(), 3);

    // Frozen time freezes effects.
    engine.time().setTimeScale(0.f);
    engine.runFrames(10);
    // Showing the panel had just set the age to 0, so ten frames at scale zero must leave it
    // there.
    EXPECT_EQ(fx->age(), 0.f);
    engine.time().setTimeScale(1.f);

    // A copy starts fresh rather than inheriting three plays.
    auto* copy = engine.scene().instantiate(*obj);
    auto* cfx = copy->getComponent<vk::Effect>();
    EXPECT_EQ(cfx->plays(), 1);
    EXPECT_EQ(engine.effects().all().size(), 2u);
    engine.scene().destroy(copy);
    // The destroyed copy leaves the effect list only once a frame has ended.
    engine.frame(1.f / 60.f);
    EXPECT_EQ(engine.effects().all().size(), 1u);
}

// --- Cameras -----------------------------------------------------------------------

TEST(CameraTest, MainCameraIsTheActiveOneWithHighestDepth) {
    vk::EngineConfig c;
    c.logToStderr = false;
    vk::Engine engine(c);
    vk::Rendering& r = engine.rendering();
    EXPECT_EQ(r.mainCamera(), nullptr);
    auto* low = engine.scene().createObject("Low")->addComponent<vk::Camera>();
    auto* high = engine.scene().createObject("High")->addComponent<vk::Camera>();
    high->depth = 2;
    EXPECT_EQ(r.mainCamera(), high);
    high->gameObject()->setActive(false);
    EXPECT_EQ(r.mainCamera(), low);
    high->gameObject()->setActive(true);
    // Disabling the component is a separate way out from hiding its object, and either one must
    // hand the role to the lower camera.
    high->enabled = false;
    EXPECT_EQ(r.mainCamera(), low);
    // Enabled again so that the high camera would win, which leaves its destruction as the only
    // reason for the low one to take over.
    high->enabled = true;
    engine.scene().destroy(high->gameObject());
    engine.frame(1.f / 60.f);
    EXPECT_EQ(r.mainCamera(), low);

    // Quality levels outside 0..5 are held to the nearest end.
    r.setQualityLevel(9);
    EXPECT_EQ(r.qualityLevel(), 5);
    r.setQualityLevel(-2);
    EXPECT_EQ(r.qualityLevel(), 0);
    r.setQualityLevel(2);
    EXPECT_EQ(r.qualityLevel(), 2);
}

}  // namespace
