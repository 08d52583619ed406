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
// after, and one call can wait for another. Hiding it first cancels it;
// a call that has begun is said to its end (on a sound source that stays,
// `audioSource`, when its object may hide meanwhile). A clip without a file
// is said once in the log and plays silence.
//
// A call may take several clips, said one after the other (each when the
// one before has all but ended): rounds past the ninth, which only a long
// match of draws reaches, are "Round" and the number in words, so that any
// round has its call ("round", "number_20", "number_3": round 23).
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
        RoundNumber,  // the controller's `currentRound` (roundClips), "final_round" when both are a win away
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
    // When set, the call waits until that one's call has been said (a long
    // round call is not talked over by "Fight!").
    Ref<PlayOnShow> after;
    Ref<AudioSource> audioSource;  // empty: the object's own (made when missing)

    void onEnable() override;
    void onDisable() override;
    void visitRefs(RefVisitor& v) override;

    // Says it now (also by name, "sayNow"); a call still being said stops.
    void sayNow();
    // The clips it would say now, in order; empty: nothing.
    std::vector<std::string> clipsToSay() const;
    // "round_1" ... "round_9"; from 10 on "round" and the number's words;
    // "final_round" for the last round a match can need.
    static std::vector<std::string> roundClips(int round, bool finalRound);
    // A number's words as clip names, 1 to 999: "number_1" ... "number_19",
    // the tens "number_20" ... "number_90", and "number_hundred" after the
    // hundreds' digit (120: number_1, number_hundred, number_20). Outside
    // that range, none.
    static std::vector<std::string> numberClips(int n);
    // The next clip starts this long before the one before has ended: the
    // announcer's clips end in their echo.
    static constexpr float kOverlap = 0.1f;

    void sayNext();  // by name, "sayNext": the next clip of the call being said
    // Game time at which the call said last ends (its last clip's end).
    double callEnds() const { return callEnds_; }

private:
    void sayClip(const std::string& name);
    std::vector<std::string> pending_;  // the rest of the call being said, in order
    double callEnds_ = 0.0;
};

}  // namespace vk
