/*
 * Ties operation names to the probe's methods, so a call made by name leaves a line in that
 * probe's journal, if it has one.
 */
#include "probe.h"

namespace vktest {

const vk::OpTable& Probe::opTable() {
    // Built once, on the first call, and static so that the reference returned stays valid
    // afterwards.
    static const vk::OpTable t = vk::OpTable()
                                     .add("ping", &Probe::ping)
                                     .add("pong", &Probe::pong)
                                     .add("takeInt", &Probe::takeInt)
                                     .add("takeFloat", &Probe::takeFloat)
                                     .add("takeBool", &Probe::takeBool)
                                     .add("takeText", &Probe::takeText)
                                     .add("takeObject", &Probe::takeObject);
    return t;
}

}  // namespace vktest
