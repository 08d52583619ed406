// Device services without a window: the identifier, opening addresses, vibration.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/headless_device.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under /tmp and a log that tests search for what the device said. Most checks
// build a device on that folder, so state carried from one device to the next can only come
// through the folder.
struct Device : ::testing::Test {
    fs::path dir;
    vk::Log log;
    Device() {
        log.setEcho(false);
        // mkdtemp replaces the six X characters in place, so it needs a writable string and the
        // X's at the very end.
        std::string tmpl = (fs::path("/tmp") / "vk-device-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    ~Device() override {
        // The overload with an error code reports a failed removal without throwing, since an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(Device, IdentifierIsStableForOneDataFolder) {
    // The device is a temporary and is gone after this statement, so the next one can only find
    // the same identifier through the folder.
    std::string id = vk::HeadlessDevice(log, dir.string()).deviceId();
    EXPECT_GE(id.size(), 32u);
    EXPECT_EQ(vk::HeadlessDevice(log, dir.string()).deviceId(), id);
    EXPECT_NE(vk::HeadlessDevice(log, (dir / "other").string()).deviceId(), id);

    // A damaged identifier file gives a new identifier, kept from then on.
    std::ofstream(dir / "device-id") << "not an id; rm -rf /\n";
    std::string fresh = vk::HeadlessDevice(log, dir.string()).deviceId();
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(log.contains("making a new identifier"));
    EXPECT_EQ(vk::HeadlessDevice(log, dir.string()).deviceId(), fresh);
}

TEST_F(Device, OpensPlainHttpsAddressesOnly) {
    vk::HeadlessDevice d(log, dir.string());
    d.launchBrowser = false;
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.vornakeltrix&hl=en", true},
        {"https://example.com", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"-https://example.com", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"x", false},
        {"https://example.com/'x'", false},
        {"https://example.com/`id`", false},
        {"https://example.com/\nsecond", false},
        {"https://example.com/\\x", false},
        {"https://exämple.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // Without this, the first refusal would stay in the recent lines and satisfy the check for
        // every later address.
        log.clearRecent();
        EXPECT_EQ(d.openUrl(c.url), c.ok) << c.url;
        EXPECT_EQ(log.contains("refused"), !c.ok) << c.url;
    }
}

TEST_F(Device, VibrationIsCountedAndForwarded) {
    vk::HeadlessDevice d(log, "");
    int lastPlayer = -2;
    d.onVibrate = [&](int, int player) { lastPlayer = player; };
    d.vibrate(100);
    d.vibrate(0);  // nothing to feel
    d.vibrate(-5);
    d.vibrate(40, 1);
    // Of the four calls, 100 and 40 count while 0 and -5 do not, which gives two vibrations with
    // 40 as the last length.
    EXPECT_EQ(d.vibrations(), 2);
    EXPECT_EQ(d.lastVibrationMs(), 40);
    EXPECT_EQ(lastPlayer, 1);
}

}  // namespace
