/*
 * Showing the object schedules sayNow by name, and hiding it cancels that call. When the call
 * comes, clipToSay picks a name from the match state or the shown words, and sayNow plays it. The
 * choice is made at that moment, so it reflects changes made since the showing.
 */
#include "match/play_on_show.h"

#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

// The name here must match the one given to invoke and cancelInvoke.
const OpTable& PlayOnShow::opTable() {
    static const OpTable t = OpTable().add("sayNow", &PlayOnShow::sayNow);
    return t;
}

void PlayOnShow::visitRefs(RefVisitor& v) {
    v(words);
    v(gc);
    v(audioSource);
}

std::string PlayOnShow::roundClip(int round, bool finalRound) {
    return finalRound ? "final_round" : "round_" + std::to_string(round);
}

void PlayOnShow::onEnable() { invoke("sayNow", delay); }

void PlayOnShow::onDisable() { cancelInvoke("sayNow"); }

std::string PlayOnShow::clipToSay() const {
    const GameController* match = gc.get();
    // A non-zero id with no live object means a match was assigned but is gone: that stays silent,
    // while a reference never set passes on.
    if (gc.id() != 0 && (!match || !match->gameObject()->activeInHierarchy())) return {};
    switch (say) {
        case Say::RoundNumber: {
            if (!match) return {};
            // The last round a match can need: both sides one win from taking it.
            const int away = match->totalRounds - 1;
            // With totalRounds 3, wins of 2 and 2 make the final round. The currentRound test
            // keeps a one-round match, where 0 and 0 also fit, from opening with it.
            const bool last = match->currentRound > 1 && match->player1Wins == away && match->player2Wins == away;
            return roundClip(match->currentRound, last);
        }
        case Say::RoundEnd:
            if (!match) return {};
            return match->gameTimeCounter < 1 ? "time" : "ko";
        case Say::Clip:
            break;
    }
    const Text* t = words ? words.get() : gameObject()->getComponent<Text>();
    if (t && !clipsByWords.empty()) {
        const std::string shown = t->plainText();
        for (const auto& [w, c] : clipsByWords)
            if (shown == w) return c;
    }
    return clip;
}

void PlayOnShow::sayNow() {
    const std::string name = clipToSay();
    if (name.empty()) return;
    AudioSource* src = audioSource.get();
    if (!src) {
        GameObject* o = gameObject();
        src = o->getComponent<AudioSource>();
        if (!src) src = o->addComponent<AudioSource>();
        // Kept so that later calls reuse the same source.
        audioSource = src;
    }
    src->playOneShot(engine().audio().clip(name));
}

}  // namespace vk
