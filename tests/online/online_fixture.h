#pragma once
// A small online scene for the registry client tests: the main camera with
// CameraControl and its boxes, the alias field, the online list (two fixed
// children and a row template) and the own fighter panel, talking to a real
// registry server on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "online/fighter_data.h"
#include "online/online_player_data.h"
#include "online/registry_address.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "test_server.h"

namespace vk::test {

inline const std::string kNewUser = "/VornakeltrixNewUser.php";
inline const std::string kNewFighter = "/VornakeltrixNewFighter.php";
inline const std::string kFighterData = "/VornakeltrixFighterData.php";
inline const std::string kListFighters = "/VornakeltrixListFighters.php";

class OnlineTest : public ::testing::Test {
protected:
    OnlineTest() : engine(makeOnlineEngine()) {}

    // Builds the scene and runs the frame of its start (no time passes).
    void build(const std::string& registryUrl) {
        engine->shared<RegistryAddress>().url = registryUrl;
        Scene& s = engine->scene();
        GameObject* camObj = s.createObject("Main Camera");
        camObj->addComponent<Camera>();
        cc = camObj->addComponent<CameraControl>();
        GameObject* field = s.createObject("AliasField");
        cc->alias = field->addComponent<InputField>();
        cc->aliasBox = box("AliasBox");
        cc->errorConnectionBox = box("ErrorConnectionBox");
        cc->onlineErrorBox = box("OnlineErrorBox");

        GameObject* list = s.createObject("ListOfPlayers");
        fixed1 = s.createObject("Header", list);
        fixed2 = s.createObject("Spacer", list);
        cc->listOfPlayers = list;
        cc->RowElement = rowTemplate();
        cc->fighterLevel = label("FighterLevel", "-");
        cc->fighterName = label("FighterName", "-");
        cc->fighterWin = label("FighterWin", "-");
        cc->fighterLoss = label("FighterLoss", "-");
        cc->fighterBadge = s.createObject("FighterBadge")->addComponent<Image>();
        cc->fighterBadge->picture = "none";
        cc->badge = {"badge0", "badge1", "badge2", "badge3", "badge4"};
        engine->frame(0.f);
    }

    void setAlias(const std::string& text) { cc->alias->text = text; }
    bool shown(const ObjRef& o) const { return o && o->activeSelf(); }
    std::string deviceId() { return engine->device().deviceId(); }
    // Runs frames until the server has had `n` requests and the client has
    // no request left in flight.
    void settle(size_t n, TestServer& server) {
        ASSERT_TRUE(pumpUntil(*engine, [&] { return server.count() >= n && engine->http().inFlight() == 0; }))
            << "requests seen: " << server.count();
        engine->runFrames(1);  // the tasks resume in the frame after delivery at the latest
    }
    void settleClient() {
        ASSERT_TRUE(pumpUntil(*engine, [&] { return engine->http().inFlight() == 0; }));
        engine->runFrames(1);
    }
    // The rows the list shows now (after the fixed two).
    std::vector<OnlinePlayerData*> rows() const {
        std::vector<OnlinePlayerData*> out;
        const auto& kids = cc->listOfPlayers->children();
        for (size_t i = 2; i < kids.size(); ++i)
            if (auto* o = kids[i]->getComponent<OnlinePlayerData>(); o && !kids[i]->destroyed()) out.push_back(o);
        return out;
    }
    bool logged(const std::string& fragment) const { return engine->log().contains(fragment); }

    std::unique_ptr<Engine> engine;
    CameraControl* cc = nullptr;
    GameObject* fixed1 = nullptr;
    GameObject* fixed2 = nullptr;

private:
    ObjRef box(const char* name) {
        GameObject* o = engine->scene().createObject(name);
        o->setActive(false);
        return o;
    }
    Ref<Text> label(const char* name, const char* text, GameObject* parent = nullptr) {
        auto* t = engine->scene().createObject(name, parent)->addComponent<Text>();
        t->text = text;
        return t;
    }
    // A hidden row outside the list, as the scene keeps it: its labels are
    // rich-text labels with styled template text, and a badge image.
    GameObject* rowTemplate() {
        GameObject* row = engine->scene().createObject("RowTemplate");
        auto* opd = row->addComponent<OnlinePlayerData>();
        opd->aliasText = label("Alias", "<b>alias</b>", row);
        opd->fighterText = label("Fighter", "fighter", row);
        opd->levelText = label("Level", "0", row);
        opd->winText = label("Win", "0", row);
        opd->lossText = label("Loss", "0", row);
        for (Ref<Text>* t : {&opd->aliasText, &opd->fighterText, &opd->levelText, &opd->winText, &opd->lossText})
            (*t)->rich = true;
        opd->badgeImage = engine->scene().createObject("Badge", row)->addComponent<Image>();
        row->setActive(false);
        return row;
    }
};

}  // namespace vk::test
