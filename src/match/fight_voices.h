#pragma once
// The fight's voices: the fighters' announcement voices (GameController's
// `heroVoices`, data/sounds/voice_<index>.wav by fighter index) and the
// announcer on the fight canvas's banners and result screens, each a
// PlayOnShow reading the controller's display references; and the sounds of
// a hit landing or being blocked (`impactSound`, `blockSound`).
//
// What is said, from the showing of each object (seconds of game time):
//   NextRoundValue     0    "Round one" ... or "Final round"; past the ninth
//                           "Round" and the number, word by word
//   FightText          1.0  "Fight!", or as the round's call ends when that is later
//   GameOverScreen     0    "K.O", or "Time" when the clock ran out
//   PerfectText        1.0  "Perfect"
//   DrawText           1.0  "Draw" (its "K.O" is the round end's already)
//   result screens     2.0  "You win" / "You lose"
namespace vk {

class GameController;
class GameObject;

// Call once the controller's display references are set; the announcer's
// sound source goes under `canvas` (the fight's canvas, up while it runs).
void addFightVoices(GameController& gc, GameObject* canvas);

}  // namespace vk
