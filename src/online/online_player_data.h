#pragma once
// One offered fighter of the online list: the registry record a list row
// holds (its numbers, OnlinePlayerRecord), and the row's labels that show
// it. Picking the row hands its record to the fight (GameController's
// opdCurrentPlayer); the result screen changes the record and uploads it
// again.
#include <string>
#include <string_view>
#include <vector>

#include "common/online_player_record.h"
#include "online/fighter_data.h"
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class OnlinePlayerData : public ComponentOf<OnlinePlayerData, Behaviour>, public OnlinePlayerRecord {
public:
    static constexpr const char* kTypeName = "OnlinePlayerData";
    Ref<Text> aliasText, fighterText, winText, lossText, levelText;
    Ref<Image> badgeImage;

    // Takes the registry's values (badge and playerId are not sent).
    void setRecord(const FighterData& d);
    // Shows the record on the row: texts as plain text, numbers in decimal,
    // and the badge picture of its level out of `badgePictures` (0 to 4).
    void showRecord(const std::vector<std::string>& badgePictures);

    void visitRefs(RefVisitor& v) override {
        v(aliasText);
        v(fighterText);
        v(winText);
        v(lossText);
        v(levelText);
        v(badgeImage);
    }
};

// Shows text that came from outside (an alias, a fighter name from the
// registry) exactly as written: the label is made plain, so markup in the
// text is never interpreted. No label, nothing to do.
void showPlainText(Text* label, std::string_view text);

}  // namespace vk
