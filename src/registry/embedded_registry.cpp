/*
 * Brings up a whole registry inside the calling process, each stage built on the one before: data
 * folder, log, certificate, database, service, house fighters, and last the HTTPS server on
 * 127.0.0.1. A stage that fails ends start() with null, and what was already made is released with
 * the local Impl. Only house fighters that cannot be loaded are merely logged. stop() takes the
 * server, service and store down in the reverse order.
 */
#include "registry/embedded_registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "registry/certificate.h"
#include "registry/registry_server.h"
#include "registry/registry_service.h"
#include "registry/sqlite_store.h"

namespace vk::registry {

namespace fs = std::filesystem;

std::string defaultHouseFightersFile() {
    std::error_code ec;
    // A variable that is set but empty counts as unset. A set one wins without a look at the disk:
    // /opt/vk gives /opt/vk/registry/house_fighters.json even if that file is absent.
    if (const char* d = std::getenv("VORNAKELTRIX_CONTENT_DIR"); d && *d) return (fs::path(d) / "registry" / "house_fighters.json").string();
#ifdef VK_SOURCE_DIR
    // The source path is fixed at build time, so it counts only where that tree still exists;
    // otherwise the path relative to the working directory is used.
    if (fs::is_directory(std::string(VK_SOURCE_DIR) + "/data", ec)) return std::string(VK_SOURCE_DIR) + "/data/registry/house_fighters.json";
#endif
    return "data/registry/house_fighters.json";
}

namespace {

// Appends lines to a file of the data folder, one lock for all threads.
class FileLog {
public:
    explicit FileLog(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}
    ~FileLog() {
        if (file_) std::fclose(file_);
    }
    void line(const std::string& s) {
        std::lock_guard lock(mutex_);
        // A log file that could not be opened drops its lines instead of stopping the registry.
        if (!file_) return;
        std::fprintf(file_, "%s\n", s.c_str());
        std::fflush(file_);
    }

private:
    std::mutex mutex_;
    std::FILE* file_;
};

}  // namespace

// Members are destroyed in the reverse of this order, so a start() that fails midway drops the
// service before the store it was given.
struct EmbeddedRegistry::Impl {
    std::string certFile;
    std::shared_ptr<FileLog> fileLog;
    RegistryStore::LogSink log;
    std::unique_ptr<SqliteStore> store;
    std::unique_ptr<RegistryService> service;
    std::unique_ptr<RegistryServer> server;
    int port = 0;
};

std::unique_ptr<EmbeddedRegistry> EmbeddedRegistry::start(const std::string& dataDir, std::string& error) {
    return start(dataDir, Options{}, error);
}

std::unique_ptr<EmbeddedRegistry> EmbeddedRegistry::start(const std::string& dataDir, const Options& options, std::string& error) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // An existing folder is fine, so this check decides, not the result of the creation.
    if (!fs::is_directory(dataDir, ec)) {
        error = "cannot make the data folder " + dataDir;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (options.log) {
        impl->log = options.log;
    } else {
        impl->fileLog = std::make_shared<FileLog>((fs::path(dataDir) / "registry.log").string());
        // The sink shares ownership of the log, so the file stays open as long as any copy of the
        // sink lives.
        impl->log = [f = impl->fileLog](const std::string& s) { f->line(s); };
    }
    impl->certFile = (fs::path(dataDir) / "registry-cert.pem").string();
    std::string keyFile = (fs::path(dataDir) / "registry-key.pem").string();
    if (!certificateUsable(impl->certFile, keyFile)) {
        impl->log("making a new certificate for the local registry");
        if (!makeSelfSignedCertificate(impl->certFile, keyFile, error)) return nullptr;
    }

    SqliteOptions so;
    so.maxConnections = 8;
    impl->store = SqliteStore::open((fs::path(dataDir) / "registry.db").string(), impl->log, error, so);
    if (!impl->store) return nullptr;

    ServiceConfig config;
    config.log = impl->log;
    config.clock = options.clock;
    impl->service = RegistryService::create(*impl->store, config, error);
    if (!impl->service) return nullptr;
    std::string house = options.houseFightersFile.empty() ? defaultHouseFightersFile() : options.houseFightersFile;
    std::vector<FighterRecord> fighters;
    std::string problems;
    if (!loadHouseFighters(house, fighters, problems)) {
        impl->log("no house fighters: " + problems);
    } else {
        // A load can succeed and still report problems; the fighters it did yield are seeded.
        if (!problems.empty()) impl->log(problems);
        if (!fighters.empty()) impl->service->seed(fighters);
    }

    ServerOptions so2;
    so2.host = "127.0.0.1";
    so2.port = options.port;
    so2.certFile = impl->certFile;
    so2.keyFile = keyFile;
    // The same server and limits as the service's; the one client is the
    // game in the same process, asking a few times a match, so one event
    // loop and two request threads are plenty.
    so2.loops = 1;
    so2.threads = 2;
    impl->server = std::make_unique<RegistryServer>(*impl->service, so2, impl->log);
    if (!impl->server->start(error)) return nullptr;
    // Read back after the start, because a requested port of 0 is replaced by the one actually
    // bound.
    impl->port = impl->server->port();
    return std::unique_ptr<EmbeddedRegistry>(new EmbeddedRegistry(std::move(impl)));
}

EmbeddedRegistry::EmbeddedRegistry(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

EmbeddedRegistry::~EmbeddedRegistry() { stop(); }

std::string EmbeddedRegistry::url() const { return "https://127.0.0.1:" + std::to_string(impl_->port); }
std::string EmbeddedRegistry::certFile() const { return impl_->certFile; }
int EmbeddedRegistry::port() const { return impl_->port; }

// A second call finds null pointers and does nothing. Impl itself stays, so url(), port() and
// certFile() still answer afterwards.
void EmbeddedRegistry::stop() {
    if (impl_->server) impl_->server->stop();
    impl_->server.reset();
    impl_->service.reset();
    impl_->store.reset();
}

}  // namespace vk::registry
