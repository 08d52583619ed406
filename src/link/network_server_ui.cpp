#include "link/network_server_ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "flow/saved_keys.h"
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

bool MyAxisData::decode(std::string_view payload) {
    MessageReader r(payload);
    return r.readFloat(value) && r.readText(axis, kMaxAxisBytes) && r.atEnd() && !axis.empty();
}

const OpTable& NetworkServerUI::opTable() {
    static const OpTable t = OpTable()
                                 .add("SendMyDataMessage", &NetworkServerUI::SendMyDataMessage)
                                 .add("SetupLocalClient", &NetworkServerUI::SetupLocalClient);
    return t;
}

const std::vector<std::string>& NetworkServerUI::remoteAxes() {
    static const std::vector<std::string> names = {"Horizontal2", "Vertical2", "HighPunch2", "LowPunch2", "LowKick2",
                                                   "HighKick2",   "SuperCharge2", "Block2", "Taunt2",    "Power2"};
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
    if (server_ && server_->listening()) return;  // enabled again: already listening
    auto s = std::make_shared<MessageServer>(e.network());
    s->registerHandler(MyMsgType::ID, [this](const NetMessage& m) { OnRecievingData(m); });
    s->registerHandler(MsgType::Disconnect, [this](const NetMessage& m) { padLeft(m.connectionId); });
    s->registerHandler(MsgType::Connect, [this](const NetMessage&) { engine().log().line("Remote pad connected"); });
    std::string error;
    if (!s->listen(e.network().settings().listenAddress, port, maxPads, error)) {
        e.log().line("Socket error: " + error);
        return;
    }
    server_ = s;
    // The axes exist on the host before any press arrives, so the fighter
    // and the presses meet on the same names.
    Input& in = e.input();
    for (const auto& a : remoteAxes())
        if (!in.virtualAxisExists(a)) {
            in.registerVirtualAxis(a);
            madeAxes_.push_back(a);
        }
    e.log().line("Remote controls listening on port " + std::to_string(s->localPort()));
}

void NetworkServerUI::dropped(const std::string& why) {
    int quiet = 0;
    if (dropLog_.allow(engine().time().unscaledTime(), quiet))
        engine().log().line("Remote press dropped: " + why +
                            (quiet ? " (" + std::to_string(quiet) + " more dropped before it)" : ""));
}

void NetworkServerUI::OnRecievingData(const NetMessage& message) {
    MyAxisData d;
    if (!d.decode(message.payload)) {
        dropped("malformed message of " + std::to_string(message.payload.size()) + " bytes");
        return;
    }
    if (!isRemoteAxis(d.axis)) {
        dropped("axis \"" + d.axis.substr(0, 32) + "\" is not one a remote pad drives");
        return;
    }
    if (!std::isfinite(d.value) || d.value < -1.f || d.value > 1.f) {
        dropped("value out of range for " + d.axis);
        return;
    }
    m_Axis_V2 = d.axis;
    engine().input().setVirtualAxis(m_Axis_V2, d.value);
    auto& mine = held_[message.connectionId];
    if (d.value != 0.f)
        mine[d.axis] = d.value;
    else
        mine.erase(d.axis);
}

// A pad that went away mid-press lets go of what it held, unless another
// pad still holds the same axis.
void NetworkServerUI::padLeft(int connectionId) {
    auto it = held_.find(connectionId);
    engine().log().line("Remote pad disconnected");
    if (it == held_.end()) return;
    std::map<std::string, float> axes = std::move(it->second);
    held_.erase(it);
    Input& in = engine().input();
    for (const auto& [axis, v] : axes) {
        bool other = false;
        for (const auto& [id, h] : held_) other = other || h.count(axis);
        if (other) continue;
        in.setVirtualAxis(axis, 0.f);
        engine().log().line("Released " + axis + " of a pad that went away");
    }
}

void NetworkServerUI::releaseAll() {
    Input& in = engine().input();
    for (const auto& [id, axes] : held_)
        for (const auto& [axis, v] : axes) in.setVirtualAxis(axis, 0.f);
    held_.clear();
}

uint16_t NetworkServerUI::listeningPort() const { return server_ ? server_->localPort() : 0; }
int NetworkServerUI::padCount() const { return server_ ? server_->connectionCount() : 0; }

// --- device end ------------------------------------------------------------------------

void NetworkServerUI::startClient() {
    Engine& e = engine();
    auto c = std::make_shared<MessageClient>(e.network());
    c->registerHandler(MsgType::Connect, [this](const NetMessage& m) { OnConnected(m); });
    c->registerHandler(MsgType::Disconnect, [this](const NetMessage&) {
        engine().log().line("Disconnected from server");
        say("Lost the host");
    });
    myClient = c;
    const std::string host = e.prefs().getString(keys::ServerIP, defaults::ServerIP);
    std::string error;
    if (!c->connect(host, port, error)) {
        e.log().line("Socket error: " + error);
        say("Cannot reach the host: " + error);
    } else {
        say("Reaching the host at " + host + "...");
    }
    isServer = false;
    isClient = true;
}

void NetworkServerUI::OnConnected(const NetMessage&) {
    engine().log().line("Connected to server");
    say("Player 2 pad: connected");
}

void NetworkServerUI::SendMyDataMessage(const std::string& data) {
    MyAxisData d;
    const size_t tab = data.rfind('\t');
    if (tab == std::string::npos || tab == 0) {
        engine().log().line("SendMyDataMessage: expected \"axis<tab>value\"");
        return;
    }
    d.axis = data.substr(0, tab);
    const std::string num = data.substr(tab + 1);
    char* end = nullptr;
    d.value = std::strtof(num.c_str(), &end);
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
    for (GameObject* root : scene().roots())
        for (NetworkServerUI* n : root->getComponentsInChildren<NetworkServerUI>(true))
            if (n != this && n->listeningPort()) p = n->listeningPort();
    auto c = std::make_shared<MessageClient>(engine().network());
    c->registerHandler(MsgType::Connect, [this](const NetMessage& m) { OnConnected(m); });
    myClient = c;
    std::string error;
    if (!c->connect("127.0.0.1", p, error)) engine().log().line("Socket error: " + error);
}

void NetworkServerUI::onDestroy() {
    releaseAll();
    if (server_) server_->stop();
    server_.reset();
    for (const auto& a : madeAxes_) engine().input().removeVirtualAxis(a);
    madeAxes_.clear();
    myClient.reset();
}

}  // namespace vk
