#pragma once
// Every key the game keeps in the preference store, with the defaults its
// readers use. Keys are case-sensitive and are never deleted; truth values
// are stored as integers ("Vibration" is inverted: 0 means on).
//
// Composed keys are a base text and a decimal number without leading zeros:
// n is a fighter index (a position in GameController::characters), d an
// arcade difficulty 0 to 4.
#include <cstdint>
#include <string>
#include <string_view>

namespace vk::keys {

// Settings (written by the settings screen; applied by the fight camera).
inline constexpr std::string_view Quality = "Quality";          // int
inline constexpr std::string_view Fps = "Fps";                  // int, 30 or 60
inline constexpr std::string_view Music = "Music";              // float, 0 to 1
inline constexpr std::string_view Sfx = "Sfx";                  // float, 0 to 1
inline constexpr std::string_view Speed = "Speed";              // int, 0 normal, 1 fast
inline constexpr std::string_view TotalRounds = "TotalRounds";  // int, 2, 3 or 5
inline constexpr std::string_view Vibration = "Vibration";      // int, 0 on, 1 off
inline constexpr std::string_view Difficulty1 = "Difficulty1";  // int, unlocks the speed choice

// Arcade progress.
inline constexpr std::string_view DifficultyPrefix = "Difficulty-";  // + d: opponents beaten, 8 = completed
inline constexpr std::string_view GameplayPrefix = "Gameplay";       // + d: 1 once completed
inline constexpr std::string_view CurrentLevel = "CurrentLevel";
inline constexpr std::string_view CurrentStage = "CurrentStage";
inline constexpr std::string_view OnGoingGame = "OnGoingGame";

// Fighter values: "Fighter" + n + one of the suffixes.
inline constexpr std::string_view FighterPrefix = "Fighter";
inline constexpr std::string_view PowerSuffix = "Power";          // int, 0 to 80 in steps of 4
inline constexpr std::string_view StrengthSuffix = "Strength";    // int, 0 to 20
inline constexpr std::string_view SpeedSuffix = "Speed";          // float, 0.05 to 1, lower is faster
inline constexpr std::string_view MainPowerSuffix = "MainPower";  // int, balls for the next fight
inline constexpr std::string_view LevelSuffix = "Level";          // int, 1 and up

// Survival records: "Survival" + n + "Wins" / "Time".
inline constexpr std::string_view SurvivalPrefix = "Survival";
inline constexpr std::string_view WinsSuffix = "Wins";  // int, most matches won in one run
inline constexpr std::string_view TimeSuffix = "Time";  // int, seconds of fight clock of that run
inline constexpr std::string_view Fighter1Health = "Fighter1Health";

// Online identity.
inline constexpr std::string_view PlayerCreated = "PlayerCreated";  // int, 1 once accepted
inline constexpr std::string_view Alias = "Alias";                  // text
inline constexpr std::string_view DeviceID = "DeviceID";            // text

// Local link.
inline constexpr std::string_view ServerIP = "ServerIP";      // text, IPv4 address of the host
inline constexpr std::string_view ActivityNo = "ActivityNo";  // int
inline constexpr std::string_view StartingAs = "StartingAs";  // int

// Adverts, rating, start-up and the fighters' timing.
inline constexpr std::string_view AdShown = "AdShown";                  // int, 0 to 5
inline constexpr std::string_view Rated = "Rated";                      // int
inline constexpr std::string_view OwnAd = "OwnAd";                      // int
inline constexpr std::string_view HasComeBack = "HasComeBack";          // int
inline constexpr std::string_view gameOpenCounter = "gameOpenCounter";  // int, application starts
inline constexpr std::string_view GameMode = "GameMode";                // int, 0 to 4
// Training (flow/training/training_settings.h reads them range-checked).
inline constexpr std::string_view TrainingFighter1 = "TrainingFighter1";      // int, fighter index
inline constexpr std::string_view TrainingFighter2 = "TrainingFighter2";      // int, fighter index of the dummy
inline constexpr std::string_view TrainingStage = "TrainingStage";            // int, stage index
inline constexpr std::string_view TrainingDummy = "TrainingDummy";            // int, 0 stand 1 crouch 2 jump 3 computer
inline constexpr std::string_view TrainingGuard = "TrainingGuard";            // int, 0 none 1 all 2 after the first hit
inline constexpr std::string_view TrainingLevel = "TrainingLevel";            // int, the computer's difficulty 0 to 4
inline constexpr std::string_view TrainingLoop = "TrainingLoop";              // int, 1 plays a recording in a loop
inline constexpr std::string_view TrainingKeepDamage = "TrainingKeepDamage";  // int, 1 keeps damage after a combo
inline constexpr std::string_view TrainingFullPower = "TrainingFullPower";    // int, 1 keeps a main-power ball ready
inline constexpr std::string_view TrainingFullRage = "TrainingFullRage";      // int, 1 keeps the rage bar full
inline constexpr std::string_view TrainingVolumes = "TrainingVolumes";        // int, 1 shows the hit volumes
inline constexpr std::string_view TrainingInputs = "TrainingInputs";          // int, 1 shows the input display
inline constexpr std::string_view TrainingCombo = "TrainingCombo";            // int, 1 shows combo hits and damage
inline constexpr std::string_view TrainingFrameData = "TrainingFrameData";    // int, 1 shows the frame data

// The rating prompt's own keys.
inline constexpr std::string_view isAppRated = "isAppRated";
inline constexpr std::string_view remindRating = "remindRating";

std::string fighterPowerKey(int n);
std::string fighterStrengthKey(int n);
std::string fighterSpeedKey(int n);
std::string fighterMainPowerKey(int n);
std::string fighterLevelKey(int n);
std::string survivalWinsKey(int n);
std::string survivalTimeKey(int n);
std::string difficultyKey(int d);
std::string gameplayKey(int d);

}  // namespace vk::keys

// Defaults at read. Where readers of one key use different defaults, each
// reader has its own constant, named for it.
namespace vk::defaults {

inline constexpr int32_t Quality = 3;
inline constexpr int32_t FpsAtCameraStart = 60;     // also what the settings screen shows and applies
inline constexpr float Music = 1.f;
inline constexpr float Sfx = 1.f;
inline constexpr int32_t Speed = 0;
inline constexpr int32_t TotalRounds = 2;
inline constexpr int32_t Vibration = 0;
inline constexpr int32_t Difficulty1 = 0;
inline constexpr int32_t Difficulty = 0;  // "Difficulty-" + d
inline constexpr int32_t OnGoingGame = 0;

inline constexpr int32_t FighterPower = 4;
inline constexpr int32_t FighterStrength = 1;
inline constexpr int32_t FighterStrengthAtUpload = 0;
inline constexpr float FighterSpeed = 1.f;
inline constexpr int32_t FighterMainPower = 0;
inline constexpr int32_t FighterMainPowerAtUpload = 1;
inline constexpr int32_t FighterLevel = 1;

inline constexpr int32_t SurvivalWins = 0;
inline constexpr int32_t SurvivalTime = 0;

inline constexpr int32_t PlayerCreated = 0;
inline constexpr std::string_view Alias = "Me";                // names shown in fights and panels
inline constexpr std::string_view AliasAtUpload = "Unknown";   // the fighter upload
inline constexpr std::string_view ServerIP = "127.0.0.1";

inline constexpr int32_t AdShown = 0;
inline constexpr int32_t Rated = 0;
inline constexpr int32_t OwnAd = 0;
inline constexpr int32_t HasComeBack = 0;
inline constexpr int32_t gameOpenCounter = 0;
inline constexpr int32_t GameMode = 0;

}  // namespace vk::defaults
