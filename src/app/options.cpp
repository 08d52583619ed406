/*
 * Turns the command line into a checked Options value and settles which folders and registry
 * settings a run uses. parseOptions scans the arguments once, then checks combinations of flags,
 * and hands back either filled options or an error text. The resolve functions take over
 * afterwards: where an option was left empty they look at the environment, and the folder lookups
 * end in a fixed default. Problems are passed around as strings, with an empty string meaning no
 * problem. Nothing here prints or creates folders; that is left to the callers.
 */
#include "app/options.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "online/registry_address.h"

namespace vk::app {

namespace {
// Why this file cannot be the certificate to trust, or empty.
std::string certFileProblem(const std::string& path) {
    // Passing an error_code picks the overload that does not throw. Its value is not read, because
    // a failed lookup returns false and so gives the same message as a missing file.
    std::error_code ec;
    if (path.empty()) return "needs a file";
    if (!std::filesystem::is_regular_file(path, ec)) return "\"" + path + "\" is not a readable file";
    return {};
}

// Strict decimal parsing: the whole string must be the number. Leading spaces and a plus sign are
// refused, and a minus sign is accepted only when T is signed, so "-1" fails for the 64-bit seed
// but parses for an int.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests are needed. "12x" parses as 12 without an error but stops before the end;
    // "99999999999" is read to the end but reports out of range for an int.
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

// The ranges and defaults in this text are plain literals. The limits are enforced separately in
// parseOptions and the defaults live elsewhere, so a change to either has to be repeated here.
std::string usage() {
    return "usage: vornakeltrix [options]\n"
           "  --headless         run without a window\n"
           "  --frames N         stop after N frames (also ends an exhibition early)\n"
           "  --seed S           seed of the game's random source (a whole number)\n"
           "  --data-dir DIR     keep settings, progress and logs in DIR\n"
           "  --exhibition       (with --headless) play a whole fight and print what happens\n"
           "  --fight            go straight into a fight\n"
           "  --training         go straight into training: fighter --p1 against a dummy --p2\n"
           "  --p1 N             fighter index of fighter 1 (0 to 13)\n"
           "  --p2 M             fighter index of fighter 2 (0 to 13)\n"
           "  --difficulty D     computer difficulty, 0 (easiest) to 4\n"
           "  --rounds R         round wins that take the match (1 to 9)\n"
           "  --list-fighters    print the fighters with their indices, for --p1 and --p2\n"
           "  --screenshot FILE  save a PNG picture of the last frame (not with --headless;\n"
           "                     without --frames the run ends when the fight does)\n"
           "  --render-pictures DIR\n"
           "                     draw the fighters' portraits and icons and the badges\n"
           "                     into DIR as PNGs (no display needed), then stop\n"
           "  --registry URL     the online registry: https, or http to this machine\n"
           "                     (default: the game runs its own, on this machine)\n"
           "  --registry-cert FILE\n"
           "                     trust only this PEM certificate for the registry\n"
           "  --link-host        open the local link's host screen (its two-player fight\n"
           "                     opens with --p1 and --p2 chosen)\n"
           "  --link-device      be player 2's pad for a link host on this network\n"
           "  --link-broadcast A discovery broadcast address (default 255.255.255.255)\n"
           "  --link-listen A    address the link host listens on (default every address)\n"
           "  --link-discovery-port N, --link-port N, --link-pad-port N\n"
           "                     link ports (defaults 47777 UDP, 6321 TCP, 6321 UDP)\n"
           "  --link-commands    read link commands from standard input\n"
           "  --replay FILE      watch a replay (*.vkr) in the window\n"
           "  --verify           (with --headless --replay) re-simulate the replay, print its\n"
           "                     outcome; exit 0 when it matches, 3 on a desync, 1 when unreadable\n"
           "  --help             show this help\n";
}

// The first problem ends the parse and the half-filled options are dropped. A repeated flag
// overwrites the earlier value, so "--p1 3 --p1 5" leaves 5.
ParseResult parseOptions(const std::vector<std::string>& args) {
    Options o;
    // Fetches the value after a flag and moves the caller's index onto it, so the loop does not
    // read the value as a flag. Only a leading double dash is refused: "-1" gets through to the
    // range checks, and so does an empty argument, which is why several callers test for an empty
    // value themselves.
    auto need = [&](size_t& i, const std::string& flag, std::string& value) -> std::string {
        // A flag where the value should be is a forgotten value, not a file
        // or folder named "--fight".
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return flag + " needs a value";
        value = args[++i];
        return {};
    };
    for (size_t i = 0; i < args.size(); ++i) {
        // This reference stays on the flag even after need() advances i, so the messages below
        // still name the flag and not its value.
        const std::string& a = args[i];
        std::string v, err;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only recorded: the scan goes on, so an unknown option after it still makes the parse
            // fail.
            o.help = true;
        } else if (a == "--list-fighters") {
            o.listFighters = true;
        } else if (a == "--frames") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            // Negative counts are refused because -1 is the stored mark for "no frame limit".
            if (!parseNumber(v, o.frames) || o.frames < 0) return {std::nullopt, "--frames takes a whole number of frames, not \"" + v + "\""};
        } else if (a == "--seed") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (!parseNumber(v, o.seed)) return {std::nullopt, "--seed takes a whole number, not \"" + v + "\""};
            // Zero is both the default and a seed one may ask for, so the flag's presence is kept
            // separately.
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (v.empty()) return {std::nullopt, "--data-dir needs a folder"};
            o.dataDir = v;
        } else if (a == "--exhibition") {
            o.exhibition = true;
        } else if (a == "--fight") {
            o.fight = true;
        } else if (a == "--training") {
            o.training = true;
        } else if (a == "--p1" || a == "--p2" || a == "--difficulty" || a == "--rounds") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            // The four flags share one number, which is range-checked for its own flag before the
            // conditional below picks the field to store it in.
            int n = 0;
            if (!parseNumber(v, n)) return {std::nullopt, a + " takes a whole number, not \"" + v + "\""};
            if ((a == "--p1" || a == "--p2") && (n < 0 || n > 13)) return {std::nullopt, a + " takes a fighter index from 0 to 13"};
            if (a == "--difficulty" && (n < 0 || n > 4)) return {std::nullopt, "--difficulty takes 0 to 4"};
            if (a == "--rounds" && (n < 1 || n > 9)) return {std::nullopt, "--rounds takes 1 to 9"};
            (a == "--p1" ? o.p1 : a == "--p2" ? o.p2 : a == "--difficulty" ? o.difficulty : o.rounds) = n;
        } else if (a == "--render-pictures") {
            std::string v;
            if (std::string e = need(i, a, v); !e.empty()) return {std::nullopt, e};
            if (v.empty()) return {std::nullopt, "--render-pictures needs a folder"};
            o.renderPictures = v;
        } else if (a == "--screenshot") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (v.empty()) return {std::nullopt, "--screenshot needs a file name"};
            o.screenshot = v;
        } else if (a == "--registry") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            // Checked while parsing, so a bad address on the command line stops the run, whereas a
            // bad one from the environment only earns a warning in resolveRegistry.
            if (std::string why = registry::addressProblem(v); !why.empty())
                return {std::nullopt, "--registry: " + why};
            o.registry = v;
        } else if (a == "--registry-cert") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (std::string why = certFileProblem(v); !why.empty()) return {std::nullopt, "--registry-cert: " + why};
            o.registryCert = v;
        } else if (a == "--replay") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            if (v.empty()) return {std::nullopt, "--replay needs a replay file"};
            o.replay = v;
        } else if (a == "--verify") {
            o.verify = true;
        } else if (a == "--link-host" || a == "--link-device" || a == "--link-commands") {
            (a == "--link-host" ? o.linkHost : a == "--link-device" ? o.linkDevice : o.linkCommands) = true;
        } else if (a == "--link-broadcast" || a == "--link-listen") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            (a == "--link-broadcast" ? o.linkBroadcast : o.linkListen) = v;
        } else if (a == "--link-discovery-port" || a == "--link-port" || a == "--link-pad-port") {
            if (!(err = need(i, a, v)).empty()) return {std::nullopt, err};
            int n = 0;
            // Parsed into an int rather than a 16-bit type, so 70000 parses and then fails the
            // range test. Zero is refused, and the fields keep -1 when no port is given.
            if (!parseNumber(v, n) || n < 1 || n > 65535) return {std::nullopt, a + " takes a port from 1 to 65535"};
            (a == "--link-discovery-port" ? o.linkDiscoveryPort : a == "--link-port" ? o.linkPort : o.linkPadPort) = n;
        } else {
            return {std::nullopt, "unknown option \"" + a + "\""};
        }
    }
    // Combinations are judged only after the loop, because flags may come in any order.
    if (o.linkHost && o.linkDevice) return {std::nullopt, "--link-host and --link-device exclude each other"};
    // The flag wins over the environment. A flag given with an empty value counts as not given.
    if (o.linkBroadcast.empty())
        if (const char* b = std::getenv("VORNAKELTRIX_LINK_BROADCAST"); b && *b) o.linkBroadcast = b;
    // A flag the chosen run would ignore is refused rather than dropped.
    if (o.verify && (o.replay.empty() || !o.headless))
        return {std::nullopt, "--verify goes with --headless --replay FILE"};
    if (!o.replay.empty() && (o.exhibition || o.fight || o.linkHost || o.linkDevice))
        return {std::nullopt, "--replay plays a recorded fight: it cannot go with --exhibition, --fight or the link"};
    // Checking is the only thing a replay can do without a window; the test above has already tied
    // --verify to both other flags.
    if (o.headless && !o.replay.empty() && !o.verify)
        return {std::nullopt, "--replay without a window needs --verify"};
    if (o.headless && !o.screenshot.empty())
        return {std::nullopt, "--screenshot needs the window: it cannot go with --headless"};
    if (o.training && (o.headless || o.fight || o.linkHost || o.linkDevice))
        return {std::nullopt, "--training is a windowed run of its own: not with --headless, --fight or the link"};
    // Rebuilds one readable line from the separate arguments: "--data-dir" and "my dir" become
    // --data-dir "my dir".
    for (const std::string& a : args) {
        if (!o.commandLine.empty()) o.commandLine += ' ';
        // An empty argument is quoted too, or it would vanish from the line.
        o.commandLine += a.find_first_of(" \t\"'") == std::string::npos && !a.empty() ? a : "\"" + a + "\"";
    }
    return {o, {}};
}

// The first non-empty source wins, and a variable that is set but empty is passed over. The
// environment is read again on each call.
std::string resolveDataDir(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* d = std::getenv("VORNAKELTRIX_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/vornakeltrix";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/vornakeltrix";
    // With no home folder known, the data lands under the current working directory.
    return ".vornakeltrix";
}

// Flag values are copied without a new check, since parseOptions has already refused bad ones.
// Address and certificate are settled separately, so one may come from a flag and the other from
// the environment. An empty url in the result means that neither source gave a usable address.
RegistryChoice resolveRegistry(const Options& o) {
    RegistryChoice c;
    c.url = o.registry;
    c.caFile = o.registryCert;
    // Joins warnings with "; " so that a refused address and a refused certificate can both be
    // reported.
    auto say = [&](const std::string& w) { c.warning += (c.warning.empty() ? "" : "; ") + w; };
    if (c.url.empty()) {
        if (const char* e = std::getenv("VORNAKELTRIX_REGISTRY"); e && *e) {
            if (std::string why = registry::addressProblem(e); why.empty())
                c.url = e;
            else
                say("VORNAKELTRIX_REGISTRY ignored: " + why);
        }
    }
    if (c.caFile.empty()) {
        if (const char* e = std::getenv("VORNAKELTRIX_REGISTRY_CERT"); e && *e) {
            if (std::string why = certFileProblem(e); why.empty())
                c.caFile = e;
            else
                say("VORNAKELTRIX_REGISTRY_CERT ignored: " + why);
        }
    }
    return c;
}

// The override from the environment is returned as it stands, without looking whether the folder
// exists.
std::string resolveContentDir() {
    namespace fs = std::filesystem;
    if (const char* d = std::getenv("VORNAKELTRIX_CONTENT_DIR"); d && *d) return d;
    std::error_code ec;
#ifdef VK_SOURCE_DIR
    // The folder is tested because the source path is fixed at build time and may be absent where
    // the program runs; then the relative "data" is used.
    if (fs::is_directory(std::string(VK_SOURCE_DIR) + "/data", ec)) return std::string(VK_SOURCE_DIR) + "/data";
#endif
    return "data";
}

}  // namespace vk::app
