#pragma once
// A device's half of the link: listens for the host's announcement, keeps
// the host's address under "ServerIP", connects to the host's link session
// over TCP and, when the host sends its activity line, turns into player 2's
// remote pad.
//
// The device screen it works in: this object's parent has the device's
// controls as its first child and the waiting screen as its second.
#include <memory>
#include <string>

#include "platform/discovery.h"
#include "platform/net.h"

namespace vk {

class MessageClient;
class TcpConnection;
class TcpConnect;
class TcpStream;
class Text;

class MenuSceneClientBroadcastReceiver : public ComponentOf<MenuSceneClientBroadcastReceiver, NetworkDiscovery> {
public:
    static constexpr const char* kTypeName = "MenuSceneClientBroadcastReceiver";
    VK_DECLARE_OPS

    bool isConnected = false;  // an announcement has been taken
    bool socketReady = false;  // a TCP connection to the host is open
    bool clientStarted = false;
    LiveHandle<MessageClient> client;  // the engine's networking client (connectToServer)
    ObjRef player2Controls;            // the device's controls, shown once a host is found
    ObjRef waitingScreen;              // shown while waiting for a host
    bool switchedScene = false;        // the host's activity line has come
    int sceneToSwitch = 0;             // the activity number it carried
    LiveHandle<TcpConnection> socket;
    // Declared for the scenes; nothing reads them.
    ObjRef connectedBox;
    ObjRef waitingBox;
    bool mainPlayer = false;
    int playerPosition = 0;
    int myPosition = 0;
    bool gameStarted = false;

    // The link session's TCP port on the host (the builder sets the engine's setting).
    uint16_t port = 6321;
    // Connect by itself as soon as a host has been found (a machine used
    // only as a pad); otherwise the player presses the connect button.
    bool connectOnDiscovery = false;
    // What the activity line switches: the connect view goes, the remote pad
    // (whose NetworkServerUI then connects to the host) comes.
    ObjRef connectView;
    ObjRef remotePad;
    Ref<Text> statusText;   // a line telling the player what is going on
    Ref<Text> waitingText;  // the waiting screen's line
    static constexpr const char* kWaitingText = "Waiting for a host on this network...";
    // The host's position for this device in its list, once the line came
    // (-1: the host had not listed it yet).
    int position = -1;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;
    void onReceivedBroadcast(const std::string& fromAddress, const std::string& data) override;

    void stopClientReceiver();
    // Back to waiting for a host: the pad or the connect view goes, the
    // session (if any) is closed and discovery starts afresh.
    void lookForHostAgain();
    void connectToMainServer();
    void connectToServer();

    TcpStream* stream() const;  // the connection's byte stream, or null
    bool connecting() const;

    // "ActivityNumber,<n>,Position,<p>" (without its line feed): false for
    // anything else.
    static bool parseActivityLine(const std::string& line, int& activity, int& position);

    void visitRefs(RefVisitor& v) override;

private:
    void say(const std::string& status);
    void sayWaiting(const std::string& status);
    void readSession();
    void sessionEnded(const std::string& why);
    void activityLine(int activity, int position);
    std::shared_ptr<TcpConnect> connect_;
    std::string lineSoFar_;
};

}  // namespace vk
