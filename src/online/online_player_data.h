#pragma once
// One offered fighter of the online list: the registry record a list row
// holds. The fight reads the chosen row's record (power, speed, main-power
// count, alias) while an online match runs.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class OnlinePlayerData : public ComponentOf<OnlinePlayerData, Behaviour> {
public:
    static constexpr const char* kTypeName = "OnlinePlayerData";
    std::string playerName;
    std::string fighterName;
    std::string badge;
    std::string alias;
    int power = 0;
    int strength = 0;
    float speed = 1.f;
    int mainPowerCount = 0;
    int level = 1;
    std::string playerId;
    int fighterNum = 0;
    int win = 0;
    int loss = 0;
    Ref<Text> aliasText, fighterText, winText, lossText, levelText;
    Ref<Image> badgeImage;

    void visitRefs(RefVisitor& v) override {
        v(aliasText);
        v(fighterText);
        v(winText);
        v(lossText);
        v(levelText);
        v(badgeImage);
    }
};

}  // namespace vk
