/*
 * Lists Quit in the operation table under its name and passes the call on to the device.
 */
#include "flow/application_manager.h"

#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

const OpTable& ApplicationManager::opTable() {
    static const OpTable t = OpTable().add("Quit", &ApplicationManager::Quit);
    return t;
}

void ApplicationManager::Quit() { engine().device().quit(); }

}  // namespace vk
