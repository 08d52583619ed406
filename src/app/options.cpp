#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace vk::app {

namespace {
template <class T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string usage() {
    return "usage: vornakeltrix [options]\n"
           "  --headless         run without a window\n"
           "  --frames N         stop after N frames\n"
           "  --seed S           seed of the game's random source (a whole number)\n"
           "  --data-dir DIR     keep settings, progress and logs in DIR\n"
           "  --help             show this help\n";
}

ParseResult parseOptions(const std::vector<std::string>& args) {
    Options o;
    auto need = [&](size_t& i, const std::string& flag, std::string& value) -> std::string {
        if (i + 1 >= args.size()) return flag + " needs a value";
        value = args[++i];
        return {};
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v, err;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (!parseNumber(v, o.frames) || o.frames < 0) return {std::nullopt, "--frames takes a whole number of frames, not \"" + v + "\""};
        } else if (a == "--seed") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (!parseNumber(v, o.seed)) return {std::nullopt, "--seed takes a whole number, not \"" + v + "\""};
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (v.empty()) return {std::nullopt, "--data-dir needs a folder"};
            o.dataDir = v;
        } else {
            return {std::nullopt, "unknown option \"" + a + "\""};
        }
    }
    return {o, {}};
}

std::string resolveDataDir(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* d = std::getenv("VORNAKELTRIX_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/vornakeltrix";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/vornakeltrix";
    return ".vornakeltrix";
}

std::string resolveContentDir() {
    namespace fs = std::filesystem;
    if (const char* d = std::getenv("VORNAKELTRIX_CONTENT_DIR"); d && *d) return d;
    std::error_code ec;
#ifdef VK_SOURCE_DIR
    if (fs::is_directory(std::string(VK_SOURCE_DIR) + "/data", ec)) return std::string(VK_SOURCE_DIR) + "/data";
#endif
    return "data";
}

}  // namespace vk::app
