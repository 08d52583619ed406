#pragma once
// One builder per part of the game scene. Each adds its objects to the
// scene, wires them to the GameController fields it owns, and hides what
// the flow shows later. buildGameScene (flow/game_scene.cpp) calls them in
// drawing order: later screens are drawn over earlier ones.
#include <vector>

#include "flow/game_scene.h"

namespace vk::screens {

void buildMenuBackdrop(GameScene& g);   // backgroundImage: the follow camera on a fighter
void buildMainMenu(GameScene& g);       // with the house advert and the rating window
void buildPlayStyleScreen(GameScene& g);
void buildDifficultyScreen(GameScene& g);
void buildFighterSelectScreen(GameScene& g);    // one player
void buildTwoPlayerSelectScreen(GameScene& g);
void buildSettingsScreen(GameScene& g);
void buildVersusScreen(GameScene& g);
void buildFightHud(GameScene& g);       // names, icons, pause button and controls on the fight canvas
void buildResultScreens(GameScene& g);  // won, lost, survival over, ladder completed
void buildPauseScreen(GameScene& g);
void buildComboList(GameScene& g);      // the window the pause screen and the main menu open
void buildTitleScreen(GameScene& g);
void buildIntro(GameScene& g);
void buildMenuInput(GameScene& g);      // pad navigation, back and pause keys

// The combo list's lines (data/screens/combo_list.json; built-in ones when
// the file is missing or broken, which is logged).
std::vector<std::string> comboLines(Engine& engine);
// The combo list's content under `parent` (one label per line).
void fillComboList(GameScene& g, GameObject* parent);

// A fighter's tile: a button with its coloured portrait, its name and a
// lock badge for the fighters a ladder unlocks.
Button* fighterTile(GameScene& g, GameObject* parent, const std::string& name, int fighter, UiRect rect,
                    const std::string& op, float nameSize);

}  // namespace vk::screens
