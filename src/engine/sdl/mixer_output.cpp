#include "engine/sdl/mixer_output.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/content_file.h"
#include "engine/sdl/quiet_stderr.h"
#include "platform/log.h"

namespace vk::sdl {

namespace {
constexpr int kChannels = 32;
}

MixerOutput::MixerOutput(Log& log, std::string contentDir) : log_(log), contentDir_(std::move(contentDir)) {}

MixerOutput::~MixerOutput() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [n, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool MixerOutput::open() {
    // The sound libraries print their own complaints when there is no sound
    // card; the game says in one line what it does instead (see quiet_stderr.h).
    std::string held;
    auto tryOpen = [&]() -> bool {
        QuietStderr quiet;
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            ok = false;
        }
        held += quiet.finish();
        return ok;
    };
    if (!tryOpen()) {
        // No sound card: the default driver opens and then the mixer fails;
        // or SDL_AUDIODRIVER names a driver that cannot open. The dummy
        // driver keeps timing and channels working, silently. An override,
        // because SDL lets the environment win over an ordinary hint.
        std::string first = Mix_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool ok = tryOpen();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        keepInLogFile(log_, "sound library", held);
        if (!ok) {
            log_.line("no sound: " + first + "; dummy driver: " + Mix_GetError());
            return false;
        }
        log_.line("no sound card (" + first + "): sound goes to the dummy driver");
    } else {
        keepInLogFile(log_, "sound library", held);
    }
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

void MixerOutput::setGroupVolume(const std::string& group, float volume) {
    float v = std::clamp(volume, 0.f, 1.f);
    if (group == "Music")
        music_ = v;
    else if (group == "Sfx")
        sfx_ = v;
    else
        return;
    if (!open_) return;
    for (auto& [ch, p] : channels_)
        if (Mix_Playing(ch)) Mix_Volume(ch, mixVolume(p.group, p.volume));
}

float MixerOutput::groupVolume(const std::string& group) const { return group == "Music" ? music_ : sfx_; }

int MixerOutput::mixVolume(SoundGroup group, float volume) const {
    float g = group == SoundGroup::Music ? music_ : sfx_;
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * g * MIX_MAX_VOLUME));
}

Mix_Chunk* MixerOutput::chunk(const SoundClip& clip) {
    const std::string& name = clip.name;
    auto it = chunks_.find(name);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = nullptr;
    // Clip names come from content: keep them to plain file names.
    bool safe = !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
                name.find('\\') == std::string::npos;
    std::string path = clip.path.empty() ? contentDir_ + "/sounds/" + name + ".wav" : clip.path;
    // Read through the content reader (a pipe or a huge file is refused, not
    // waited on); the chunk decodes into its own copy, so the bytes may go.
    if (!safe && clip.path.empty()) {
        log_.line("sound \"" + name + "\": not a plain clip name; it stays silent");
    } else if (const ContentFile file = readContentFile(path, kMediaFileCap); !file.ok()) {
        log_.line("sound " + path + " " + file.why + "; it stays silent");
    } else if (!(c = Mix_LoadWAV_RW(SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size())), 1))) {
        log_.line("sound " + path + " cannot be read (" + Mix_GetError() + "); it stays silent");
    }
    chunks_[name] = c;
    return c;
}

void MixerOutput::playOneShot(const SoundClip& clip, float volume, SoundGroup group) {
    play(clip, volume, false, group);
}

int MixerOutput::play(const SoundClip& clip, float volume, bool loop, SoundGroup group) {
    if (!open_ || clip.missing) return -1;
    Mix_Chunk* c = chunk(clip);
    if (!c) return -1;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) return -1;  // every channel busy: this sound is dropped
    Mix_Volume(ch, mixVolume(group, volume));
    channels_[ch] = {group, volume};
    return ch;
}

void MixerOutput::stop(int channel) {
    if (!open_ || channel < 0 || channel >= kChannels) return;
    Mix_HaltChannel(channel);
}

void MixerOutput::setVolume(int channel, float volume) {
    if (!open_ || channel < 0 || channel >= kChannels) return;
    auto it = channels_.find(channel);
    SoundGroup g = it == channels_.end() ? SoundGroup::Effects : it->second.group;
    channels_[channel] = {g, volume};
    Mix_Volume(channel, mixVolume(g, volume));
}

}  // namespace vk::sdl
