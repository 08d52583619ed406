#pragma once
// Online play's part of the game, joined once per engine before the game
// scene is built: its screens (online_screens.h) at their places in the game
// scene, and the result of every decided online fight (GameController's
// onlineResultUpdate, taken from the fight's observers). A second call adds
// nothing.
namespace vk {

class Engine;

void addOnlinePlay(Engine& engine);

}  // namespace vk
