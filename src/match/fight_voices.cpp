#include "match/fight_voices.h"

#include <string>

#include "match/game_controller.h"
#include "match/play_on_show.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

namespace {

// The calls of one round end follow each other instead of talking over
// each other: the end itself, then a perfect or a draw, then the result.
constexpr float kSecondCall = 1.f;
constexpr float kResultCall = 2.f;

}  // namespace

void addFightVoices(GameController& gc, GameObject* canvas) {
    Audio& audio = gc.engine().audio();
    // One announcer, up for the whole fight: a call goes on when its banner
    // hides before the call's last word (a long round number).
    AudioSource* announcer = nullptr;
    if (canvas) announcer = gc.scene().createObject("Announcer", canvas)->addComponent<AudioSource>();
    auto voice = [announcer](GameObject* o, float delay) -> PlayOnShow* {
        if (!o) return nullptr;
        auto* p = o->addComponent<PlayOnShow>();
        p->delay = delay;
        if (announcer)
            p->audioSource = announcer;
        else if (!o->getComponent<AudioSource>())
            o->addComponent<AudioSource>();
        return p;
    };
    gc.heroVoices.clear();
    for (size_t i = 0; i < gc.characters.size(); ++i) gc.heroVoices.push_back(audio.clip("voice_" + std::to_string(i)));
    gc.impactSound = audio.clip("impact");
    gc.blockSound = audio.clip("block");

    PlayOnShow* roundCall = nullptr;
    if (Text* t = gc.nextRoundValue.get()) {
        roundCall = voice(t->gameObject(), 0.f);
        roundCall->say = PlayOnShow::Say::RoundNumber;
        roundCall->gc = &gc;
    }
    if (PlayOnShow* p = voice(gc.fightText.get(), kSecondCall)) {
        p->clip = "fight";
        p->gc = &gc;
        p->after = roundCall;
    }
    if (PlayOnShow* p = voice(gc.gameOverScreen.get(), 0.f)) {
        p->say = PlayOnShow::Say::RoundEnd;
        p->gc = &gc;
    }
    if (PlayOnShow* p = voice(gc.perfectText.get(), kSecondCall)) p->clip = "perfect";
    if (Text* t = gc.drawText.get()) voice(t->gameObject(), kSecondCall)->clipsByWords = {{"Draw", "draw"}};
    if (PlayOnShow* p = voice(gc.youWonScreen.get(), kResultCall)) p->clip = "you_win";
    // The same screen ends a two-player match: no "You lose" for the winner there.
    if (PlayOnShow* p = voice(gc.youLooseScreen.get(), kResultCall)) {
        p->words = gc.gameOverText;
        p->clipsByWords = {{"You Loose!", "you_lose"}, {"You loose!", "you_lose"}};
    }
    if (PlayOnShow* p = voice(gc.youLooseSurvivalScreen.get(), kResultCall)) p->clip = "you_lose";
    if (PlayOnShow* p = voice(gc.youOnlineScreen.get(), kResultCall)) {
        p->words = gc.whoWonOnline;
        p->clip = "you_lose";
        p->clipsByWords = {{"You Win!", "you_win"}};
    }
}

}  // namespace vk
