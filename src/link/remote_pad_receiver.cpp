#include "link/remote_pad_receiver.h"

#include <cmath>
#include <cstdio>

#include "link/network_server_ui.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/message_net.h"

namespace vk {

RemotePadReceiver::RemotePadReceiver(Engine& engine) : engine_(engine) {}

RemotePadReceiver::~RemotePadReceiver() { close(); }

bool RemotePadReceiver::listen(const std::string& address, uint16_t port, int maxPads, std::string& error) {
    close();
    auto s = std::make_unique<MessageServer>(engine_.network());
    // The handlers hold the receiver weakly: a message that comes in after it
    // has gone finds nobody, and one that comes while no scene object shows
    // it (a reload under way) is still taken.
    std::weak_ptr<RemotePadReceiver> weak = weak_from_this();
    s->registerHandler(MyMsgType::ID, [weak](const NetMessage& m) {
        auto r = weak.lock();
        if (!r) return;
        if (r->owner)
            r->owner->OnRecievingData(m);
        else
            r->take(m);
    });
    s->registerHandler(MsgType::Disconnect, [weak](const NetMessage& m) {
        if (auto r = weak.lock()) r->padLeft(m.connectionId);
    });
    s->registerHandler(MsgType::Connect, [weak](const NetMessage&) {
        auto r = weak.lock();
        if (!r) return;
        r->engine_.log().line("Remote pad connected");
        if (r->owner) r->owner->padsChanged();
    });
    if (!s->listen(address, port, maxPads, error)) return false;
    server_ = std::move(s);
    // The axes exist on the host before any press arrives, so the fighter
    // and the presses meet on the same names.
    Input& in = engine_.input();
    for (const auto& a : NetworkServerUI::remoteAxes())
        if (!in.virtualAxisExists(a)) {
            in.registerVirtualAxis(a);
            madeAxes_.push_back(a);
        }
    engine_.log().line("Remote controls listening on port " + std::to_string(server_->localPort()));
    return true;
}

bool RemotePadReceiver::listening() const { return server_ && server_->listening(); }
uint16_t RemotePadReceiver::localPort() const { return server_ ? server_->localPort() : 0; }
int RemotePadReceiver::padCount() const { return server_ ? server_->connectionCount() : 0; }

void RemotePadReceiver::dropped(const std::string& why) {
    int quiet = 0;
    if (dropLog_.allow(engine_.time().unscaledTime(), quiet))
        engine_.log().line("Remote press dropped: " + why +
                           (quiet ? " (" + std::to_string(quiet) + " more dropped before it)" : ""));
}

// What the host took from a pad, for whoever follows the log: a held
// button is one message, so this is a line per press, at most one a second
// per axis.
void RemotePadReceiver::taken(const std::string& axis, float value) {
    if (value == 0.f) return;
    auto it = takenLog_.try_emplace(axis, 1.0).first;
    int quiet = 0;
    if (!it->second.allow(engine_.time().unscaledTime(), quiet)) return;
    char v[16];
    std::snprintf(v, sizeof v, "%g", static_cast<double>(value));
    std::string line = "Remote press taken: " + axis + " = " + v;
    if (quiet) line += " (and " + std::to_string(quiet) + " more of it since the last line)";
    engine_.log().line(line);
}

void RemotePadReceiver::take(const NetMessage& message) {
    MyAxisData d;
    if (!d.decode(message.payload)) {
        dropped("malformed message of " + std::to_string(message.payload.size()) + " bytes");
        return;
    }
    if (!NetworkServerUI::isRemoteAxis(d.axis)) {
        dropped("axis \"" + d.axis.substr(0, 32) + "\" is not one a remote pad drives");
        return;
    }
    if (!std::isfinite(d.value) || d.value < -1.f || d.value > 1.f) {
        dropped("value out of range for " + d.axis);
        return;
    }
    lastAxis_ = d.axis;
    engine_.input().setVirtualAxis(d.axis, d.value);
    auto& mine = held_[message.connectionId];
    if (d.value != 0.f)
        mine[d.axis] = d.value;
    else
        mine.erase(d.axis);
    taken(d.axis, d.value);
}

// A pad that went away mid-press lets go of what it held, unless another
// pad still holds the same axis.
void RemotePadReceiver::padLeft(int connectionId) {
    engine_.log().line("Remote pad disconnected");
    auto it = held_.find(connectionId);
    if (it != held_.end()) {
        std::map<std::string, float> axes = std::move(it->second);
        held_.erase(it);
        Input& in = engine_.input();
        for (const auto& [axis, v] : axes) {
            bool other = false;
            for (const auto& [id, h] : held_) other = other || h.count(axis);
            if (other) continue;
            in.setVirtualAxis(axis, 0.f);
            engine_.log().line("Released " + axis + " of a pad that went away");
        }
    }
    if (owner) owner->padsChanged();
}

void RemotePadReceiver::releaseAll() {
    Input& in = engine_.input();
    for (const auto& [id, axes] : held_)
        for (const auto& [axis, v] : axes) in.setVirtualAxis(axis, 0.f);
    held_.clear();
}

void RemotePadReceiver::close() {
    releaseAll();
    if (server_) {
        server_->stop();
        server_.reset();
        engine_.log().line("Remote controls closed");
    }
    for (const auto& a : madeAxes_) engine_.input().removeVirtualAxis(a);
    madeAxes_.clear();
}

}  // namespace vk
