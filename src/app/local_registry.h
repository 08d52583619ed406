#pragma once
// The game's own registry: with no registry set (no --registry, no
// VORNAKELTRIX_REGISTRY), the runs that lead to the menus start the
// registry service in this process, on a loopback port, with its database
// and certificate in the player's data folder, and point the online client
// at it with that certificate pinned. Online play then works with nothing
// else to start. Runs that never go online (the exhibition, --list-fighters,
// the link runs) do not start it.
#include <memory>

#include "app/options.h"

namespace vk {
class Engine;
namespace registry {
class EmbeddedRegistry;
}
}  // namespace vk

namespace vk::app {

// Keeps the service running; stopping it (the destructor) waits for its
// threads. Destroy it before the engine: its log goes to the engine's log.
class LocalRegistry {
public:
    explicit LocalRegistry(std::unique_ptr<registry::EmbeddedRegistry> r);
    ~LocalRegistry();
    LocalRegistry(const LocalRegistry&) = delete;
    LocalRegistry& operator=(const LocalRegistry&) = delete;

private:
    std::unique_ptr<registry::EmbeddedRegistry> registry_;
};

// Whether these options leave the registry to the game: no --registry flag
// and no VORNAKELTRIX_REGISTRY in the environment.
bool wantsLocalRegistry(const Options& o);

// Starts the service when wanted and sets the engine's registry address.
// Null when not wanted or when it cannot start (said in the log; online
// requests then fail and say so, the rest of the game is untouched).
std::unique_ptr<LocalRegistry> startLocalRegistry(Engine& engine, const Options& o);

}  // namespace vk::app
