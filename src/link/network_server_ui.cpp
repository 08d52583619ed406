/*
 * Runs one of two roles, picked by isServer each time the component is enabled. The host role
 * takes over the receiver held in LinkWideState or opens a new one, then shows its pad count. The
 * device role opens a MessageClient to the address in the prefs and learns from the handlers
 * registered on it whether the host was reached or lost. A press enters as text, is checked, and
 * leaves as an encoded MyAxisData. Disabling ends the device's connection but leaves the host's
 * receiver listening.
 */
#include "link/network_server_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/fighter_axes.h"
#include "common/saved_keys.h"
#include "link/link_wide_state.h"
#include "link/remote_pad_receiver.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/message_net.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

std::string MyAxisData::encode() const {
    MessageWriter w;
    w.writeFloat(value);
    w.writeText(axis);
    return w.bytes();
}

// Reads in the order encode writes, value then axis, so the two must change together. Bytes left
// over after the axis make it fail. On false the fields may already be partly overwritten and must
// not be used.
bool MyAxisData::decode(std::string_view payload) {
    MessageReader r(payload);
    return r.readFloat(value) && r.readText(axis, kMaxAxisBytes) && r.atEnd() && !axis.empty();
}

const OpTable& NetworkServerUI::opTable() {
    static const OpTable t = OpTable()
                                 .add("SendMyDataMessage", &NetworkServerUI::SendMyDataMessage)
                                 .add("SetupLocalClient", &NetworkServerUI::SetupLocalClient)
                                 .add("leaveLink", &NetworkServerUI::leaveLink);
    return t;
}

const std::vector<std::string>& NetworkServerUI::remoteAxes() {
    // Built once, on the first call, so the returned reference stays good for later callers.
    static const std::vector<std::string> names = [] {
        const auto second = fighterAxisNames("2");
        return std::vector<std::string>(second.begin(), second.end());
    }();
    return names;
}

bool NetworkServerUI::isRemoteAxis(std::string_view name) {
    const auto& n = remoteAxes();
    return std::find(n.begin(), n.end(), name) != n.end();
}

void NetworkServerUI::say(const std::string& s) {
    if (Text* t = statusText.get()) t->text = s;
}

void NetworkServerUI::onEnable() {
    if (isServer)
        startServer();
    else
        startClient();
}

// --- host end ------------------------------------------------------------------------

void NetworkServerUI::startServer() {
    Engine& e = engine();
    isServer = true;
    isClient = false;
    if (receiver_ && receiver_->listening()) return;  // enabled again: already listening
    LinkWideState& wide = e.shared<LinkWideState>();
    // A kept receiver that no longer listens is passed over: a new one is made below and, with
    // keepAcrossLoads, takes its place in the shared state.
    if (keepAcrossLoads && wide.pads && wide.pads->listening()) {
        // The link outlived a reload of the scene: its pads are still ours.
        receiver_ = wide.pads;
        receiver_->owner = this;
        e.log().line("Remote controls kept: " + std::to_string(receiver_->padCount()) + " pad(s) still connected");
        padsChanged();
        return;
    }
    auto r = std::make_shared<RemotePadReceiver>(e);
    std::string error;
    // On failure receiver_ stays empty, so the port and pad count read 0 and the next enable tries
    // again.
    if (!r->listen(e.network().settings().listenAddress, port, maxPads, error)) {
        e.log().line("Socket error: " + error);
        say("Remote pads cannot connect: " + error);
        return;
    }
    r->owner = this;
    receiver_ = r;
    if (keepAcrossLoads) wide.pads = r;
    padsChanged();
}

void NetworkServerUI::OnRecievingData(const NetMessage& message) {
    if (!receiver_) return;
    receiver_->take(message);
    m_Axis_V2 = receiver_->lastAxis();
}

void NetworkServerUI::padsChanged() {
    if (!isServer) return;
    const int n = padCount();
    say(n == 0 ? "No remote pad connected yet"
               : n == 1 ? "1 remote pad connected: it drives player 2"
                        : std::to_string(n) + " remote pads connected: they drive player 2");
}

void NetworkServerUI::leaveLink() {
    LinkWideState& wide = engine().shared<LinkWideState>();
    if (receiver_) {
        // Cleared before the close, so the receiver no longer has this component to report to
        // while its pads are cut off.
        receiver_->owner = nullptr;
        receiver_->close();
        // Compared while receiver_ is still set; a different receiver in the shared state is left
        // alone.
        if (wide.pads == receiver_.shared()) wide.pads.reset();
        receiver_.reset();
    }
    engine().log().line("Left the link");
    // Switched on again, with a fresh receiver, when the host screen next opens.
    gameObject()->setActive(false);
}

uint16_t NetworkServerUI::listeningPort() const { return receiver_ ? receiver_->localPort() : 0; }
int NetworkServerUI::padCount() const { return receiver_ ? receiver_->padCount() : 0; }

// --- device end ------------------------------------------------------------------------

void NetworkServerUI::startClient() {
    Engine& e = engine();
    if (GameObject* box = lostHostBox.get()) box->setActive(false);
    auto c = std::make_shared<MessageClient>(e.network());
    // Both handlers are in place before connect, so an early event finds them.
    c->registerHandler(MsgType::Connect, [this](const NetMessage& m) { OnConnected(m); });
    c->registerHandler(MsgType::Disconnect, [this](const NetMessage&) {
        engine().log().line("Disconnected from server");
        lostHost("Lost the host: it has left the link or cannot be reached");
    });
    myClient = c;
    const std::string host = e.prefs().getString(keys::ServerIP, defaults::ServerIP);
    host_ = host;
    std::string error;
    if (!c->connect(host, port, error)) {
        e.log().line("Socket error: " + error);
        lostHost("Cannot reach the host: " + error);
    } else {
        // A true return does not yet mean connected: this text stands until OnConnected or
        // lostHost replaces it.
        say("Reaching the host at " + host + "...");
    }
    isServer = false;
    isClient = true;
}

void NetworkServerUI::lostHost(const std::string& why) {
    say(why);
    if (GameObject* box = lostHostBox.get()) box->setActive(true);
}

void NetworkServerUI::OnConnected(const NetMessage&) {
    engine().log().line("Connected to server");
    say("Player 2's pad: connected to host " + host_);
}

void NetworkServerUI::SendMyDataMessage(const std::string& data) {
    MyAxisData d;
    // Split at the last tab: "Axis\t0.5" gives tab 4, axis "Axis" and number "0.5". A tab at 0
    // would mean an empty axis, which decode refuses.
    const size_t tab = data.rfind('\t');
    if (tab == std::string::npos || tab == 0) {
        engine().log().line("SendMyDataMessage: expected \"axis<tab>value\"");
        return;
    }
    d.axis = data.substr(0, tab);
    const std::string num = data.substr(tab + 1);
    char* end = nullptr;
    d.value = std::strtof(num.c_str(), &end);
    // The end check refuses trailing text such as "0.5x"; isfinite refuses "nan", "inf" and
    // numbers too large for a float, all of which strtof accepts. The range is not checked here,
    // so 3 is still sent.
    if (num.empty() || end != num.c_str() + num.size() || !std::isfinite(d.value) ||
        d.axis.size() > MyAxisData::kMaxAxisBytes) {
        engine().log().line("SendMyDataMessage: not a press: \"" + data.substr(0, 80) + "\"");
        return;
    }
    std::string error;
    if (!myClient || !myClient->send(MyMsgType::ID, d.encode(), error)) {
        int quiet = 0;
        if (dropLog_.allow(engine().time().unscaledTime(), quiet))
            engine().log().line("Press not sent: " + (myClient ? error : std::string("no connection")));
    }
}

void NetworkServerUI::SetupLocalClient() {
    // The host end of this program, if one listens; else the configured port.
    uint16_t p = port;
    // The search does not stop at the first match: with several listening, the last one found
    // gives the port.
    for (GameObject* root : scene().roots())
        for (NetworkServerUI* n : root->getComponentsInChildren<NetworkServerUI>(true))
            if (n != this && n->listeningPort()) p = n->listeningPort();
    auto c = std::make_shared<MessageClient>(engine().network());
    // With no Disconnect handler, losing this connection does not bring up lostHostBox.
    c->registerHandler(MsgType::Connect, [this](const NetMessage& m) { OnConnected(m); });
    myClient = c;
    std::string error;
    if (!c->connect("127.0.0.1", p, error)) engine().log().line("Socket error: " + error);
}

// Device end: leaving the pad (the screen closes, or it looks for a host
// again) closes its connection, so the host lets go of what it held.
void NetworkServerUI::onDisable() {
    // The host end keeps its receiver while disabled, which is why startServer first checks for
    // one already listening.
    if (isServer || !myClient) return;
    myClient->disconnect();
    myClient.reset();
}

void NetworkServerUI::onDestroy() {
    myClient.reset();
    if (!receiver_) return;
    // Needed for a kept receiver too: it outlives this object and would otherwise point at a
    // destroyed owner until the next startServer sets a new one.
    receiver_->owner = nullptr;
    // A kept receiver stays with the link; any other goes with its object.
    if (engine().shared<LinkWideState>().pads != receiver_.shared()) receiver_->close();
    receiver_.reset();
}

}  // namespace vk
