#pragma once
// Online play's screens in the game scene: the start-up player check's
// alias and error boxes (alias_box.cpp), the online screen with its list and
// own fighter panel (online_screen.cpp), and the versus names, fight badges
// and result screen of an online fight (online_fight_parts.cpp). The game
// scene runs them through its extension point (addOnlinePlay).
#include <string>

#include "flow/game_scene.h"
#include "platform/ui.h"

namespace vk::screens {

void buildAliasBox(GameScene& g);
void buildOnlineScreen(GameScene& g);
void buildOnlineFightParts(GameScene& g);  // after the versus screen and the fight's display
// A badge image for the online screens: the picture drawn as it is,
// starting on the first badge, the one a new fighter has (the registry
// client and the result panel set the badge of a level).
Image* badgeImage(GameScene& g, const std::string& name, GameObject* parent, UiRect rect);

}  // namespace vk::screens
