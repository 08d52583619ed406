#pragma once
// Says a clip on its object's own sound source each time the object is
// shown: the fight canvas's banners and result screens announce themselves
// ("Round one", "Fight!", "K.O", "You win!"). Hiding and showing again says
// it again. What is said is a fixed clip, or picked by the words a text
// shows, or by the match (the round about to start, how a round ended).
//
// The clip is picked and said by a delayed call (`delay` seconds of game
// time after the showing, or with the frame's delayed calls), not in the
// showing itself: the code that shows a banner writes its words right
// after, and one call can wait for another. Hiding it first cancels it.
// A clip without a file is said once in the log and plays silence.
#include <string>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class GameController;

class PlayOnShow : public ComponentOf<PlayOnShow, Behaviour> {
public:
    static constexpr const char* kTypeName = "PlayOnShow";
    VK_DECLARE_OPS

    enum class Say {
        Clip,         // `clip`, or the clip `clipsByWords` gives for what `words` shows
        RoundNumber,  // "round_<n>" for the controller's `currentRound`, "final_round" when both are a win away
        RoundEnd,     // "time" when the round clock ran out, else "ko"
    };
    Say say = Say::Clip;
    std::string clip;
    // Words shown -> clip; when `words` shows none of them, `clip` is said.
    std::vector<std::pair<std::string, std::string>> clipsByWords;
    Ref<Text> words;  // empty: the object's own text
    // The match; when set, nothing is said unless its object is active (a
    // fight is on), so a canvas shown at start-up stays quiet.
    Ref<GameController> gc;
    float delay = 0.f;  // seconds of game time after the showing
    Ref<AudioSource> audioSource;  // empty: the object's own (made when missing)

    void onEnable() override;
    void onDisable() override;
    void visitRefs(RefVisitor& v) override;

    // Says it now (also by name, "sayNow").
    void sayNow();
    // The clip name it would say now; empty: nothing.
    std::string clipToSay() const;
    static std::string roundClip(int round, bool finalRound);
};

}  // namespace vk
