// vornakeltrix-registry: the online fighter registry as a service of its own.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"
#include "registry/certificate.h"
#include "registry/embedded_registry.h"
#include "registry/registry_server.h"
#include "registry/registry_service.h"
#include "registry/registry_store.h"

namespace {

using namespace vk::registry;

const char* kUsage =
    "usage: vornakeltrix-registry --cert FILE --key FILE [options]\n"
    "  --listen ADDR:PORT     where to listen (default 127.0.0.1:8443; [::1]:PORT for IPv6)\n"
    "  --db URL               sqlite:PATH or a plain path (default registry.db), or\n"
    "                         postgresql://USER@HOST:PORT/DB (keep passwords in ~/.pgpass)\n"
    "  --cert FILE            TLS certificate chain (PEM)\n"
    "  --key FILE             its private key (PEM)\n"
    "  --self-signed          make a self-signed certificate and key for localhost\n"
    "                         and 127.0.0.1 when the two files do not exist yet\n"
    "  --house-fighters FILE  fighters a fresh database starts with\n"
    "                         (default data/registry/house_fighters.json)\n"
    "  --threads N            request threads (default 64)\n"
    "  --loops N              event-loop threads (default: a quarter of the cores, 1 to 4)\n"
    "  --device-rate N        at most N requests per device in any 60 s (default 60,\n"
    "                         0 for no limit); with PostgreSQL, for all processes together\n"
    "  --address-rate N       at most N requests per address in any 60 s (default 600,\n"
    "                         0 for no limit); likewise shared\n"
    "  --max-connections N    open connections in all (default 20000); at the cap the\n"
    "                         one idle the longest is dropped\n"
    "  --max-per-address N    open connections per address (default 256)\n"
    "  --log FILE             also append log lines to FILE\n"
    "  --help                 show this help\n";

// The whole text must be the number: "8443x" stops early and fails, and so do "+5" and " 5", which
// from_chars does not take. `out` may already hold the parsed value when the range test fails, so
// use it only on true.
bool parseNumber(const std::string& s, int& out, int lo, int hi) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size() && out >= lo && out <= hi;
}

// "[::1]:8443" has its bracket at 4, so the host is the 3 characters "::1" and the port starts
// after the colon at 5. Without brackets the last colon splits host from port. Port 0 is allowed
// and lets the system pick one.
bool parseListen(const std::string& s, std::string& host, int& port) {
    size_t colon;
    if (!s.empty() && s[0] == '[') {
        size_t close = s.find(']');
        if (close == std::string::npos || close + 1 >= s.size() || s[close + 1] != ':') return false;
        host = s.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = s.rfind(':');
        if (colon == std::string::npos) return false;
        host = s.substr(0, colon);
    }
    return !host.empty() && parseNumber(s.substr(colon + 1), port, 0, 65535);
}

// A wrong command line exits with 2, so callers can tell it from a failed start, which exits with
// 1.
int usageError(const std::string& what) {
    std::fprintf(stderr, "%s\n%s", what.c_str(), kUsage);
    return 2;
}

}  // namespace

// Sets up in order of dependence: options, signal mask, log, certificate, store, service, server.
// The locals are destroyed in reverse, so the server goes before the service it refers to, and the
// log outlives the sink that captures it.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ServerOptions server;
    server.port = 8443;
    std::string db = "registry.db", house, logFile;
    bool selfSigned = false;
    // Zero loops is not accepted as an option value; it is the default that makes
    // RegistryServer::start choose from the core count.
    int deviceRate = 60, addressRate = 600, threads = 64, loops = 0, maxConnections = 20000, perAddress = 256;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // A following word that begins with "--" is taken as the next option, so "--cert --key
            // k.pem" complains about --cert instead of using "--key" as a file name. On success
            // `i` moves on, and the loop skips the value.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--self-signed") {
            selfSigned = true;
        } else if (a == "--listen") {
            if (!value(v) || !parseListen(v, server.host, server.port)) return usageError("--listen takes ADDR:PORT");
        } else if (a == "--db") {
            if (!value(db) || db.empty()) return usageError("--db takes a database");
        } else if (a == "--cert") {
            if (!value(server.certFile)) return usageError("--cert takes a file");
        } else if (a == "--key") {
            if (!value(server.keyFile)) return usageError("--key takes a file");
        } else if (a == "--house-fighters") {
            if (!value(house)) return usageError("--house-fighters takes a file");
        } else if (a == "--log") {
            if (!value(logFile)) return usageError("--log takes a file");
        } else if (a == "--threads") {
            if (!value(v) || !parseNumber(v, threads, 1, 1024)) return usageError("--threads takes 1 to 1024");
        } else if (a == "--loops") {
            if (!value(v) || !parseNumber(v, loops, 1, 64)) return usageError("--loops takes 1 to 64");
        } else if (a == "--max-connections") {
            if (!value(v) || !parseNumber(v, maxConnections, 1, 10000000)) return usageError("--max-connections takes a whole number");
        } else if (a == "--max-per-address") {
            if (!value(v) || !parseNumber(v, perAddress, 1, 10000000)) return usageError("--max-per-address takes a whole number");
        } else if (a == "--device-rate") {
            if (!value(v) || !parseNumber(v, deviceRate, 0, 1000000)) return usageError("--device-rate takes a whole number");
        } else if (a == "--address-rate") {
            if (!value(v) || !parseNumber(v, addressRate, 0, 1000000)) return usageError("--address-rate takes a whole number");
        } else {
            return usageError("unknown option " + a);
        }
    }
    // Needed with --self-signed too, as these are the paths the new files are written to.
    if (server.certFile.empty() || server.keyFile.empty()) return usageError("--cert and --key are needed");
    // The ranges checked above leave no negative value here, so the casts cannot wrap to huge
    // sizes.
    server.threads = static_cast<std::size_t>(threads);
    server.loops = static_cast<std::size_t>(loops);
    server.maxConnections = static_cast<std::size_t>(maxConnections);
    server.maxConnectionsPerAddress = static_cast<std::size_t>(perAddress);

    // Signals are taken by sigwait below; every thread started from here on
    // inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before a thread is started: a thread with these signals unblocked could take one,
    // and its default action ends the process without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a socket the peer has closed would otherwise kill the process; now the write
    // fails with an error.
    signal(SIGPIPE, SIG_IGN);

    vk::Log log;
    if (!logFile.empty()) log.openFile(logFile);
    RegistryStore::LogSink sink = [&log](const std::string& s) { log.line(s); };

    std::error_code ec;
    // Both files must be absent. When just one exists nothing is made, so a key or certificate
    // already there is not overwritten, and loading the missing one fails in http.start.
    if (selfSigned && !std::filesystem::exists(server.certFile, ec) && !std::filesystem::exists(server.keyFile, ec)) {
        std::string error;
        if (!makeSelfSignedCertificate(server.certFile, server.keyFile, error)) {
            log.line("cannot make a certificate: " + error);
            return 1;
        }
        log.line("made a self-signed certificate " + server.certFile);
    }

    std::string error;
    auto store = openStore(db, sink, error);
    if (!store) {
        log.line("cannot open the registry database: " + error);
        return 1;
    }
    ServiceConfig config;
    config.log = sink;
    // A rate of 60 means 60 admissions per 60'000 ms, and 0 switches the limit off, as RateLimit
    // defines it.
    config.perDevice = RateLimit{deviceRate, 60'000};
    config.perAddress = RateLimit{addressRate, 60'000};
    auto service = RegistryService::create(*store, config, error);
    if (!service) {
        log.line("cannot start the registry: " + error);
        return 1;
    }
    if (house.empty()) house = defaultHouseFightersFile();
    std::vector<FighterRecord> fighters;
    std::string problems;
    // House fighters are optional: a file that cannot be loaded, or a failed seed, is logged and
    // the service still starts. A successful load may also leave remarks in `problems`.
    if (!loadHouseFighters(house, fighters, problems)) {
        log.line("no house fighters: " + problems);
    } else {
        if (!problems.empty()) log.line(problems);
        if (!service->seed(fighters)) log.line("cannot store the house fighters");
    }

    RegistryServer http(*service, server, sink);
    if (!http.start(error)) {
        log.line(error);
        return 1;
    }
    // Puts back the brackets parseListen removed: "::1" becomes "[::1]:8443". The port is asked of
    // the server because with port 0 the real one is known only after start.
    std::string where = (server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host) + ":" +
                        std::to_string(http.port());
    log.line("registry (" + store->backendName() + ") listening on " + where);
    std::printf("listening on %s\n", where.c_str());
    // Output to a pipe is buffered in blocks, so a program waiting for this line would not see it
    // without the flush.
    std::fflush(stdout);

    int sig = 0;
    // The main thread sleeps here while the server's threads work, until SIGINT or SIGTERM
    // arrives.
    sigwait(&stopSignals, &sig);
    log.line("stopping");
    // Joins the server's threads while the service, store and log still exist. The destructor's
    // own stop() then finds nothing to do.
    http.stop();
    return 0;
}
