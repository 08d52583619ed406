#include "engine/headless_device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/log.h"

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
    fs::path p = fs::path(dataDir_) / "device-id";
    {
        std::ifstream in(p);
        std::string s;
        if (in && std::getline(in, s) && plausibleId(s)) return id_ = s;
        if (in) log_.line("device identifier file " + p.string() + " is unreadable; making a new identifier");
    }
    id_ = freshId();
    std::error_code ec;
    fs::create_directories(dataDir_, ec);
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << id_ << '\n';
        if (!out) {
            log_.line("cannot keep the device identifier in " + p.string());
            return id_;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) log_.line("cannot keep the device identifier in " + p.string() + ": " + ec.message());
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
