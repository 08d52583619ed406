#pragma once
// Sound through SDL2_mixer: clips loaded once from <content>/sounds/<name>.wav,
// played on mixer channels; "Music" and "Sfx" group volumes scale them.
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "platform/audio.h"

namespace vk {
class Log;
}

namespace vk::sdl {

class MixerOutput : public AudioOutput {
public:
    MixerOutput(Log& log, std::string contentDir);
    ~MixerOutput() override;
    // Opens the mixer; with no sound card falls back to SDL's dummy driver.
    // Returns false (and says why in the log) when even that fails.
    bool open();
    bool isOpen() const { return open_; }
    const std::string& driver() const { return driver_; }

    void playOneShot(const SoundClip& clip, float volume, SoundGroup group) override;
    int play(const SoundClip& clip, float volume, bool loop, SoundGroup group) override;
    void stop(int channel) override;
    void setVolume(int channel, float volume) override;

    // Group volumes, 0..1, by name: "Music" and "Sfx" (the effects group).
    // Sounds already playing follow a change.
    void setGroupVolume(const std::string& group, float volume);
    float groupVolume(const std::string& group) const;

private:
    Mix_Chunk* chunk(const SoundClip& clip);
    int mixVolume(SoundGroup group, float volume) const;
    struct Playing {
        SoundGroup group;
        float volume;
    };

    Log& log_;
    std::string contentDir_;
    bool open_ = false;
    std::string driver_;
    float music_ = 1.f, sfx_ = 1.f;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: missing, said once
    std::map<int, Playing> channels_;
};

}  // namespace vk::sdl
