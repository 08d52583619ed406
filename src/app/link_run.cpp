// The local link run straight from the command line: --link-host opens the
// game scene on its host screen, --link-device on its pad screen (player 2's
// pad), past the intro and the main menu; everything after that is the
// game's own flow. Headless, the engine loop runs paced in real time (its
// peers are real machines) until it is stopped or --frames runs out.
//
// With --link-commands the run also takes one command a line on standard
// input, so a script or a test can drive a headless host or pad:
//   activity N       host: press the activity button N
//   press AXIS       device: hold the pad button that drives AXIS
//   release AXIS     device: let go of it
//   connect          device: the connect button
//   click NAME       press the shown control of that name, as a pointer would
//   quit             end the run
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/options.h"
#include "flow/game_scene.h"
#include "flow/ui_clicks.h"
#include "flow/axis_touch_button.h"
#include "link/link_screens.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/menu_scene_server.h"
#include "platform/behaviour.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/net.h"
#include "platform/scene.h"

namespace vk::app {

namespace {

void applyLinkSettings(Engine& engine, const Options& o) {
    NetworkSettings& s = engine.network().settings();
    if (!o.linkBroadcast.empty()) s.broadcastAddress = o.linkBroadcast;
    if (!o.linkListen.empty()) s.listenAddress = o.linkListen;
    if (o.linkDiscoveryPort > 0) s.discoveryPort = static_cast<uint16_t>(o.linkDiscoveryPort);
    if (o.linkPort > 0) s.sessionPort = static_cast<uint16_t>(o.linkPort);
    if (o.linkPadPort > 0) s.messagePort = static_cast<uint16_t>(o.linkPadPort);
}

// Reads whatever standard input holds without waiting and runs each
// complete line. False once input asks to quit (or has closed).
class CommandReader {
public:
    bool step(Engine& engine) {
        if (closed_) return true;
        for (;;) {
            pollfd p{STDIN_FILENO, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) return true;
            char buf[256];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                closed_ = true;  // the driver went away; the run goes on until stopped
                return true;
            }
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\n') {
                    if (line_.size() < 200) line_.push_back(buf[i]);
                    continue;
                }
                if (!run(engine, line_)) return false;
                line_.clear();
            }
        }
    }

private:
    bool run(Engine& e, const std::string& line) {
        auto arg = [&](const char* cmd) -> const char* {
            size_t n = std::char_traits<char>::length(cmd);
            return line.compare(0, n, cmd) == 0 && line.size() > n && line[n] == ' ' ? line.c_str() + n + 1 : nullptr;
        };
        Scene& s = e.scene();
        auto find = [&s]<class T>(T*) -> T* {
            for (GameObject* root : s.roots())
                if (T* t = root->getComponentInChildren<T>(true)) return t;
            return nullptr;
        };
        if (line == "quit") return false;
        if (const char* n = arg("activity")) {
            auto* server = find(static_cast<MenuSceneServer*>(nullptr));
            if (server) server->sendActivityNumber(std::atoi(n));
            else e.log().line("command: no link host here");
        } else if (const char* a = arg("press"); a || arg("release")) {
            const bool down = a != nullptr;
            std::string axis = down ? a : arg("release");
            AxisTouchButton* hit = nullptr;
            for (GameObject* root : s.roots())
                for (AxisTouchButton* b : root->getComponentsInChildren<AxisTouchButton>(true))
                    if (!hit && b->axisName == axis && b->isActiveAndEnabled()) hit = b;
            if (!hit) e.log().line("command: no pad button for " + axis + " is shown");
            else if (down) hit->onPointerDown();
            else hit->onPointerUp();
        } else if (const char* name = arg("click")) {
            std::string why;
            if (!clickByName(e, name, &why)) e.log().line("command: cannot click: " + why);
        } else if (line == "connect") {
            auto* r = find(static_cast<MenuSceneClientBroadcastReceiver*>(nullptr));
            if (r) r->connectToMainServer();
            else e.log().line("command: no link device here");
        } else if (!line.empty()) {
            e.log().line("command: not understood: " + line.substr(0, 60));
        }
        return true;
    }
    std::string line_;
    bool closed_ = false;
};

}  // namespace

void buildLinkScene(Engine& engine, const Options& o) {
    applyLinkSettings(engine, o);
    Scene& s = engine.scene();
    registerGameScenes(s);
    s.loadSceneNow(kGameSceneIndex);
    // The host's two-player choice opens with --p1 and --p2 (0 and 1 unless
    // given), so a host with no one at its keyboard can start the fight.
    if (!openLinkScreenNow(engine, o.linkHost, o.linkHost ? o.p1 : -1, o.linkHost ? o.p2 : -1))
        engine.log().line("The game scene has no local link screens");
}

int runLink(const Options& o) {
    auto engine = makeEngine(o);
    buildLinkScene(*engine, o);
    const NetworkSettings& net = engine->network().settings();
    engine->log().line(std::string("vornakeltrix link ") + (o.linkHost ? "host" : "device") + ": broadcast " +
                       net.broadcastAddress + ", discovery port " + std::to_string(net.discoveryPort) +
                       ", session port " + std::to_string(net.sessionPort) + ", pad port " +
                       std::to_string(net.messagePort));
    using Clock = std::chrono::steady_clock;
    constexpr float kFrame = 1.f / 60.f;
    auto next = Clock::now();
    CommandReader commands;
    for (int i = 0; o.frames < 0 || i < o.frames; ++i) {
        if (engine->device().quitRequested()) break;
        if (o.linkCommands && !commands.step(*engine)) break;
        engine->frame(kFrame);
        next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
        auto now = Clock::now();
        if (next < now) next = now;  // late: do not try to catch up
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace vk::app
