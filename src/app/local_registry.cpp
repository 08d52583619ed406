#include "app/local_registry.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "online/registry_address.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "registry/embedded_registry.h"

namespace vk::app {

LocalRegistry::LocalRegistry(std::unique_ptr<registry::EmbeddedRegistry> r) : registry_(std::move(r)) {}

LocalRegistry::~LocalRegistry() {
    if (registry_) registry_->stop();
}

bool wantsLocalRegistry(const Options& o) {
    if (!o.registry.empty()) return false;
    const char* env = std::getenv("VORNAKELTRIX_REGISTRY");
    // A refused VORNAKELTRIX_REGISTRY still says the player meant another
    // registry: the game reports that and stays without one.
    return !(env && *env);
}

std::unique_ptr<LocalRegistry> startLocalRegistry(Engine& engine, const Options& o) {
    if (!wantsLocalRegistry(o)) return nullptr;
    const std::string& dataDir = engine.config().dataDir;
    Log& log = engine.log();
    if (dataDir.empty()) {
        log.line("local registry: no data folder to keep it in; online play is off");
        return nullptr;
    }
    registry::EmbeddedRegistry::Options opt;
    opt.houseFightersFile = engine.config().contentDir + "/registry/house_fighters.json";
    // The service's threads write here too: Log::line takes a lock.
    opt.log = [&log](const std::string& line) { log.line("local registry: " + line); };
    // Measured at a few milliseconds (bench_embedded_registry: a first start
    // with a new certificate and database included), so it starts here, on
    // the main thread, before the first frame, and the address is set
    // before anything can ask for it.
    const auto t0 = std::chrono::steady_clock::now();
    std::string error;
    auto r = registry::EmbeddedRegistry::start(dataDir, opt, error);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    if (!r) {
        log.line("local registry: cannot start (" + error + "); online play is off");
        return nullptr;
    }
    engine.shared<RegistryAddress>() = RegistryAddress{r->url(), r->certFile()};
    log.line("local registry at " + r->url() + " (data in " + dataDir + ", up in " + std::to_string(ms) + " ms)");
    return std::make_unique<LocalRegistry>(std::move(r));
}

}  // namespace vk::app
