#pragma once
// The host's link session: listens for devices on TCP, lists each one as a
// row of the host screen, and on an activity button sends every connected
// device one line ("ActivityNumber,<n>,Position,<row>\n"), closes them,
// stops listening and broadcasting and leaves the activity in the store.
//
// Threads: the accept completes on the network worker thread and adds the
// new client to `clients` under the lock that the physics-step poll and the
// send hold while they walk the list. Nothing else is touched there.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/net.h"

namespace vk {

class MenuSceneServerBroadcaster;
class TcpConnection;
class TcpListener;
struct TcpAcceptResult;
class Text;

class MenuSceneServer : public ComponentOf<MenuSceneServer, Behaviour> {
public:
    static constexpr const char* kTypeName = "MenuSceneServer";
    VK_DECLARE_OPS

    // One connected device.
    struct ServerClient {
        std::shared_ptr<TcpConnection> tcp;
        std::string clientName = "Guest";
        ObjRef myObj;  // its row on the host screen; none until it is shown
    };

    std::vector<ServerClient> clients;  // live connections, in order of acceptance
    uint16_t port = 6321;
    LiveHandle<TcpListener> server;
    bool serverStarted = false;
    ObjRef newUITextBox;  // the row template (inactive)
    ObjRef connectedDevicesList;
    ObjRef devicesListPanel;
    ObjRef newDeviceNotify;
    Ref<Text> newDeviceText;
    Ref<MenuSceneServerBroadcaster> menusceneBroadcaster;
    // Declared for the scenes; nothing reads them.
    int coolDownTime = 2;
    float counter = 0.f;
    std::vector<ObjRef> playersObj;
    int positionOfClient = 0;

    // More devices than this are turned away at the door: a host screen
    // lists a handful of pads, and a flood of connections must not grow it.
    int maxDevices = 8;
    // Rows stand this many reference pixels apart, the first where the
    // template stands.
    float rowSpacing = 52.f;
    // Opened with the host screen and kept for the rest of the run: the
    // object whose NetworkServerUI takes the remote pads' presses.
    ObjRef remoteControls;
    // Once the devices have been sent on: the operation `activityStartedOp`
    // on `activityStartedTarget` is called with the activity number. This is
    // where what the activity starts (activity 1: the two-player fight with
    // fighter 2 on the remote pad) is connected.
    ObjRef activityStartedTarget;
    std::string activityStartedOp = "startLinkActivity";

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void onDestroy() override;

    void startListening();
    // Worker thread: the completion of the outstanding accept.
    void AcceptTcpClient(TcpAcceptResult& result);
    static bool IsConnected(TcpConnection* connection);
    void sendActivityNumber(int i);
    void showConnectedDevices();
    void closeDeviceListPanel();

    // The rows shown, in order (a device's position is its row's index).
    const std::vector<ObjRef>& rows() const { return addedClients; }
    bool switchedDone() const { return switchingDone; }
    // Under the lock (tests, and anything else off the poll).
    size_t clientCount();
    // The last few clients found disconnected (the list stays short).
    size_t disconnectedCount() const { return disconnectList.size(); }
    uint16_t listeningPort() const;

    void visitRefs(RefVisitor& v) override;

    static constexpr size_t kDisconnectKept = 8;

private:
    // The lock, and who may take a completion: cleared when the server goes,
    // so a late completion finds nobody.
    struct Gate {
        std::mutex mutex;
        MenuSceneServer* owner = nullptr;
    };
    void open();
    bool listen(std::string& error);
    void retryListen();
    void poll();
    void addRow(ServerClient& c);
    void discardIncoming(ServerClient& c);
    void dropClient(size_t index);
    void layoutRows();
    int positionOf(const ServerClient& c) const;

    std::deque<ServerClient> disconnectList;
    std::vector<ObjRef> addedClients;
    bool connectedToClient = false;
    bool switchingDone = false;
    bool listenerStopped_ = false;
    bool startedOnce_ = false;
    bool opened_ = false;
    // Physics steps left to try the port again (see open); 3 s.
    static constexpr int kListenRetrySteps = 150;
    int listenRetries_ = 0;
    bool ownListenerClosing_ = false;  // our last listener on the port was just stopped
    int acceptedTotal_ = 0;  // every device ever accepted: what the labels count
    LiveHandle<Gate> gate_;
};

}  // namespace vk
