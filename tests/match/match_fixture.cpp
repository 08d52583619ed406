#include "match_fixture.h"

#include "match/detect_impact.h"
#include "match/increase_beam.h"
#include "match/look_at_opponent.h"
#include "match/power_check.h"
#include "match/stage_template.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace vk::test {

namespace {
AnimCondition when(const char* param, CondOp op = CondOp::If, float threshold = 0.f) {
    return AnimCondition{param, op, threshold};
}
AnimTransition to(const char* state, std::vector<AnimCondition> conds) {
    AnimTransition t;
    t.to = state;
    t.conditions = std::move(conds);
    t.duration = 0.f;
    return t;
}
AnimTransition exitTo(const char* state) {
    AnimTransition t;
    t.to = state;
    t.exitTime = 1.f;
    t.duration = 0.f;
    return t;
}
AnimClip clip(const char* name, float length, bool loop) {
    AnimClip c;
    c.name = name;
    c.length = length;
    c.loop = loop;
    return c;
}

std::shared_ptr<const AnimatorController> sparringController() {
    static std::shared_ptr<const AnimatorController> shared = [] {
        auto c = std::make_shared<AnimatorController>(*matchFighterController());
        c->name = "match_sparring_fighter";
        AnimLayer& base = c->layers[0];
        AnimState& idle = base.states[0];
        struct Strike {
            const char* trigger;
            const char* event;
        } strikes[] = {{"HighPunch", "enableRHand"}, {"LowPunch", "enableLHand"},   {"HighKick", "enableRFoot"},
                       {"LowKick", "enableLFoot"},   {"ComboKick1", "enableLFoot"}, {"ComboKick2", "enableRFoot"},
                       {"ComboKick3", "enableRFoot"}, {"ComboKick4", "enableLFoot"}, {"ComboPunch1", "enableLHand"},
                       {"ComboPunch2", "enableRHand"}, {"ComboPunch3", "enableRHand"}, {"JumpKick", "enableRFoot"}};
        for (const auto& st : strikes) {
            const std::string clipName = std::string("strike_") + st.trigger;
            AnimClip cl = clip(clipName.c_str(), 0.4f, false);
            cl.events.push_back({0.15f, st.event, ""});
            c->clips[clipName] = cl;
            idle.transitions.push_back(to(st.trigger, {when(st.trigger)}));
            base.states.push_back(AnimState{st.trigger, clipName, 1.f, {exitTo("Idle")}});
        }
        AnimClip walk = clip("walk", 1.f, true);
        walk.rootSpeed = 4.f;
        AnimClip back = clip("walk_back", 1.f, true);
        back.rootSpeed = -3.f;
        c->clips["walk"] = walk;
        c->clips["walk_back"] = back;
        c->clips["hit"] = clip("hit", 0.3f, false);
        c->clips["dead"] = clip("dead", 1.f, true);
        idle.transitions.push_back(to("Walk", {when("Forward", CondOp::Greater, 0.1f)}));
        idle.transitions.push_back(to("WalkBack", {when("Forward", CondOp::Less, -0.1f)}));
        base.states.push_back(AnimState{"Walk", "walk", 1.f, {to("Idle", {when("Forward", CondOp::Less, 0.1f)})}});
        base.states.push_back(
            AnimState{"WalkBack", "walk_back", 1.f, {to("Idle", {when("Forward", CondOp::Greater, -0.1f)})}});
        base.states.push_back(AnimState{"Hit", "hit", 1.f, {exitTo("Idle")}});
        base.states.push_back(AnimState{"Dead", "dead", 1.f, {}});
        for (const char* t : {"GotPunched", "GotPunchedMedium", "GotPunchedHard", "GotKicked", "GotKickedMedium",
                              "GotKickedHard"})
            base.anyState.push_back(to("Hit", {when(t)}));
        base.anyState.push_back(to("Dead", {when("Dead")}));
        return c;
    }();
    return shared;
}

GameObject* buildFighter(Scene& s, const std::string& name, bool sparring) {
    GameObject* t = s.createTemplateObject(name);
    t->addComponent<Animator>()->setController(sparring ? sparringController() : matchFighterController());
    t->addComponent<AudioSource>();
    auto* fc = t->addComponent<FighterController>();
    t->addComponent<LookAtOpponent>();
    auto child = [&](const char* n, bool active, GameObject* parent = nullptr) {
        GameObject* o = s.createTemplateObject(n, parent ? parent : t);
        o->setActive(active);
        return o;
    };
    fc->rightHand = child("RightHand", false);
    fc->leftHand = child("LeftHand", false);
    fc->leftFoot = child("LeftFoot", false);
    fc->rightFoot = child("RightFoot", false);
    for (GameObject* v : {fc->rightHand.get(), fc->leftHand.get(), fc->leftFoot.get(), fc->rightFoot.get()}) {
        auto* c = v->addComponent<SphereCollider>();
        c->isTrigger = true;
        c->radius = sparring ? 0.6f : 0.2f;
        // A long reach: fighters stand about 6 apart.
        if (sparring) v->localPosition = {0.f, v->name().find("Hand") != std::string::npos ? 1.2f : 0.6f, 5.6f};
    }
    const struct {
        const char* n;
        float y;
    } hurts[] = {{"HurtHead", 1.7f}, {"HurtTorso", 1.1f}, {"HurtLegs", 0.5f}};
    for (const auto& h : hurts) {
        GameObject* o = child(h.n, true);
        o->localPosition = {0.f, h.y, 0.f};
        auto* c = o->addComponent<SphereCollider>();
        c->isTrigger = true;
        c->radius = 0.35f;
        o->addComponent<DetectImpact>();
    }
    fc->mainPowerStart = child("MainPowerStart", false);
    fc->aura = child("Aura", false);
    GameObject* ball = child("MainPowerBall", false);
    ball->localPosition = {0.f, 1.f, 0.5f};
    ball->addComponent<Rigidbody>()->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
    ball->addComponent<SphereCollider>()->radius = 0.5f;
    ball->addComponent<PowerCheck>();
    fc->mainPowerBall = ball;
    GameObject* beam = child("Beam", false);
    beam->localPosition = {0.f, 1.f, 0.5f};
    auto* line = beam->addComponent<VolumetricLine>();
    auto* ib = beam->addComponent<IncreaseBeam>();
    GameObject* beamBall = child("BeamBall", true, beam);
    beamBall->addComponent<Rigidbody>();
    beamBall->addComponent<ConstantForce>();
    beamBall->addComponent<SphereCollider>();
    ib->vlb = line;
    ib->ball = beamBall;
    fc->beamBall = beam;
    child("WaveBelow", false);
    fc->primaryMat = child("PrimaryLook", true);
    fc->secondaryMat = child("SecondaryLook", false);
    return t;
}
}  // namespace

std::shared_ptr<const AnimatorController> matchFighterController() {
    static std::shared_ptr<const AnimatorController> shared = [] {
        auto c = std::make_shared<AnimatorController>();
        c->name = "match_test_fighter";
        for (const char* t : {"HighPunch", "LowPunch", "HighKick", "LowKick", "Jump", "JumpKick", "ComboKick1",
                              "ComboKick2", "ComboKick3", "ComboKick4", "ComboPunch1", "ComboPunch2", "ComboPunch3",
                              "ComboPunch4", "Taunt", "NormalPower", "MainPower", "SuperCharge", "BlockAttack",
                              "DeflectPower", "BeamStruggleActive", "GotPunched", "GotPunchedMedium",
                              "GotPunchedHard", "GotKicked", "GotKickedMedium", "GotKickedHard", "Dead"})
            c->parameters.push_back({t, ParamKind::Trigger, 0.f});
        for (const char* b : {"IsCrouched", "Crouch", "LongWait", "Running", "BeamStruggle"})
            c->parameters.push_back({b, ParamKind::Bool, 0.f});
        c->parameters.push_back({"Health", ParamKind::Float, 100.f});
        for (const char* f : {"Forward", "InAir", "Rage"}) c->parameters.push_back({f, ParamKind::Float, 0.f});
        c->parameters.push_back({"MainAttacks", ParamKind::Int, 0.f});

        // Base layer: idle, a throw that leaves "Idle" for a while, the beam hold.
        AnimLayer base;
        base.name = "Base";
        base.defaultState = "Idle";
        base.states.push_back(AnimState{"Idle", "idle", 1.f,
                                        {to("MainPower", {when("MainPower")}), to("BeamConst", {when("BeamStruggle")})}});
        base.states.push_back(AnimState{"BeamConst", "beam", 1.f, {to("Idle", {when("BeamStruggle", CondOp::IfNot)})}});
        base.states.push_back(AnimState{"MainPower", "main_power", 1.f, {exitTo("Idle")}});
        c->layers.push_back(base);
        AnimLayer second;
        second.name = "Second";
        second.defaultState = "Init";
        second.states.push_back(AnimState{"Init", "init", 1.f, {to("Crouch", {when("IsCrouched")})}});
        second.states.push_back(AnimState{"Crouch", "crouch", 1.f, {to("Init", {when("IsCrouched", CondOp::IfNot)})}});
        c->layers.push_back(second);
        for (const AnimClip& cl : {clip("idle", 1.f, true), clip("beam", 1.f, true), clip("main_power", 1.8f, false),
                                   clip("init", 1.f, true), clip("crouch", 1.f, true)})
            c->clips[cl.name] = cl;
        return c;
    }();
    return shared;
}

std::vector<std::string> testFighterNames() {
    std::vector<std::string> n;
    for (int i = 0; i < 14; ++i) n.push_back("Fighter" + std::to_string(i));
    return n;
}

void registerTestFighters(Scene& scene, bool sparring) {
    scene.addTemplateLoader([sparring](Scene& s, std::string_view name) -> GameObject* {
        auto names = testFighterNames();
        if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
        return buildFighter(s, std::string(name), sparring);
    });
}

EngineConfig testConfig() {
    EngineConfig c;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

MatchTest::MatchTest() : engine(testConfig()), wide(engine.shared<GameWideState>()) {
    Scene& s = engine.scene();
    registerStageTemplates(s);
    registerTestFighters(s);
    fs = buildFightScene(s, {testFighterNames(), loadStageList(engine)});
    gc = fs.controller;
    engine.prefs().setInt("GameMode", 7);
}

void MatchTest::startRound(int p1, int p2) {
    gc->selectedPlayer = p1;
    gc->currentStage = p2;
    gc->selectedStage = p2;
    gc->gameObject()->setActive(true);
    step();  // the controller starts and builds the round
    step();  // the fighters start
}

void MatchTest::contact(GameObject* entering, FighterController& victim, const char* hurtName) {
    GameObject* h = part(victim, hurtName);
    ASSERT_TRUE(h && entering);
    h->getComponent<DetectImpact>()->onTriggerEnter(*entering->getComponent<Collider>());
}

void MatchTest::strike(FighterController& attacker, FighterController& victim, bool kick) {
    GameObject* limb = (kick ? attacker.rightFoot : attacker.rightHand).get();
    limb->setActive(true);
    contact(limb, victim);
    step();
}

std::string MatchTest::callOut(int side) const {
    Text* t = (side == 1 ? gc->player1CounterText : gc->player2CounterText).get();
    return t && t->gameObject()->activeSelf() ? t->text : std::string();
}

}  // namespace vk::test
