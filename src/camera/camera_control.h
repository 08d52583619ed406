#pragma once
// The fight camera: keeps the framed fighters in view, gliding to their
// centre and widening the field of view as they part along the depth axis.
// Its start-up applies the saved display, audio and speed settings.
// The same behaviour carries the online registry client and the online
// screen's list and own-fighter panel (src/online/camera_control_online.cpp).
#include <optional>
#include <string>
#include <vector>

#include "common/online_player_record.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/http.h"
#include "platform/math.h"
#include "platform/rendering.h"
#include "platform/task.h"
#include "platform/ui.h"

namespace vk {

struct FighterData;

// Critically damped approach of `current` to `target` (no maximum speed).
// `velocity` carries over between calls. Never overshoots: a step that would
// pass the target stops on it with zero velocity.
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt);

class CameraControl : public ComponentOf<CameraControl, Behaviour> {
public:
    static constexpr const char* kTypeName = "CameraControl";
    VK_DECLARE_OPS

    std::vector<ObjRef> targets;  // framed nodes
    Vec3 offset{0.f};             // from the framing centre to the camera
    float smoothTime = 0.5f;
    float zoomLimiter = 50.f;  // depth separation of the widest view
    float maxZoom = 10.f;      // degrees, closest view ("zoom" is magnification)
    float minZoom = 40.f;      // degrees, widest view
    Ref<Camera> camera;
    ObjRef introVideo;
    float orignalZoomValue = 60.f;
    ObjRef bigAd, startCanvas;
    std::vector<Ref<AudioSource>> sfx, music;
    // Puts every sound-effect source under `root` (fighters, banners,
    // announcer, menu sounds) in `sfx` at the stored effects volume, so the
    // Sfx slider reaches it; sources already listed and music stay as they
    // are, and gone sources leave the list.
    void addEffectSources(GameObject* root);

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    void move();
    void zoom();
    Vec3 getCenterPoint() const;
    float GetGreatestDistance() const;

    bool startZooming() const { return startZooming_; }
    const Vec3& velocity() const { return velocity_; }

    void visitRefs(RefVisitor& v) override {
        v(targets);
        v(camera);
        v(introVideo);
        v(bigAd);
        v(startCanvas);
        v(sfx);
        v(music);
        visitOnlineRefs(v);
    }

    // --- Registry client and online screen (camera_control_online.cpp) ---
    using FighterData = vk::FighterData;

    bool hasChecked = false;      // the player is known to be registered
    bool playingOffline = false;  // chosen on a box: no start-up check
    Ref<InputField> alias;        // where the player types the alias
    ObjRef aliasBox;              // asks for the alias
    ObjRef errorConnectionBox;    // registration failed
    ObjRef onlineErrorBox;        // the online screen's requests failed
    std::string selectedFighter;  // display name of the fighter taken online
    int selectedPlayer = 0;       // its fighter index
    // Online wins and losses of that fighter: the registry's totals when the
    // online screen opens, counted on since.
    int player1WinCount = 0;
    int player1LooseCount = 0;
    std::optional<OnlinePlayerRecord> opd2;  // the opponent record to upload

    ObjRef RowElement;     // the list row template
    ObjRef listOfPlayers;  // the list; its first two children are fixed parts of it
    Ref<Text> fighterLevel, fighterName, fighterWin, fighterLoss;  // own fighter panel
    Ref<Image> fighterBadge;
    std::vector<std::string> badge;  // the five badge pictures, index 0 to 4
    Ref<Image> inGamePlayer1Badge, inGamePlayer2Badge;

    // Operations (bound to the boxes' controls and called by the flow).
    void checkOnlinePlayerStatus();
    void playOffline();
    void addNewOnlineFighter();
    void updateOnlineFighter2();
    void listPlayers();
    void reListPlayers();
    void getLivePlayerData();
    // Choosing online play without a registered name: the alias box asks
    // for one (the player may go on without; online play does not need it).
    void offerRegistration();

    // The background tasks they start; each sends in its first step.
    Task addNewOnlinePlayer();
    Task addNewOnlineFighterPlayer();
    Task updatewOnlineFighterPlayer2();
    Task getPlayerList();
    Task getPlayerData();

    bool waitingTime() const { return waitingTime_; }
    // What the online screen shows while its requests are out: the list
    // request, and the own record, whose counters a pick must wait for (an
    // upload carrying counters below the registry's totals is refused).
    bool listLoading() const { return listRequests_ > 0; }
    bool ownRecordLoading() const { return ownRecordRequests_ > 0; }
    // The last list reply offered nobody.
    bool listEmpty() const { return listEmpty_; }

private:
    bool boundsOfTargets(Vec3& min, Vec3& max) const;
    // Online side.
    static OpTable& addOnlineOps(OpTable& t);
    void scheduleOnlinePlayerCheck();
    void visitOnlineRefs(RefVisitor& v);
    Async<HttpResult> sendToRegistry(std::string_view path, const FormFields& fields);
    void showOwnFighterDefaults();
    void applyOwnFighterRecord(const FighterData& d);
    void rebuildList(const std::vector<FighterData>& records);
    bool waitingTime_ = false;  // a registration request is in flight
    int listRequests_ = 0, ownRecordRequests_ = 0;  // in flight
    bool listEmpty_ = false;

    Vec3 velocity_{0.f};
    float counter_ = 0.f;
    float period_ = 0.5f;  // wait before framing starts
    bool startZooming_ = false;
};

}  // namespace vk
