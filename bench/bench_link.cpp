// A remote pad's press on loopback, from the device's button to the host's
// virtual axis. The host is either pumped as fast as it can go
// (BM_PressToHostAxis: the link alone) or runs whole engine frames
// back to back (BM_PressToHostAxisInFrames: what a running game adds).
// Each iteration is one press or release; the counters give the median and
// the 99th percentile in microseconds. Target: under 1 ms plus one frame.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/saved_keys.h"
#include "flow/axis_touch_button.h"
#include "link/link_device_screen.h"
#include "link/menu_scene_client_broadcast_receiver.h"
#include "link/network_server_ui.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/message_net.h"
#include "platform/net.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace {

using namespace vk;
using Clock = std::chrono::steady_clock;

// The port in the zeroed address is 0, so bind lets the kernel pick a free one and getsockname
// reads it back. The socket is closed before the return so that the host can bind that number
// itself.
uint16_t freeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

std::unique_ptr<Engine> loopbackEngine(uint16_t padPort) {
    EngineConfig c;
    c.logToStderr = false;
    auto e = std::make_unique<Engine>(c);
    NetworkSettings& s = e->network().settings();
    s.broadcastAddress = "127.255.255.255";
    s.listenAddress = "127.0.0.1";
    s.messagePort = padPort;
    return e;
}

void pressRoundTrips(benchmark::State& state, bool wholeFrames) {
    const uint16_t port = freeUdpPort();
    auto host = loopbackEngine(port);
    GameObject* rc = host->scene().createObject("LinkRemoteControls");
    // The object stays inactive until isServer and port are set, so the component first becomes
    // active with its settings in place.
    rc->setActive(false);
    auto* pads = rc->addComponent<NetworkServerUI>();
    pads->isServer = true;
    pads->port = port;
    rc->setActive(true);

    auto device = loopbackEngine(port);
    // Stored before the screen is built and activated, so that the host's address is there
    // whenever the pad's link looks for it.
    device->prefs().setString(keys::ServerIP, "127.0.0.1");
    LinkDeviceScreen pad = buildLinkDeviceScreen(device->scene());
    pad.receiver->setEnabled(false);
    pad.controls->setActive(true);
    pad.remotePad->setActive(true);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Both engines share this thread, so they must take turns for the connection to come about.
    // myClient may still be null, hence the test before isConnected().
    while (!(pad.padLink->myClient && pad.padLink->myClient->isConnected()) && Clock::now() < deadline) {
        host->frame(1.f / 60.f);
        device->frame(1.f / 60.f);
    }
    if (!pad.padLink->myClient || !pad.padLink->myClient->isConnected()) {
        state.SkipWithError("the pad did not connect");
        return;
    }
    AxisTouchButton* punch = pad.button("HighPunch2");
    Input& in = host->input();
    std::vector<double> us;
    bool down = false;
    for (auto _ : state) {
        // Alternating makes each iteration wait for a change: the first for 0 to 1, the next for 1
        // to 0. Pressing twice would find the axis already at the wanted value.
        down = !down;
        const float want = down ? 1.f : 0.f;
        const auto t0 = Clock::now();
        if (down)
            punch->onPointerDown();
        else
            punch->onPointerUp();
        // A lost press ends its iteration after a second instead of hanging the run, and is then
        // recorded as about 1,000,000 us.
        const auto give_up = t0 + std::chrono::seconds(1);
        while (in.virtualAxis("HighPunch2") != want && Clock::now() < give_up) {
            if (wholeFrames)
                host->frame(1.f / 60.f);
            else
                host->network().pump();
            device->network().pump();  // the device's acknowledgements
        }
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        us.push_back(s * 1e6);
    }
    std::sort(us.begin(), us.end());
    // With no samples, size() - 1 would wrap round. With 200 sorted samples the median is entry
    // 100 and the 99th percentile entry 198.
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}

void BM_PressToHostAxis(benchmark::State& state) { pressRoundTrips(state, false); }
void BM_PressToHostAxisInFrames(benchmark::State& state) { pressRoundTrips(state, true); }

// UseManualTime makes the library go by the seconds given to SetIterationTime.
BENCHMARK(BM_PressToHostAxis)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PressToHostAxisInFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
