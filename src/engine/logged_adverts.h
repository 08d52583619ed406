#pragma once
// The desktop edition shows no third-party adverts: every request is noted
// in the log and counted, and nothing is shown.
#include <string>

#include "platform/adverts.h"

namespace vk {

class Log;

class LoggedAdverts : public Adverts {
public:
    explicit LoggedAdverts(Log& log) : log_(log) {}
    void initialise(std::string_view gameId, bool testMode) override;
    void showFullScreenAdvert() override;

    int fullScreenRequests() const { return requests_; }
    const std::string& gameId() const { return gameId_; }

private:
    Log& log_;
    std::string gameId_;
    int requests_ = 0;
};

}  // namespace vk
