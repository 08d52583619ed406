#pragma once
// Quit (from a menu button) ends the application after the current frame.
#include "platform/behaviour.h"

namespace vk {

class ApplicationManager : public ComponentOf<ApplicationManager, Behaviour> {
public:
    static constexpr const char* kTypeName = "ApplicationManager";
    VK_DECLARE_OPS
    void Quit();
};

}  // namespace vk
