/*
 * Shows a banner until it has been clicked: the click stores a flag, and onEnable reads it and
 * hides the object.
 */
#include "flow/own_game_display.h"

#include "common/saved_keys.h"
#include "flow/store_pages.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace vk {

const OpTable& OwnGameDisplay::opTable() {
    static const OpTable t = OpTable().add("onClickOfAd", &OwnGameDisplay::onClickOfAd);
    return t;
}

OwnGameDisplay::OwnGameDisplay() : link(store::kHouseAdPage) {}

void OwnGameDisplay::onEnable() {
    link = store::kHouseAdPage;
    if (engine().prefs().getInt(keys::OwnAd, defaults::OwnAd) != 0) gameObject()->setActive(false);
}

void OwnGameDisplay::onClickOfAd() {
    // Only onEnable reads this, so the banner stays up until it is next enabled.
    engine().prefs().setInt(keys::OwnAd, 1);
    engine().device().openUrl(link);
}

}  // namespace vk
