#pragma once
// The local link's screens in the game scene: the choice the main menu's
// "Local link" opens (host or pad), the host screen and the pad screen,
// with the LinkMenu behaviour that moves between them. They join the game
// scene through its extension point, after the fighter selections.
#include "flow/game_scene.h"

namespace vk {

class Engine;
class LinkMenu;

void buildLinkScreens(GameScene& g);
// Adds buildLinkScreens to every load of this engine's game scene (once:
// a second call adds nothing). After addOnlinePlay where both join, so the
// online screen comes first, as it always has.
void addLinkScreens(Engine& engine);

// The game scene's LinkMenu (null when the scene has none).
LinkMenu* findLinkMenu(Engine& engine);

// Straight to the host screen (or the pad screen) of the game scene loaded
// now, with no intro, title or main menu first: the command line's
// --link-host and --link-device. p1 and p2 are the fighters the link's
// two-player choice opens with (-1: none). False when the scene has no link.
bool openLinkScreenNow(Engine& engine, bool host, int p1 = -1, int p2 = -1);

}  // namespace vk
