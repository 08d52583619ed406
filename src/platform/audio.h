#pragma once
// Audio: sound clips by name (data/sounds/<name>.wav) and sound sources with
// a volume and one-shot playback. Headless, plays are counted so tests can
// see them; the front end plugs a real output in.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace vk {

class Engine;

struct SoundClip {
    std::string name;
    std::string path;      // data/sounds/<name>.wav
    bool missing = false;  // no such file: plays silence
};
using ClipRef = std::shared_ptr<const SoundClip>;

enum class SoundGroup { Effects, Music };

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr const char* kTypeName = "AudioSource";
    AudioSource() = default;
    // A copy (of a template, say) starts silent whatever the original plays.
    AudioSource(const AudioSource& o)
        : ComponentOf(o), volume(o.volume), group(o.group), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake) {}
    float volume = 1.f;
    SoundGroup group = SoundGroup::Effects;
    ClipRef clip;       // for play()
    bool loop = false;
    bool playOnAwake = false;
    // Sounds play only from a source whose object is active in the hierarchy.
    void playOneShot(const ClipRef& c, float volumeScale = 1.f);
    void play();  // `clip`, looping when `loop`; restarts it when playing
    void stop();
    // Changes the volume, also of the sound playing now.
    void setVolume(float v);
    bool isPlaying() const { return playing_; }
    void activeChanged(bool active) override;
    void detached() override;

private:
    bool playing_ = false;
    int channel_ = -1;
    float sentVolume_ = -1.f;  // last volume the output was given for channel_
    friend class Audio;
};

// Where sounds go: the mixer of the front end, or nothing. The volume given
// is the source's (times the one-shot scale); the output applies its own
// group volumes on top. Clips whose file is missing never reach it.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void playOneShot(const SoundClip& clip, float volume, SoundGroup group) = 0;
    // Returns a channel handle for stop(); -1 when it cannot play.
    virtual int play(const SoundClip& clip, float volume, bool loop, SoundGroup group) = 0;
    virtual void stop(int channel) = 0;
    virtual void setVolume(int channel, float volume) = 0;
};

class Audio {
public:
    explicit Audio(Engine& engine);
    Engine& engine() const { return engine_; }

    // The clip of that name; unknown names still give a clip (it plays
    // silence, and a line is logged once) so that content never crashes.
    ClipRef clip(std::string_view name);
    // How long the clip plays, in seconds, from its WAV file's header (read
    // when first asked); 0 for a clip without a file or with a broken one.
    float length(const SoundClip& c);

    void setOutput(AudioOutput* out) { output_ = out; }
    // Pushes the volume of every playing source whose `volume` was changed
    // (game code writes the field) to the output; runs at the end of every
    // frame, with the rendering.
    void update();
    AudioOutput* output() const { return output_; }

    // Counting, for tests: every play of a clip by name.
    int playCount(std::string_view clipName) const;
    int totalPlays() const { return total_; }
    // The latest plays (at most kPlayLogLimit), oldest first.
    const std::vector<std::string>& playLog() const { return log_; }
    static constexpr size_t kPlayLogLimit = 4096;
    void clearCounts();

    // Engine side: counts the play and hands it to the output; returns the
    // output's channel (-1 for one-shots, headless or a missing file).
    int played(const SoundClip& c, float volume, bool oneShot, AudioSource& src);
    void stopped(AudioSource& src);

private:
    Engine& engine_;
    AudioOutput* output_ = nullptr;
    std::map<std::string, ClipRef, std::less<>> clips_;
    std::map<std::string, int, std::less<>> counts_;
    std::map<std::string, float, std::less<>> lengths_;
    std::vector<std::string> log_;
    int total_ = 0;
    std::vector<AudioSource*> playing_;  // sources with a looping or played clip
};

}  // namespace vk
