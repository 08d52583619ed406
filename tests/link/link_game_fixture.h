#pragma once
// The whole game scene on an engine whose link stays on loopback (its own
// free ports), walked the way a player does: buttons pressed by name
// through the UI, keys tapped. A host and a pad are two of these, stepped
// together.
#include <memory>
#include <string>

#include "link/link_menu.h"
#include "link_fixture.h"
#include "match/game_controller.h"
#include "platform/engine.h"

namespace vk::test {

class LinkGame {
public:
    explicit LinkGame(const LinkPorts& ports);

    Engine& engine() { return *e; }
    // The controller and the link's menu of the scene loaded now (again after a reload).
    void findScene();
    // One frame of this engine and of `other` (the other machine), with a
    // short real pause so that the sockets move.
    void step(int frames = 1, LinkGame* other = nullptr);
    void seconds(float s, LinkGame* other = nullptr) { step(static_cast<int>(s * 64.f + 0.5f), other); }
    // A pointer press on the named control (it must be shown and on top).
    void click(const std::string& name, LinkGame* other = nullptr);
    bool reachable(const std::string& name);
    void tapKey(const std::string& key, LinkGame* other = nullptr);
    static bool shown(const ObjRef& o) { return o && o->activeInHierarchy(); }
    // The intro played out, then the title pressed away.
    void toMainMenu();
    // The text of the named label.
    std::string textOf(const std::string& name);

    std::unique_ptr<Engine> e;
    GameController* gc = nullptr;
    LinkMenu* menu = nullptr;
};

}  // namespace vk::test
