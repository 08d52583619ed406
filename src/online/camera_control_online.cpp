// CameraControl's registry client: the player check scheduled at start-up,
// the fighter uploads, the fighter list and the own fighter's record, and
// what their replies do to the online screen.
//
// Every request is a background task of the camera; its first step sends,
// so an upload carries the values as they are when it is asked for. A reply
// counts only with a 2xx status: an error page from a proxy or web server
// is a failure like no reply at all, whatever text it carries ("502", "<h1>"
// contain the "1" a registration looks for).
#include <string>
#include <utility>

#include "camera/camera_control.h"
#include "common/saved_keys.h"
#include "online/fighter_data.h"
#include "online/json_helper.h"
#include "online/online_player_data.h"
#include "online/registry_address.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk {

namespace {

// The device identifier is the player's only credential with the registry:
// the log (a file anyone helping with a problem may read) names it by its
// first characters alone.
std::string loggedId(const std::string& id) {
    if (id.size() <= 4) return std::string(id.size(), '*');
    return id.substr(0, 4) + "... (" + std::to_string(id.size()) + " characters)";
}

bool contains(const std::string& s, std::string_view what) { return s.find(what) != std::string::npos; }

// A reply in the log: its head and, when longer, its size. A list of
// thousands of fighters would otherwise be one line of a megabyte.
std::string replyHead(const std::string& body) {
    constexpr size_t kReplyHead = 160;
    return escapeControls(body, kReplyHead);
}

// Empty for a reply with a 2xx status; else what went wrong.
std::string failureOf(const HttpResult& r) {
    if (!r.delivered) return r.failure.empty() ? std::string("no reply") : r.failure;
    if (!r.statusOk()) return "HTTP status " + std::to_string(r.status);
    return {};
}

// An upload only says how it went; nothing else changes.
void logUploadReply(Log& log, const HttpResult& r) {
    if (std::string why = failureOf(r); !why.empty())
        log.line("Error while Receiving: " + why);
    else
        log.line(contains(r.body, "1") ? std::string("Done") : replyHead(r.body));
}

// Counts a request as out while its task lives: every way a task ends (its
// reply, a failure, the camera's object going away) counts it back in.
class InFlight {
public:
    explicit InFlight(int& n) : n_(n) { ++n_; }
    ~InFlight() { --n_; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    int& n_;
};

constexpr const char* kCheckOp = "checkOnlinePlayerStatus";
// The start-up check: first after 2 s, then every 10 s until it settles.
constexpr float kFirstCheck = 2.f;
constexpr float kCheckPeriod = 10.f;

}  // namespace

OpTable& CameraControl::addOnlineOps(OpTable& t) {
    return t.add(kCheckOp, &CameraControl::checkOnlinePlayerStatus)
        .add("playOffline", &CameraControl::playOffline)
        .add("addNewOnlineFighter", &CameraControl::addNewOnlineFighter)
        .add("updateOnlineFighter2", &CameraControl::updateOnlineFighter2)
        .add("listPlayers", &CameraControl::listPlayers)
        .add("reListPlayers", &CameraControl::reListPlayers)
        .add("getLivePlayerData", &CameraControl::getLivePlayerData)
        .add("offerRegistration", &CameraControl::offerRegistration);
}

void CameraControl::visitOnlineRefs(RefVisitor& v) {
    v(alias);
    v(aliasBox);
    v(errorConnectionBox);
    v(onlineErrorBox);
    v(RowElement);
    v(listOfPlayers);
    v(fighterLevel);
    v(fighterName);
    v(fighterWin);
    v(fighterLoss);
    v(fighterBadge);
    v(inGamePlayer1Badge);
    v(inGamePlayer2Badge);
}

void CameraControl::scheduleOnlinePlayerCheck() {
    const bool aliasBoxShown = aliasBox && aliasBox->activeSelf();
    // A run without a registry (a test, a build left without one) has
    // nothing to register with: asking the player for a name would only
    // lead to the error box.
    const bool registry = !engine().shared<RegistryAddress>().url.empty();
    if (registry && !hasChecked && !waitingTime_ && !aliasBoxShown && !playingOffline)
        invokeRepeating(kCheckOp, kFirstCheck, kCheckPeriod);
}

Async<HttpResult> CameraControl::sendToRegistry(std::string_view path, const FormFields& fields) {
    const RegistryAddress& at = engine().shared<RegistryAddress>();
    if (at.url.empty()) {
        Async<HttpResult> none;
        HttpResult r;
        r.failure = "no registry address set";
        none.complete(std::move(r));
        return none;
    }
    return engine().http().postForm({registry::requestUrl(at.url, path), at.caFile}, fields);
}

// --- Operations ---------------------------------------------------------------

void CameraControl::checkOnlinePlayerStatus() {
    if (!waitingTime_) startTask(addNewOnlinePlayer());
}

void CameraControl::playOffline() {
    show(errorConnectionBox, false);
    show(aliasBox, false);
    playingOffline = true;
}

void CameraControl::addNewOnlineFighter() { startTask(addNewOnlineFighterPlayer()); }
void CameraControl::updateOnlineFighter2() { startTask(updatewOnlineFighterPlayer2()); }
void CameraControl::listPlayers() { startTask(getPlayerList()); }
void CameraControl::reListPlayers() { startTask(getPlayerList()); }
void CameraControl::getLivePlayerData() { startTask(getPlayerData()); }

void CameraControl::offerRegistration() {
    if (engine().prefs().getInt(keys::PlayerCreated, defaults::PlayerCreated) != 0) return;
    if (waitingTime_ || engine().shared<RegistryAddress>().url.empty()) return;
    show(errorConnectionBox, false);
    show(aliasBox, true);
}

// --- Player check ----------------------------------------------------------------

Task CameraControl::addNewOnlinePlayer() {
    PreferenceStore& prefs = engine().prefs();
    if (prefs.getInt(keys::PlayerCreated, defaults::PlayerCreated) != 0) {
        hasChecked = true;
        cancelInvoke(kCheckOp);
        co_return;
    }
    show(errorConnectionBox, false);
    const std::string aliasText = alias ? alias->text : std::string();
    if (aliasText.empty()) {
        hasChecked = false;
        show(aliasBox, true);
        cancelInvoke(kCheckOp);
        co_return;
    }
    waitingTime_ = true;
    show(errorConnectionBox, false);
    show(aliasBox, false);
    const std::string id = engine().device().deviceId();
    engine().log().line("name " + loggedId(id));
    // (Fields built apart from the co_await: g++ 12 cannot keep a braced
    // list of literals across a suspension.)
    const FormFields fields = {{"name", id}, {"alias", aliasText}, {"level", std::string("0")}};
    const HttpResult r = co_await sendToRegistry(registry::NewUser, fields);

    if (std::string why = failureOf(r); !why.empty()) {
        engine().log().line("Error while Receiving: " + why);
        hasChecked = false;
        waitingTime_ = false;
        show(errorConnectionBox, true);
    } else {
        engine().log().line("Response: " + replyHead(r.body));
        waitingTime_ = false;
        if (contains(r.body, "1")) {
            hasChecked = true;
            prefs.setInt(keys::PlayerCreated, 1);
            prefs.setString(keys::Alias, aliasText);
            prefs.setString(keys::DeviceID, id);
        } else {
            hasChecked = false;
            prefs.setInt(keys::PlayerCreated, 0);
            show(errorConnectionBox, true);
        }
    }
    cancelInvoke(kCheckOp);
}

// --- Uploads ---------------------------------------------------------------------

Task CameraControl::addNewOnlineFighterPlayer() {
    PreferenceStore& prefs = engine().prefs();
    const int n = selectedPlayer;
    const std::string id = engine().device().deviceId();
    engine().log().line("name " + loggedId(id));
    const FormFields fields = {
        {"alias", prefs.getString(keys::Alias, defaults::AliasAtUpload)},
        {"name", id},
        {"fighter", selectedFighter},
        {"power", std::to_string(prefs.getInt(keys::fighterPowerKey(n), defaults::FighterPower))},
        {"strength", std::to_string(prefs.getInt(keys::fighterStrengthKey(n), defaults::FighterStrengthAtUpload))},
        {"speed", registry::formatSpeed(prefs.getFloat(keys::fighterSpeedKey(n), defaults::FighterSpeed))},
        {"level", std::to_string(prefs.getInt(keys::fighterLevelKey(n), defaults::FighterLevel))},
        {"powercount", std::to_string(prefs.getInt(keys::fighterMainPowerKey(n), defaults::FighterMainPowerAtUpload))},
        {"fighternumber", std::to_string(n)},
        {"win", std::to_string(player1WinCount)},
        {"loss", std::to_string(player1LooseCount)},
    };
    const HttpResult r = co_await sendToRegistry(registry::NewFighter, fields);
    logUploadReply(engine().log(), r);
}

Task CameraControl::updatewOnlineFighterPlayer2() {
    const OnlinePlayerRecord* o = opd2 ? &*opd2 : nullptr;
    if (!o) {
        engine().log().line("no opponent record to upload");
        co_return;
    }
    engine().log().line("name " + loggedId(o->playerName));
    const FormFields fields = {
        {"alias", o->alias},
        {"name", o->playerName},
        {"fighter", o->fighterName},
        {"power", std::to_string(o->power)},
        {"strength", std::to_string(o->strength)},
        {"speed", registry::formatSpeed(o->speed)},
        {"win", std::to_string(o->win)},
        {"loss", std::to_string(o->loss)},
        {"level", std::to_string(o->level)},
        {"powercount", std::to_string(o->mainPowerCount)},
        {"fighternumber", std::to_string(o->fighterNum)},
    };
    const HttpResult r = co_await sendToRegistry(registry::NewFighter, fields);
    logUploadReply(engine().log(), r);
}

// --- Own fighter record ----------------------------------------------------------

void CameraControl::showOwnFighterDefaults() {
    showPlainText(fighterLevel.get(), "1");
    if (Image* b = fighterBadge.get()) b->picture = badgePicture(badge, 0);
    showPlainText(fighterWin.get(), "0");
    showPlainText(fighterLoss.get(), "0");
}

void CameraControl::applyOwnFighterRecord(const FighterData& d) {
    showPlainText(fighterLevel.get(), std::to_string(d.level));
    showPlainText(fighterName.get(), selectedFighter);
    if (Image* b = fighterBadge.get()) b->picture = badgePicture(badge, d.level);
    showPlainText(fighterWin.get(), std::to_string(d.win));
    player1WinCount = d.win;
    showPlainText(fighterLoss.get(), std::to_string(d.loss));
    player1LooseCount = d.loss;
}

Task CameraControl::getPlayerData() {
    InFlight out(ownRecordRequests_);
    showPlainText(fighterName.get(), selectedFighter);
    const FormFields fields = {{"name", engine().device().deviceId()}, {"fighter", selectedFighter}};
    const HttpResult r = co_await sendToRegistry(registry::FighterData, fields);
    if (std::string why = failureOf(r); !why.empty()) {
        engine().log().line("Error while Receiving: " + why);
        show(onlineErrorBox, true);
        co_return;
    }
    engine().log().line("Data: " + replyHead(r.body));
    if (!contains(r.body, "name")) {
        showOwnFighterDefaults();
        co_return;
    }
    std::string error;
    auto records = JsonHelper::getJsonArray<FighterData>(r.body, error);
    if (!records) {
        engine().log().line("Error: " + error);
        co_return;
    }
    for (const FighterData& d : *records) applyOwnFighterRecord(d);
}

// --- Fighter list ----------------------------------------------------------------

void CameraControl::rebuildList(const std::vector<FighterData>& records) {
    GameObject* list = listOfPlayers.get();
    GameObject* row = RowElement.get();
    if (!list || !row) {
        engine().log().line("online list: no list or row template to show the fighters in");
        return;
    }
    // The first two children are the list's own fixed parts (and the row
    // template may sit in the list too). Removal takes effect at the end of
    // the frame.
    const std::vector<GameObject*> children = list->children();
    for (size_t i = 2; i < children.size(); ++i)
        if (children[i] != row) scene().destroy(children[i]);
    int n = 0;
    for (const FighterData& d : records) {
        GameObject* copy = scene().instantiate(*row, list);
        // One name per row, so that a row can be told apart (and pressed by
        // name) among the others.
        copy->setName("OnlineRow" + std::to_string(n++));
        copy->setActive(true);
        OnlinePlayerData* opd = copy->getComponent<OnlinePlayerData>();
        if (!opd) opd = copy->getComponentInChildren<OnlinePlayerData>(true);
        if (!opd) {
            engine().log().line("online list: the row template has no OnlinePlayerData");
            continue;
        }
        opd->setRecord(d);
        opd->showRecord(badge);
    }
}

Task CameraControl::getPlayerList() {
    InFlight out(listRequests_);
    const FormFields fields = {{"name", engine().device().deviceId()}};
    const HttpResult r = co_await sendToRegistry(registry::ListFighters, fields);
    if (std::string why = failureOf(r); !why.empty()) {
        engine().log().line("Error while Receiving: " + why);
        show(onlineErrorBox, true);
        co_return;
    }
    engine().log().line("Data: " + replyHead(r.body));
    if (!contains(r.body, "name")) {
        engine().log().line("Error: " + replyHead(r.body));
        listEmpty_ = true;
        co_return;
    }
    std::string error;
    auto records = JsonHelper::getJsonArray<FighterData>(r.body, error);
    if (!records) {
        engine().log().line("Error: " + error);
        co_return;
    }
    listEmpty_ = records->empty();
    rebuildList(*records);
}

}  // namespace vk
