/*
 * Hands out sound clips by name, measures their length, and records and starts their playback. An
 * AudioSource passes its plays to Audio::played, which counts them and forwards them to the output
 * if there is one. The channel that comes back is what the source later uses to stop the sound or
 * change its volume. Audio keeps plain pointers to the sources that are playing, so a source must
 * go through stop() before it goes away.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cstdint>

#include "platform/content_file.h"
#include "platform/engine.h"

namespace vk {

Audio::Audio(Engine& engine) : engine_(engine) {}

// A missing clip is cached like a good one, so each name is checked and logged once and later
// calls return the same object.
ClipRef Audio::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    auto c = std::make_shared<SoundClip>();
    c->name = std::string(name);
    c->path = engine_.config().contentDir + "/sounds/" + c->name + ".wav";
    // A name that climbs out of the sounds folder is content gone wrong, not a file to open.
    const bool plainName = !name.empty() && name.find('/') == std::string_view::npos &&
                           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
    std::string why;
    // A name that is not plain never reaches the file check, so `why` stays empty and the test
    // below has to look at plainName first.
    c->missing = !plainName || !contentFileUsable(c->path, why, kMediaFileCap);
    if (c->missing && (!plainName || why == "is missing"))
        engine_.log().line("sound clip \"" + c->name + "\" has no file " + c->path + "; it plays silence");
    else if (c->missing)
        engine_.log().line("sound clip \"" + c->name + "\": " + c->path + " " + why + "; it plays silence");
    ClipRef ref = c;
    clips_.emplace(c->name, ref);
    return ref;
}

namespace {

// The caller makes sure that four bytes exist from `at`. Going through unsigned char stops bytes
// above 127 from sign-extending: 44 AC 00 00 (hex) gives 44100.
uint32_t le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Seconds of sound in a RIFF WAVE file: its "data" chunk over the byte rate
// its "fmt " chunk gives; 0 when either is missing or does not add up.
float wavSeconds(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return 0.f;
    uint32_t byteRate = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint32_t size = le32(b, at + 4);
        const size_t body = at + 8;
        if (b.compare(at, 4, "fmt ") == 0 && size >= 16 && body + 16 <= b.size()) byteRate = le32(b, body + 8);
        if (b.compare(at, 4, "data") == 0) {
            // The format chunk has to come before the data, otherwise there is no rate to divide
            // by.
            if (byteRate == 0) return 0.f;
            // A header that claims more than the file holds counts what is there.
            const size_t bytes = std::min<size_t>(size, b.size() - body);
            // For example, 176400 bytes at 88200 bytes a second give 2 seconds.
            return static_cast<float>(static_cast<double>(bytes) / byteRate);
        }
        // A chunk of 5 bytes with its body at 20 puts the next header at 26.
        at = body + size + (size & 1u);  // chunks are padded to an even length
    }
    return 0.f;
}

}  // namespace

float Audio::length(const SoundClip& c) {
    if (c.missing) return 0.f;
    auto it = lengths_.find(c.name);
    if (it != lengths_.end()) return it->second;
    const ContentFile f = readContentFile(c.path, kMediaFileCap);
    const float seconds = f.ok() ? wavSeconds(f.bytes) : 0.f;
    if (f.ok() && seconds == 0.f)
        engine_.log().line("sound clip \"" + c.name + "\": " + c.path + " is not a WAV file with sound in it");
    // Failures are stored as 0 too, so a bad file is read and logged once.
    lengths_.emplace(c.name, seconds);
    return seconds;
}

int Audio::playCount(std::string_view clipName) const {
    auto it = counts_.find(clipName);
    return it == counts_.end() ? 0 : it->second;
}

// Sources that are playing stay registered and keep sounding.
void Audio::clearCounts() {
    counts_.clear();
    log_.clear();
    total_ = 0;
}

// Counts the play even when nothing can be heard. Returns -1 for one-shots, missing clips and when
// there is no output.
int Audio::played(const SoundClip& c, float volume, bool oneShot, AudioSource& src) {
    ++counts_[c.name];
    ++total_;
    // The log is for tests and diagnostics: keep the latest plays only, so a
    // long session does not grow it without end.
    if (log_.size() >= kPlayLogLimit) log_.erase(log_.begin(), log_.begin() + static_cast<long>(kPlayLogLimit / 2));
    log_.push_back(c.name);
    int channel = -1;
    if (output_ && !c.missing) {
        if (oneShot)
            output_->playOneShot(c, volume, src.group);
        else
            channel = output_->play(c, volume, src.loop, src.group);
    }
    // One-shots have no channel to adjust later, so they are not tracked.
    if (!oneShot && std::find(playing_.begin(), playing_.end(), &src) == playing_.end()) playing_.push_back(&src);
    return channel;
}

void Audio::stopped(AudioSource& src) {
    playing_.erase(std::remove(playing_.begin(), playing_.end(), &src), playing_.end());
}

void Audio::update() {
    if (!output_) return;
    for (AudioSource* s : playing_) {
        // Catches code that wrote `volume` directly; an unchanged value is not sent again.
        if (s->channel_ < 0 || s->volume == s->sentVolume_) continue;
        output_->setVolume(s->channel_, s->volume);
        s->sentVolume_ = s->volume;
    }
}

void AudioSource::playOneShot(const ClipRef& c, float volumeScale) {
    GameObject* o = gameObject();
    if (!c || !o || !o->activeInHierarchy()) return;
    engine().audio().played(*c, volume * volumeScale, true, *this);
}

void AudioSource::play() {
    GameObject* o = gameObject();
    if (!clip || !o || !o->activeInHierarchy()) return;
    // Stops the old sound while channel_ still names it, since the new channel overwrites it.
    if (playing_) stop();
    playing_ = true;
    channel_ = engine().audio().played(*clip, volume, false, *this);
    sentVolume_ = volume;
}

void AudioSource::stop() {
    if (!playing_) return;
    Audio& audio = engine().audio();
    if (channel_ >= 0 && audio.output()) audio.output()->stop(channel_);
    playing_ = false;
    channel_ = -1;
    audio.stopped(*this);
}

// While nothing plays, the value is just kept, and the next play() passes it on.
void AudioSource::setVolume(float v) {
    volume = v;
    Audio& audio = engine().audio();
    if (playing_ && channel_ >= 0 && audio.output()) {
        audio.output()->setVolume(channel_, v);
        sentVolume_ = v;
    }
}

void AudioSource::activeChanged(bool active) {
    if (active && playOnAwake)
        play();
    else if (!active)
        stop();
}

// Takes this source out of the playing list, so update() does not follow a stale pointer.
void AudioSource::detached() { stop(); }

}  // namespace vk
