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
};
using ClipRef = std::shared_ptr<const SoundClip>;

enum class SoundGroup { Effects, Music };

class AudioSource : public ComponentOf<AudioSource> {
public:
    static constexpr const char* kTypeName = "AudioSource";
    float volume = 1.f;
    SoundGroup group = SoundGroup::Effects;
    ClipRef clip;       // for play()
    bool loop = false;
    bool playOnAwake = false;
    void playOneShot(const ClipRef& c, float volumeScale = 1.f);
    void play();
    void stop();
    bool isPlaying() const { return playing_; }
    void activeChanged(bool active) override;
    void detached() override;

private:
    bool playing_ = false;
    int channel_ = -1;
    friend class Audio;
};

// Where sounds go: the mixer of the front end, or nothing.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void playOneShot(const SoundClip& clip, float volume) = 0;
    // Returns a channel handle for stop(); -1 when it cannot play.
    virtual int play(const SoundClip& clip, float volume, bool loop) = 0;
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

    void setOutput(AudioOutput* out) { output_ = out; }
    AudioOutput* output() const { return output_; }

    // Counting, for tests: every play of a clip by name.
    int playCount(std::string_view clipName) const;
    int totalPlays() const { return total_; }
    const std::vector<std::string>& playLog() const { return log_; }
    void clearCounts();

    // Engine side.
    void played(const SoundClip& c, float volume, bool oneShot, AudioSource& src);

private:
    Engine& engine_;
    AudioOutput* output_ = nullptr;
    std::map<std::string, ClipRef, std::less<>> clips_;
    std::map<std::string, int, std::less<>> counts_;
    std::vector<std::string> log_;
    int total_ = 0;
};

}  // namespace vk
