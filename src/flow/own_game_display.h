#pragma once
// The house advert: a small banner for another game of ours. It shows until
// the player has used it once; a click opens that game's store page.
#include <string>

#include "platform/behaviour.h"

namespace vk {

class OwnGameDisplay : public ComponentOf<OwnGameDisplay, Behaviour> {
public:
    static constexpr const char* kTypeName = "OwnGameDisplay";
    VK_DECLARE_OPS

    std::string link;

    OwnGameDisplay();
    void onEnable() override;
    void onClickOfAd();
};

}  // namespace vk
