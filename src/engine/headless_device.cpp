#include "engine/headless_device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/content_file.h"
#include "platform/log.h"
#include "platform/player_file.h"

extern char** environ;

namespace vk {

namespace {
std::string freshId() {
    // Not gameplay randomness: a one-off identity, so the OS entropy source is right here.
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        id.push_back(hex[rd() & 15]);
        if (i == 7 || i == 11 || i == 15 || i == 19) id.push_back('-');
    }
    return id;
}

bool plausibleId(const std::string& s) {
    if (s.size() < 8 || s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    return true;
}
}  // namespace

HeadlessDevice::HeadlessDevice(Log& log, std::string dataDir) : log_(log), dataDir_(std::move(dataDir)) {}

std::string HeadlessDevice::deviceId() {
    if (!id_.empty()) return id_;
    if (dataDir_.empty()) return id_ = freshId();
    namespace fs = std::filesystem;
    const std::string p = (fs::path(dataDir_) / "device-id").string();
    const ContentFile file = readContentFile(p, 4096);
    std::string s = file.bytes.substr(0, file.bytes.find('\n'));
    if (file.ok() && plausibleId(s)) return id_ = s;
    id_ = freshId();
    if (file.status == ContentFileStatus::NotRegular) {
        // Not ours to replace: this run has an identifier of its own.
        log_.line("device identifier file " + p + " " + file.why + "; a new identifier is used for this run");
        return id_;
    }
    if (file.status != ContentFileStatus::Missing)
        log_.line("device identifier file " + p + " is unreadable; making a new identifier");
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    std::string why;
    if (!writePlayerFile(p, id_ + "\n", why)) log_.line("cannot keep the device identifier: " + p + " " + why);
    return id_;
}

void HeadlessDevice::vibrate(int ms, int player) {
    if (ms <= 0) return;
    ++vibrations_;
    lastMs_ = ms;
    if (onVibrate) onVibrate(ms, player);
}

bool HeadlessDevice::isSafeHttpsUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size() || url.size() > 2048 || url.substr(0, scheme.size()) != scheme) return false;
    if (url[scheme.size()] == '/' || url[scheme.size()] == '.') return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
        if (c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>') return false;
    }
    return true;
}

bool HeadlessDevice::openUrl(std::string_view url) {
    if (!isSafeHttpsUrl(url)) {
        log_.line("refused to open an address that is not a plain https address");
        return false;
    }
    if (!launchBrowser) return true;
    // An argument vector, never a shell: the address cannot become a command.
    std::string u(url);
    char prog[] = "xdg-open";
    char* argv[] = {prog, u.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.line("cannot open the address: xdg-open is not available");
        return false;
    }
    // xdg-open usually hands over to the browser and returns, but with some
    // desktops it runs the browser itself until it is closed: reap it off the
    // main thread, so the game neither freezes nor leaves a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace vk
