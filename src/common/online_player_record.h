#pragma once
// The numbers of one online fighter, as a list row offers it and as the
// fight takes its opponent: who owns it, which fighter it is, its
// progression values and its online record. A plain value: the match, the
// flow and the replays read it without knowing the online screen's rows
// (online/online_player_data.h), and the online half changes it after the
// match and uploads it.
#include <string>
#include <vector>

namespace vk {

struct OnlinePlayerRecord {
    std::string playerName;  // the owner's device identifier
    std::string fighterName;
    std::string badge;
    std::string alias;
    int power = 0;
    int strength = 0;
    float speed = 1.f;  // for a computer-driven copy: its decision period, seconds
    int mainPowerCount = 0;
    int level = 1;
    std::string playerId;
    int fighterNum = 0;
    int win = 0;
    int loss = 0;
};

// The range of an online fighter's speed (the computer's decision period,
// in seconds): a win takes kOnlineSpeedStep off, a loss adds it. Speeds
// are sums of 0.05 steps in float (1 - 19 x 0.05 lands a hair off 0.05):
// range checks allow kOnlineSpeedSlack either way, or a fighter could never
// reach its fastest or slowest speed.
inline constexpr float kOnlineSpeedStep = 0.05f, kOnlineSpeedMin = 0.05f, kOnlineSpeedMax = 1.f;
inline constexpr float kOnlineSpeedSlack = 1e-4f;

// The badge picture (0 to 4) of a level: up to 5, 6-15, 16-20, 21-25, 26 up.
constexpr int badgeIndex(int level) {
    if (level <= 5) return 0;
    if (level <= 15) return 1;
    if (level <= 20) return 2;
    if (level <= 25) return 3;
    return 4;
}

// The badge picture of a level, or empty when the list of pictures is short.
inline std::string badgePicture(const std::vector<std::string>& badgePictures, int level) {
    const int i = badgeIndex(level);
    return i < static_cast<int>(badgePictures.size()) ? badgePictures[static_cast<size_t>(i)] : std::string();
}

}  // namespace vk
