#pragma once
// Device services without a window: the identifier lives in a file of the
// data folder; vibration is counted (tests read it) and otherwise ignored.
#include <functional>
#include <string>

#include "platform/device.h"

namespace vk {

class Log;

class HeadlessDevice : public Device {
public:
    // dataDir empty: the identifier is made fresh and kept in memory only.
    HeadlessDevice(Log& log, std::string dataDir);
    std::string deviceId() override;
    void vibrate(int ms, int player = -1) override;
    bool openUrl(std::string_view url) override;
    void quit() override { quit_ = true; }
    bool quitRequested() const override { return quit_; }

    int vibrations() const { return vibrations_; }
    int lastVibrationMs() const { return lastMs_; }
    // Where the front end sends vibrations (game-pad rumble).
    std::function<void(int ms, int player)> onVibrate;
    // Set false in tests so that nothing is started.
    bool launchBrowser = true;

    // An address we are willing to hand to the browser: https, a host, and
    // no characters a shell or the browser's own option parser would act on.
    static bool isSafeHttpsUrl(std::string_view url);

private:
    Log& log_;
    std::string dataDir_;
    std::string id_;
    bool quit_ = false;
    int vibrations_ = 0;
    int lastMs_ = 0;
};

}  // namespace vk
