#pragma once
// A registry service inside the game's own process, for playing online
// without a registry host: the same service as vornakeltrix-registry, on a
// loopback port, with its database and certificate in the player's data
// folder.
//
//   std::string error;
//   auto registry = vk::registry::EmbeddedRegistry::start(dataDir, error);
//   if (!registry) { log("no local registry: " + error); ... play offline ... }
//   client.setHost(registry->url());          // "https://127.0.0.1:PORT"
//   client.pinCertificate(registry->certFile());  // e.g. CURLOPT_CAINFO
//   ...
//   registry->stop();                         // also done by the destructor
//
// What lives in the data folder: registry.db (SQLite, WAL), registry-cert.pem
// and registry-key.pem (a self-signed EC certificate for 127.0.0.1 and
// localhost, made on first use and again when it is unusable or close to
// expiring; the key file is mode 0600) and registry.log (refusals and
// database problems) unless Options::log is given.
//
// start() returns once the port is bound, so a request sent right after it
// is served. The service runs on its own threads; this object is not tied to
// the engine's frame loop, and every method may be called from the main
// thread. Nothing here includes HTTP or TLS headers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vk::registry {

class EmbeddedRegistry {
public:
    struct Options {
        int port = 0;  // 0: any free loopback port
        // The house fighters a fresh registry starts with; empty: the
        // content folder's registry/house_fighters.json.
        std::string houseFightersFile;
        // Where log lines go; empty: registry.log in the data folder.
        std::function<void(const std::string&)> log;
        // Milliseconds since the epoch; empty: the system clock. Tests move
        // it on instead of waiting out the minimum age of a result report.
        std::function<std::int64_t()> clock;
    };

    static std::unique_ptr<EmbeddedRegistry> start(const std::string& dataDir, std::string& error);
    static std::unique_ptr<EmbeddedRegistry> start(const std::string& dataDir, const Options& options, std::string& error);
    ~EmbeddedRegistry();
    EmbeddedRegistry(const EmbeddedRegistry&) = delete;
    EmbeddedRegistry& operator=(const EmbeddedRegistry&) = delete;

    // The registry host for the client: "https://127.0.0.1:PORT", no slash.
    std::string url() const;
    // The certificate the client should trust (and trust alone).
    std::string certFile() const;
    int port() const;
    // Stops serving and closes the database; safe to call twice.
    void stop();

    struct Impl;

private:
    explicit EmbeddedRegistry(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The house-fighters file of the game's content: $VORNAKELTRIX_CONTENT_DIR,
// else the source tree's data folder, else ./data; then registry/house_fighters.json.
std::string defaultHouseFightersFile();

}  // namespace vk::registry
