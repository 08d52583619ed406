/*
 * Takes a device from hearing a host to being its remote pad. Enabling starts discovery, an
 * announcement stores the host's address in the preferences, and connectToMainServer reads it back
 * and starts a TCP connect that finishes later. From then on update polls the socket for lines,
 * and an activity line swaps the connect view for the pad. isConnected gates announcements,
 * connect_ marks an attempt under way, and socketReady means the socket may be read. Disabling
 * closes the session and resets the screens, so disabling and enabling again is how the search
 * restarts.
 */
#include "link/menu_scene_client_broadcast_receiver.h"

#include <charconv>
#include <regex>

#include "common/saved_keys.h"
#include "link/link_wide_state.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/message_net.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "platform/tcp.h"
#include "platform/ui.h"

namespace vk {

namespace {
// The activity line is a few dozen bytes: anything longer without a line
// feed is not the host talking.
constexpr size_t kMaxLine = 64;
}  // namespace

// Buttons find these operations by string, so a renamed entry also has to be renamed where it is
// bound.
const OpTable& MenuSceneClientBroadcastReceiver::opTable() {
    static const OpTable t = OpTable()
                                 .add("stopClientReceiver", &MenuSceneClientBroadcastReceiver::stopClientReceiver)
                                 .add("connectToMainServer", &MenuSceneClientBroadcastReceiver::connectToMainServer)
                                 .add("connectToServer", &MenuSceneClientBroadcastReceiver::connectToServer)
                                 .add("lookForHostAgain", &MenuSceneClientBroadcastReceiver::lookForHostAgain);
    return t;
}

// Covers the object and component references; the socket, the client and the pending connect are
// held by shared ownership and are not visited.
void MenuSceneClientBroadcastReceiver::visitRefs(RefVisitor& v) {
    v(player2Controls);
    v(waitingScreen);
    v(connectedBox);
    v(waitingBox);
    v(connectView);
    v(remotePad);
    v(statusText);
    v(waitingText);
}

void MenuSceneClientBroadcastReceiver::say(const std::string& status) {
    if (Text* t = statusText.get()) t->text = status;
}

// Starts every search from the same state, whatever the last one left. The two screens are found
// by child order, controls first and waiting screen second; a parent with fewer children leaves
// the missing one null.
void MenuSceneClientBroadcastReceiver::onEnable() {
    if (GameObject* parent = gameObject()->parent()) {
        const auto& kids = parent->children();
        player2Controls = kids.size() > 0 ? kids[0] : nullptr;
        waitingScreen = kids.size() > 1 ? kids[1] : nullptr;
    }
    sceneToSwitch = 0;
    isConnected = false;
    socketReady = false;
    clientStarted = false;
    engine().shared<LinkWideState>().isClientConnected = false;
    switchedScene = false;
    // startAsClient runs only if initialize succeeded. A failure of either ends in the else
    // branch, which shows the reason on both text lines, as either view may be the visible one.
    if (initialize() && startAsClient()) {
        engine().log().line("Started Listening");
        clientStarted = true;
        client = std::make_shared<MessageClient>(engine().network());
        say(kWaitingText);
        sayWaiting(kWaitingText);
    } else {
        engine().log().line("Not Initialize");
        // lastError may be empty, and the player is then pointed to the log instead of being shown
        // empty brackets.
        const std::string why = "Cannot listen for hosts on this network (" +
                                (lastError().empty() ? std::string("see the log") : lastError()) + ")";
        say(why);
        sayWaiting(why);
    }
    clientStarted = true;
}

// Leaving the pad screen (or looking for a host again) stops listening and
// closes the session, and puts the screen back to waiting for a host.
void MenuSceneClientBroadcastReceiver::onDisable() {
    // Listening stops first, then the attempt and the session go, and the screens are reset last.
    stopBroadcast();
    connect_.reset();
    std::string ignored;
    // close wants somewhere to put an error, but the socket is dropped either way, so the text is
    // not used.
    if (socket) socket->close(ignored);
    socket.reset();
    socketReady = false;
    // Half a line left from this session would otherwise be glued to the first line of the next
    // one.
    lineSoFar_.clear();
    // Undoes activityLine and onReceivedBroadcast, so the next enable finds the waiting screen in
    // front and the connect view ready behind it.
    show(remotePad, false);
    show(connectView, true);
    show(player2Controls, false);
    show(waitingScreen, true);
}

// Relies on setEnabled running onDisable and then onEnable; the component has no other restart
// path.
void MenuSceneClientBroadcastReceiver::lookForHostAgain() {
    engine().log().line("Looking for a host again");
    setEnabled(false);
    setEnabled(true);
}

void MenuSceneClientBroadcastReceiver::sayWaiting(const std::string& s) {
    if (Text* t = waitingText.get()) t->text = s;
}

// Once isConnected is set, further announcements are ignored until onEnable, or a failed automatic
// connect, clears it.
void MenuSceneClientBroadcastReceiver::onReceivedBroadcast(const std::string& fromAddress, const std::string& data) {
    if (isConnected) return;
    isConnected = true;
    Engine& e = engine();
    // A host (or anyone) announcing itself 60 times a second, refusing each
    // connect: these lines are said a few times, then counted.
    e.log().repeated("discovery payload", "Data at Client " + data);
    if (data.find("Vornakeltrix") == std::string::npos) return;
    // Picks the dotted IPv4 part out of a sender address that may carry other text around it, such
    // as an IPv6-mapped prefix. It is static because compiling a regex is costly. With no match
    // the stored address stays as it was, and the lines below use that or the default.
    static const std::regex ipv4(R"(\b(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3})\b)");
    std::smatch m;
    if (std::regex_search(fromAddress, m, ipv4)) {
        e.log().repeated("discovery address", m.str(0));
        e.log().repeated("discovery sender", "Addrsss at Client " + fromAddress);
        e.prefs().setString(keys::ServerIP, m.str(0));
    }
    // connectToMainServer returns at once while this is set, so it is cleared before the automatic
    // connect below.
    socketReady = false;
    show(player2Controls, true);
    show(waitingScreen, false);
    say("Found host " + e.prefs().getString(keys::ServerIP, defaults::ServerIP));
    if (connectOnDiscovery) connectToMainServer();
}

// Ends the listening only; an open session or a connect under way carries on.
void MenuSceneClientBroadcastReceiver::stopClientReceiver() { stopBroadcast(); }

bool MenuSceneClientBroadcastReceiver::connecting() const { return connect_ && connect_->pending(); }

// The address comes from the preferences, not from a parameter, so the connect button and the
// automatic connect use the same one: the last stored, or the default.
void MenuSceneClientBroadcastReceiver::connectToMainServer() {
    // One attempt at a time: a second press while connecting changes nothing.
    if (socketReady || connecting()) return;
    Engine& e = engine();
    const std::string host = e.prefs().getString(keys::ServerIP, defaults::ServerIP);
    // A socket can still be held here although socketReady is false, so it is closed before its
    // replacement is requested.
    if (socket) {
        std::string ignored;
        socket->close(ignored);
        socket.reset();
    }
    lineSoFar_.clear();
    say("Found host " + host + ": connecting...");
    // The connect completes on the main thread at a later pump; socketReady
    // comes only with an open connection.
    connect_ = TcpConnect::start(e.network(), host, port,
                                 [this, host](std::shared_ptr<TcpConnection> conn, const std::string& error) {
                                     connect_.reset();
                                     if (!conn) {
                                         engine().log().repeated("connect error", "Socker Error: " + error);
                                         // Without connectOnDiscovery, isConnected stays set: the
                                         // stored address serves the player's next press, and only
                                         // looking for a host again reopens the gate to
                                         // announcements.
                                         if (connectOnDiscovery) {
                                             // The host was heard but is not taking devices (yet, or
                                             // no more): its next announcement brings another try.
                                             isConnected = false;
                                             say("Could not connect to " + host + " (" + error +
                                                 "): listening for the host again...");
                                         } else {
                                             say("Could not connect: " + error + ". Try again, or look for a host again.");
                                         }
                                         return;
                                     }
                                     // The socket is stored before socketReady is set, because
                                     // readSession uses it without a null check whenever the flag
                                     // is true.
                                     socket = std::move(conn);
                                     socketReady = true;
                                     engine().log().line("Socker Connected to server: ");
                                     say("Connected to host " + host + ": waiting for it to start the fight");
                                 });
}

// Opens the message-layer client, which is separate from the line-based session in `socket`. It
// leaves socketReady alone, and a failure is only logged, not shown to the player.
void MenuSceneClientBroadcastReceiver::connectToServer() {
    Engine& e = engine();
    if (!client) client = std::make_shared<MessageClient>(e.network());
    std::string error;
    if (!client->connect(e.prefs().getString(keys::ServerIP, defaults::ServerIP), port, error))
        e.log().line("Socker Error: " + error);
}

// Null until a connect has succeeded, and again once the session has ended.
TcpStream* MenuSceneClientBroadcastReceiver::stream() const { return socket ? &socket->stream() : nullptr; }

void MenuSceneClientBroadcastReceiver::update() {
    if (socketReady) readSession();
}

// Polled each update. A read of 0 means nothing is waiting and a negative one ends the session.
// Four reads of 128 bytes cap the work at 512 bytes an update, so a talkative host cannot hold up
// the frame; the rest waits for the next one.
void MenuSceneClientBroadcastReceiver::readSession() {
    char buf[128];
    for (int rounds = 0; rounds < 4 && socketReady; ++rounds) {
        std::string error;
        long n = socket->stream().readSome(buf, sizeof buf, error);
        if (n == 0) return;
        if (n < 0) {
            sessionEnded(error);
            return;
        }
        // TCP keeps no line boundaries, so one read may hold several lines or part of one.
        // "ActivityNumber,1,Pos" followed later by "ition,0" and a line feed still comes out as
        // one line.
        for (long i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                // Bytes past the limit are dropped until the line feed, which bounds the memory. A
                // genuine line fits: 25 characters of fixed text, two ints of at most 11 each and
                // a carriage return make 48 of the 64.
                if (lineSoFar_.size() < kMaxLine) lineSoFar_.push_back(buf[i]);
                continue;
            }
            std::string line;
            // Swapping takes the finished line and leaves the buffer empty for the next one in a
            // single step.
            line.swap(lineSoFar_);
            // Accepts a line ended with carriage return and line feed as well as a bare line feed.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            int activity = 0, pos = 0;
            if (parseActivityLine(line, activity, pos)) {
                engine().log().line("Activity line from the host: " + line);
                activityLine(activity, pos);
            }
            else
                engine().log().line("Link session: ignored a line that is not an activity line (" +
                                    std::to_string(line.size()) + " bytes)");
        }
    }
}

// Leaves isConnected set, so nothing reconnects by itself and the status asks the player to act.
// After an activity line the status and the pad stay as they are, since the pad has a connection
// of its own.
void MenuSceneClientBroadcastReceiver::sessionEnded(const std::string& why) {
    std::string ignored;
    if (socket) socket->close(ignored);
    socket.reset();
    socketReady = false;
    lineSoFar_.clear();
    engine().log().line("Link session ended: " + why);
    if (!switchedScene) say("The host closed the connection: connect again, or look for a host again");
}

// The number is only recorded: whichever activity the host names, the pad opens. switchedScene
// also tells sessionEnded that a closed session is no longer news for the player.
void MenuSceneClientBroadcastReceiver::activityLine(int activity, int pos) {
    engine().log().line("Activity " + std::to_string(activity) + " from the host, position " + std::to_string(pos));
    switchedScene = true;
    sceneToSwitch = activity;
    position = pos;
    // The pad: its buttons drive the host's fighter 2, and its link object
    // opens the message-layer connection to "ServerIP" as it is shown.
    show(connectView, false);
    show(remotePad, true);
}

// In "ActivityNumber,1,Position,0" the first number starts at 15, the middle part is found at 16
// and the second number starts at 26. Use the outputs only on true, because the first may already
// be written when the second fails.
bool MenuSceneClientBroadcastReceiver::parseActivityLine(const std::string& line, int& activity, int& pos) {
    static constexpr std::string_view kA = "ActivityNumber,";
    static constexpr std::string_view kP = ",Position,";
    if (line.rfind(kA, 0) != 0) return false;
    size_t mid = line.find(kP, kA.size());
    if (mid == std::string::npos) return false;
    // The whole text has to be a number: empty text, trailing characters, a leading space and
    // values too big for an int all fail. A minus sign is accepted, so a position of -1 gets
    // through.
    auto number = [](std::string_view s, int& out) {
        if (s.empty()) return false;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    };
    std::string_view l(line);
    return number(l.substr(kA.size(), mid - kA.size()), activity) && number(l.substr(mid + kP.size()), pos);
}

// Closes the session as onDisable does but leaves the screens alone, and also lets go of the
// message client, which a mere disable keeps. The base class cleans up last.
void MenuSceneClientBroadcastReceiver::onDestroy() {
    connect_.reset();
    std::string ignored;
    if (socket) socket->close(ignored);
    socket.reset();
    client.reset();
    NetworkDiscovery::onDestroy();
}

}  // namespace vk
