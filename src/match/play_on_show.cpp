/*
 * Showing the object schedules sayNow, which fixes the clip list in pending_, works out when the
 * whole call will end and starts sayNext, at once or later. sayNext plays the front clip and
 * schedules itself again until the list is empty. Another instance can queue behind this one
 * through `after`, which reads callEnds_, so the earlier call's sayNow must have run first.
 */
#include "match/play_on_show.h"

#include <algorithm>

#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

const OpTable& PlayOnShow::opTable() {
    // invoke and cancelInvoke use these same strings, so a rename has to change both.
    static const OpTable t = OpTable().add("sayNow", &PlayOnShow::sayNow).add("sayNext", &PlayOnShow::sayNext);
    return t;
}

void PlayOnShow::visitRefs(RefVisitor& v) {
    v(words);
    v(gc);
    v(after);
    v(audioSource);
}

namespace {
constexpr int kSpokenRounds = 9;  // rounds with a clip of their own
constexpr int kMaxSpokenNumber = 999;
}  // namespace

std::vector<std::string> PlayOnShow::numberClips(int n) {
    std::vector<std::string> out;
    if (n < 1 || n > kMaxSpokenNumber) return out;
    auto word = [&out](int k) { out.push_back("number_" + std::to_string(k)); };
    if (n >= 100) {
        word(n / 100);
        out.push_back("number_hundred");
        n %= 100;
    }
    // Numbers below 20 are one word: 315 gives number_3, number_hundred, number_15. A round ten
    // such as 40 leaves 0 and adds no unit.
    if (n >= 20) {
        word(n / 10 * 10);
        n %= 10;
    }
    if (n > 0) word(n);
    return out;
}

std::vector<std::string> PlayOnShow::roundClips(int round, bool finalRound) {
    if (finalRound) return {"final_round"};
    if (round <= kSpokenRounds) return {"round_" + std::to_string(round)};
    // Past the numbers of its own clips (and past the words, "Round" alone).
    std::vector<std::string> out = {"round"};
    for (std::string& w : numberClips(round)) out.push_back(std::move(w));
    return out;
}

void PlayOnShow::onEnable() { invoke("sayNow", delay); }

// Hidden before its turn, the call is not said; one that has begun is said
// to its end, as a clip that plays goes on when its banner goes.
void PlayOnShow::onDisable() { cancelInvoke("sayNow"); }

std::vector<std::string> PlayOnShow::clipsToSay() const {
    const GameController* match = gc.get();
    // A nonzero id with no object behind it means the match was set but is gone, so nothing is
    // said; a gc never set passes.
    if (gc.id() != 0 && (!match || !match->gameObject()->activeInHierarchy())) return {};
    switch (say) {
        case Say::RoundNumber: {
            if (!match) return {};
            // The last round a match can need: both sides one win from taking it.
            const int away = match->totalRounds - 1;
            // With totalRounds 3, this holds at two wins each. The round check keeps a one-round
            // match, where `away` is 0, from opening with the final call.
            const bool last = match->currentRound > 1 && match->player1Wins == away && match->player2Wins == away;
            return roundClips(match->currentRound, last);
        }
        case Say::RoundEnd:
            if (!match) return {};
            return {match->gameTimeCounter < 1 ? "time" : "ko"};
        case Say::Clip:
            break;
    }
    const Text* t = words ? words.get() : gameObject()->getComponent<Text>();
    if (t && !clipsByWords.empty()) {
        const std::string shown = t->plainText();
        for (const auto& [w, c] : clipsByWords)
            if (shown == w) return {c};
    }
    if (clip.empty()) return {};
    return {clip};
}

void PlayOnShow::sayNow() {
    // A sayNext still waiting from the earlier call would otherwise play from the new list too
    // soon.
    cancelInvoke("sayNext");
    pending_ = clipsToSay();
    if (pending_.empty()) return;
    const double now = engine().time().time();
    double start = now;
    if (const PlayOnShow* first = after.get()) start = std::max(start, first->callEnds() - kOverlap);
    Audio& audio = engine().audio();
    // Starting with one overlap gives the last clip its full length: clips of 1.0 and 0.8 seconds
    // make 0.1 + 0.9 + 0.7 = 1.7.
    double length = kOverlap;
    for (const std::string& name : pending_) length += audio.length(*audio.clip(name)) - kOverlap;
    callEnds_ = start + length;
    if (start > now + 1e-4)
        invoke("sayNext", static_cast<float>(start - now));
    else
        sayNext();
}

void PlayOnShow::sayNext() {
    if (pending_.empty()) return;
    // The fight left meanwhile: the rest is not said.
    const GameController* match = gc.get();
    if (gc.id() != 0 && (!match || !match->gameObject()->activeInHierarchy())) {
        pending_.clear();
        return;
    }
    const std::string name = pending_.front();
    // Removed before the next call is scheduled, so `name` has to be a copy.
    pending_.erase(pending_.begin());
    sayClip(name);
    if (pending_.empty()) return;
    const float length = engine().audio().length(*engine().audio().clip(name));
    // A clip shorter than the overlap would give a negative delay.
    invoke("sayNext", std::max(0.f, length - kOverlap));
}

void PlayOnShow::sayClip(const std::string& name) {
    AudioSource* src = audioSource.get();
    if (!src) {
        GameObject* o = gameObject();
        src = o->getComponent<AudioSource>();
        if (!src) src = o->addComponent<AudioSource>();
        // Kept so that later clips skip the lookup.
        audioSource = src;
    }
    src->playOneShot(engine().audio().clip(name));
}

}  // namespace vk
