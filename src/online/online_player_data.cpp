/*
 * Copies a registry record into a list row and writes the row's stored values onto its labels.
 * setRecord leaves the labels alone, so showRecord has to follow it, and again after a later
 * change to the record.
 */
#include "online/online_player_data.h"

#include "online/online_progression.h"

namespace vk {

void OnlinePlayerData::setRecord(const FighterData& d) {
    playerName = d.player_name;
    fighterName = d.fighter_name;
    alias = d.alias;
    power = d.power;
    strength = d.strength;
    speed = d.speed;
    mainPowerCount = d.powercount;
    level = d.level;
    fighterNum = d.fighternumber;
    win = d.win;
    loss = d.loss;
}

void OnlinePlayerData::showRecord(const std::vector<std::string>& badgePictures) {
    showPlainText(aliasText.get(), alias);
    showPlainText(fighterText.get(), fighterName);
    showPlainText(levelText.get(), std::to_string(level));
    showPlainText(winText.get(), std::to_string(win));
    showPlainText(lossText.get(), std::to_string(loss));
    if (Image* b = badgeImage.get()) b->picture = badgePicture(badgePictures, level);
}

void showPlainText(Text* label, std::string_view text) {
    if (!label) return;
    // Nothing here turns it back on, so the label stays plain afterwards.
    label->rich = false;
    label->text = text;
}

}  // namespace vk
