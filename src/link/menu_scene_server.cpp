#include "link/menu_scene_server.h"

#include "common/saved_keys.h"
#include "link/menu_scene_server_broadcaster.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tcp.h"
#include "platform/ui.h"

namespace vk {

const OpTable& MenuSceneServer::opTable() {
    static const OpTable t = OpTable()
                                 .add("startListening", &MenuSceneServer::startListening)
                                 .add("sendActivityNumber", &MenuSceneServer::sendActivityNumber)
                                 .add("showConnectedDevices", &MenuSceneServer::showConnectedDevices)
                                 .add("closeDeviceListPanel", &MenuSceneServer::closeDeviceListPanel);
    return t;
}

void MenuSceneServer::visitRefs(RefVisitor& v) {
    v(newUITextBox);
    v(connectedDevicesList);
    v(devicesListPanel);
    v(newDeviceNotify);
    v(newDeviceText);
    v(menusceneBroadcaster);
    v(playersObj);
    v(remoteControls);
    v(activityStartedTarget);
    for (auto& c : clients) v(c.myObj);
    v(addedClients);
}

void MenuSceneServer::start() {
    startedOnce_ = true;
    open();
}

// The host screen is a screen of the game scene: each time it opens again
// the session starts afresh, as it did at its first start.
void MenuSceneServer::onEnable() {
    if (startedOnce_ && !opened_) open();
}

// Leaving the host screen ends the session: no more devices are taken and
// those listed are let go.
void MenuSceneServer::onDisable() {
    if (!opened_) return;
    opened_ = false;
    serverStarted = false;
    std::string ignored;
    if (gate_) {
        std::lock_guard lock(gate_->mutex);
        listenerStopped_ = true;
        for (auto& c : clients)
            if (c.tcp) c.tcp->close(ignored);
        clients.clear();
        for (const ObjRef& row : addedClients) scene().destroy(row.get());
        addedClients.clear();
        if (server) {
            server->stop(ignored);
            ownListenerClosing_ = true;
        }
        server.reset();
    }
    listenRetries_ = 0;
    engine().log().line("Server Stopped");
}

void MenuSceneServer::open() {
    opened_ = true;
    if (GameObject* rc = remoteControls.get()) rc->setActive(true);

    serverStarted = false;
    connectedToClient = false;
    switchingDone = false;
    acceptedTotal_ = 0;  // a new session counts its devices from 1 again
    if (!gate_) {
        auto g = std::make_shared<Gate>();
        g->owner = this;
        gate_ = g;
    }
    if (GameObject* n = newDeviceNotify.get()) n->setActive(false);

    {
        std::lock_guard lock(gate_->mutex);
        listenerStopped_ = false;
        addedClients.clear();
        clients.clear();
        disconnectList.clear();
    }
    std::string error;
    if (listen(error)) {
        listenRetries_ = 0;
    } else {
        // The last session's listener closes on the network worker a moment
        // after the screen goes; opened again at once, its port may still be
        // taken. Tried again each physics step for a while: said only if it
        // stays taken. Anything else is said at once.
        listenRetries_ = kListenRetrySteps;
        if (!ownListenerClosing_) engine().log().line("Socket error: " + error);
    }
    serverStarted = true;
}

bool MenuSceneServer::listen(std::string& error) {
    Engine& e = engine();
    // The worker reads the listener in an accept completion: it changes
    // under the lock (a late completion of the last session's listener may
    // come at any time).
    auto listener = std::make_shared<TcpListener>(e.network());
    const bool listening = listener->start(e.network().settings().listenAddress, port, error);
    {
        std::lock_guard lock(gate_->mutex);
        std::string ignored;
        if (server && !server->stop(ignored)) e.log().line("Listener not stopped: " + ignored);
        if (listening)
            server = listener;
        else
            server.reset();
    }
    if (!listening) return false;
    ownListenerClosing_ = false;
    startListening();
    e.log().line("Server Started");
    return true;
}

void MenuSceneServer::retryListen() {
    std::string error;
    if (listen(error)) {
        listenRetries_ = 0;
        return;
    }
    if (--listenRetries_ > 0) return;
    if (ownListenerClosing_) engine().log().line("Socket error: " + error);
    ownListenerClosing_ = false;
}

uint16_t MenuSceneServer::listeningPort() const { return server ? server->localPort() : 0; }

void MenuSceneServer::startListening() {
    if (!server || !gate_) return;
    std::weak_ptr<Gate> weak = gate_.shared();
    server->beginAccept([weak](TcpAcceptResult& r) {
        auto gate = weak.lock();
        if (!gate) return;
        std::lock_guard lock(gate->mutex);
        if (gate->owner) gate->owner->AcceptTcpClient(r);
    });
}

// Runs on the network worker with the gate's lock held.
void MenuSceneServer::AcceptTcpClient(TcpAcceptResult& result) {
    // An accept of a listener that has since been replaced or stopped: its
    // connection (if any) is not ours to keep, and no new accept follows.
    // Told by the listening session, not the listener's address: a host
    // screen opened again at once may get its new listener where the old
    // one was freed, and the old one's late error must not start a second
    // accept chain on it.
    if (!server || result.session == 0 || result.session != server->session()) {
        std::string ignored;
        if (result.connection) result.connection->close(ignored);
        return;
    }
    std::string error;
    std::shared_ptr<TcpConnection> conn = server->endAccept(result, error);
    if (listenerStopped_) {
        // The devices have been sent on: this one comes too late.
        if (conn) conn->close(error);
        return;
    }
    if (!conn) {
        if (!server->listening()) return;  // stopped: the error is the stop itself
        engine().log().line("Socket error: " + error);
        startListening();
        return;
    }
    if (static_cast<int>(clients.size()) >= maxDevices) {
        // A peer connecting and closing in a loop is turned away each time:
        // said a few times, then counted.
        engine().log().repeated("device limit", "Device limit reached (" + std::to_string(maxDevices) +
                                                    "): turned away " + conn->peerText());
        conn->close(error);
    } else {
        clients.push_back(ServerClient{std::move(conn), "Guest", {}});
        ++acceptedTotal_;
    }
    startListening();
}

bool MenuSceneServer::IsConnected(TcpConnection* c) {
    if (!c || !c->connected()) return false;
    std::string error;
    bool readable = false;
    if (!c->pollReadable(readable, error)) return false;
    if (!readable) return true;
    return c->peekByte(error) == 1;
}

size_t MenuSceneServer::clientCount() {
    if (!gate_) return clients.size();
    std::lock_guard lock(gate_->mutex);
    return clients.size();
}

void MenuSceneServer::fixedUpdate() {
    if (opened_ && !server && listenRetries_ > 0) retryListen();
    if (serverStarted && !connectedToClient) poll();
}

void MenuSceneServer::poll() {
    if (!gate_) return;
    std::lock_guard lock(gate_->mutex);
    bool changed = false;
    for (size_t i = 0; i < clients.size();) {
        ServerClient& c = clients[i];
        discardIncoming(c);
        if (IsConnected(c.tcp.get())) {
            if (!c.myObj) {
                // Said once per device, when it is first found connected (a line
                // every physics step would bury everything else in the log).
                engine().log().line("Connectd to client");
                addRow(c);
                changed = true;
            }
            ++i;
        } else {
            // One that came and went between two steps was never listed: a
            // connect/close loop makes hundreds a second.
            if (c.myObj)
                engine().log().line("Closing Connection");
            else
                engine().log().repeated("unlisted closed", "Closing Connection");
            dropClient(i);
            changed = true;
        }
    }
    if (changed) layoutRows();
}

// Devices send nothing in this session. Whatever a peer sends anyway is
// read and thrown away, or its bytes would stand in front of its close and
// the peek would take it for connected for ever.
void MenuSceneServer::discardIncoming(ServerClient& c) {
    if (!c.tcp || !c.tcp->connected()) return;
    char scratch[1024];
    std::string error;
    for (int k = 0; k < 8; ++k)
        if (c.tcp->stream().readSome(scratch, sizeof scratch, error) <= 0) return;
}

void MenuSceneServer::addRow(ServerClient& c) {
    Engine& e = engine();
    e.log().line("Adding New Device to List");
    const std::string count = std::to_string(acceptedTotal_);
    GameObject* tmpl = newUITextBox.get();
    GameObject* row = tmpl ? scene().instantiate(*tmpl, connectedDevicesList.get()) : nullptr;
    if (row) {
        row->setActive(true);
        if (Text* label = row->getComponentInChildren<Text>(true)) label->text = "Connected Device-" + count;
        row->setName("Connected Device-" + count);
    }
    addedClients.push_back(row);
    c.myObj = row;
    if (GameObject* n = newDeviceNotify.get()) n->setActive(false);
    if (Text* t = newDeviceText.get()) t->text = "Device " + count + " Connected";
    if (GameObject* n = newDeviceNotify.get()) n->setActive(true);
    e.log().line("New Device Added to list");
    e.log().line("Listed Connected Device-" + count + " at position " + std::to_string(addedClients.size() - 1) +
                 " (Device " + count + " Connected)");
}

// Closes the client, loses its row and moves it to the short disconnect log.
void MenuSceneServer::dropClient(size_t index) {
    ServerClient c = std::move(clients[index]);
    clients.erase(clients.begin() + static_cast<long>(index));
    std::string ignored;
    if (c.tcp) c.tcp->close(ignored);
    if (GameObject* row = c.myObj.get()) {
        std::erase(addedClients, ObjRef(row));
        scene().destroy(row);
    } else if (c.myObj) {
        std::erase(addedClients, c.myObj);
    }
    c.myObj.reset();
    disconnectList.push_back(std::move(c));
    while (disconnectList.size() > kDisconnectKept) disconnectList.pop_front();
}

void MenuSceneServer::layoutRows() {
    GameObject* tmpl = newUITextBox.get();
    Widget* tw = tmpl ? tmpl->getComponent<Widget>() : nullptr;
    if (!tw) return;
    for (size_t i = 0; i < addedClients.size(); ++i) {
        GameObject* row = addedClients[i].get();
        Widget* w = row ? row->getComponent<Widget>() : nullptr;
        if (!w) continue;
        w->rect = tw->rect;
        const float dy = rowSpacing * static_cast<float>(i);
        w->rect.offsetMin.y += dy;
        w->rect.offsetMax.y += dy;
    }
}

int MenuSceneServer::positionOf(const ServerClient& c) const {
    if (!c.myObj) return -1;
    for (size_t i = 0; i < addedClients.size(); ++i)
        if (addedClients[i] == c.myObj) return static_cast<int>(i);
    return -1;
}

void MenuSceneServer::sendActivityNumber(int i) {
    Engine& e = engine();
    if (switchingDone) {
        e.log().line("Server going to Activity");
        return;
    }
    if (!gate_) return;
    {
        std::lock_guard lock(gate_->mutex);
        for (size_t k = 0; k < clients.size(); ++k) {
            ServerClient& c = clients[k];
            if (!IsConnected(c.tcp.get())) {
                e.log().line("Closing Connection");
                std::string ignored;
                if (c.tcp) c.tcp->close(ignored);
                // The row goes at the next poll, with the client.
                continue;
            }
            TcpStream& stream = c.tcp->stream();
            if (!stream.canWrite()) continue;
            e.log().line("About to write");
            stream.setWriteTimeout(100);
            const int pos = positionOf(c);
            const std::string line = "ActivityNumber," + std::to_string(i) + ",Position," + std::to_string(pos) + "\n";
            std::string error;
            // A device that does not take its line in time (or has gone) is
            // closed and not counted as sent; the others still get theirs.
            if (!stream.write(line, error) || !stream.flush(error)) {
                e.log().line("Socket error: " + error);
                c.tcp->close(error);
                continue;
            }
            switchingDone = true;
            e.log().line("Data Sent ACK");
            e.prefs().setInt(keys::ActivityNo, i);
            e.log().line("Switching Done with client " + std::to_string(pos));
            if (!stream.close(error)) e.log().line("Stream Not Closed");
            if (!c.tcp->close(error)) e.log().line("ServerSocket Not Closed");
        }
        // Stopped under the lock: the accept completion reads the listener.
        if (switchingDone) {
            listenerStopped_ = true;
            std::string error;
            if (server && !server->stop(error)) e.log().line("Server Not Closed");
        }
    }
    if (!switchingDone) return;
    if (MenuSceneServerBroadcaster* b = menusceneBroadcaster.get())
        b->stopServer();
    else
        e.log().line("Broadcaster Not Closed");
    e.log().line("Switching Scene");
    e.prefs().setInt(keys::StartingAs, 1);
    if (GameObject* target = activityStartedTarget.get()) target->sendMessage(activityStartedOp, OpArg(i));
}

void MenuSceneServer::showConnectedDevices() {
    if (GameObject* p = devicesListPanel.get()) p->setActive(true);
}

void MenuSceneServer::closeDeviceListPanel() {
    if (GameObject* p = devicesListPanel.get()) p->setActive(false);
}

void MenuSceneServer::onDestroy() {
    if (gate_) {
        std::lock_guard lock(gate_->mutex);
        gate_->owner = nullptr;
        std::string ignored;
        for (auto& c : clients)
            if (c.tcp) c.tcp->close(ignored);
    }
    std::string ignored;
    if (server) server->stop(ignored);
}

}  // namespace vk
