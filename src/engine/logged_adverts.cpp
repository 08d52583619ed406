#include "engine/logged_adverts.h"

#include "platform/log.h"

namespace vk {

void LoggedAdverts::initialise(std::string_view gameId, bool testMode) {
    // Every round set-up starts the service again: say it once per identifier.
    if (gameId == gameId_) return;
    gameId_ = std::string(gameId);
    log_.line("adverts: started for \"" + gameId_ + "\"" + (testMode ? " in test mode" : "") +
              " (this edition shows none)");
}

void LoggedAdverts::showFullScreenAdvert() {
    ++requests_;
    log_.line("adverts: full-screen advert asked for (" + std::to_string(requests_) + " so far); none shown");
}

}  // namespace vk
