#include "fighter_fixture.h"

#include "match/increase_beam.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/input.h"
#include "platform/physics.h"

namespace vk::test {

namespace {

EngineConfig testConfig() {
    EngineConfig c;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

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

}  // namespace

std::shared_ptr<const AnimatorController> testFighterController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "test_fighter";
    for (const char* t : {"HighPunch", "LowPunch", "HighKick", "LowKick", "Jump", "JumpKick", "ComboKick1",
                          "ComboKick2", "ComboKick3", "ComboKick4", "ComboPunch1", "ComboPunch2", "ComboPunch3",
                          "ComboPunch4", "Taunt", "NormalPower", "MainPower", "SuperCharge", "BlockAttack",
                          "DeflectPower", "BeamStruggleActive", "GotPunched", "GotPunchedMedium", "GotPunchedHard",
                          "GotKicked", "GotKickedMedium", "GotKickedHard", "Dead"})
        c->parameters.push_back({t, ParamKind::Trigger, 0.f});
    for (const char* b : {"IsCrouched", "Crouch", "LongWait", "Running", "BeamStruggle"})
        c->parameters.push_back({b, ParamKind::Bool, 0.f});
    c->parameters.push_back({"Health", ParamKind::Float, 100.f});
    for (const char* f : {"Forward", "InAir", "Rage"}) c->parameters.push_back({f, ParamKind::Float, 0.f});
    c->parameters.push_back({"MainAttacks", ParamKind::Int, 0.f});

    // Base layer: idle, the beam hold and the throw; a hit from any state.
    AnimLayer base;
    base.name = "Base";
    base.defaultState = "Idle";
    base.states.push_back(AnimState{"Idle", "idle", 1.f,
                                    {to("MainPower", {when("MainPower")}), to("BeamConst", {when("BeamStruggle")})}});
    base.states.push_back(AnimState{"BeamConst", "beam", 1.f, {to("Idle", {when("BeamStruggle", CondOp::IfNot)})}});
    base.states.push_back(AnimState{"MainPower", "main_power", 1.f, {exitTo("Idle")}});
    base.states.push_back(AnimState{"Hit", "hit", 1.f, {exitTo("Idle")}});
    base.anyState.push_back(to("Hit", {when("GotPunched")}));
    c->layers.push_back(base);

    AnimLayer second;
    second.name = "Second";
    second.defaultState = "Init";
    second.states.push_back(AnimState{"Init", "init", 1.f, {to("Crouch", {when("IsCrouched")})}});
    second.states.push_back(AnimState{"Crouch", "crouch", 1.f, {to("Init", {when("IsCrouched", CondOp::IfNot)})}});
    c->layers.push_back(second);

    for (const AnimClip& cl : {clip("idle", 1.f, true), clip("beam", 1.f, true), clip("main_power", 3.f, false),
                               clip("hit", 0.3f, false), clip("init", 1.f, true), clip("crouch", 1.f, true)})
        c->clips[cl.name] = cl;
    return c;
}

FighterTest::FighterTest() : engine(testConfig()) {
    Scene& s = engine.scene();
    arena = s.createObject("Arena");
    anchor1 = s.createObject("Fighter1", arena);
    anchor2 = s.createObject("Fighter2", arena);
    anchor2->localPosition = Vec3(0.f, 0.f, 8.f);

    GameObject* t = s.createTemplateObject("TestFighter");
    fighterTemplate = t;
    auto* animator = t->addComponent<Animator>();
    animator->setController(testFighterController());
    t->addComponent<AudioSource>();
    auto* fc = t->addComponent<FighterController>();

    auto child = [&](const char* name, bool active) {
        GameObject* o = s.createTemplateObject(name, t);
        o->setActive(active);
        return o;
    };
    fc->rightHand = child("RightHand", true);
    fc->leftHand = child("LeftHand", true);
    fc->leftFoot = child("LeftFoot", true);
    fc->rightFoot = child("RightFoot", true);
    for (GameObject* v : {fc->rightHand.get(), fc->leftHand.get(), fc->leftFoot.get(), fc->rightFoot.get()})
        v->addComponent<SphereCollider>()->isTrigger = true;
    fc->mainPowerStart = child("MainPowerStart", false);
    GameObject* aura = child("Aura", false);
    aura->addComponent<ShowCounter>();
    fc->aura = aura;

    GameObject* ball = child("MainPowerBall", false);
    ball->localPosition = Vec3(0.f, 1.f, 0.5f);
    ball->addComponent<Rigidbody>();
    ball->addComponent<SphereCollider>();
    fc->mainPowerBall = ball;

    GameObject* beam = child("Beam", false);
    beam->localPosition = Vec3(0.f, 1.f, 0.5f);
    beam->addComponent<ShowCounter>();
    auto* line = beam->addComponent<VolumetricLine>();
    auto* ib = beam->addComponent<IncreaseBeam>();
    GameObject* beamBall = s.createTemplateObject("BeamBall", beam);
    beamBall->addComponent<Rigidbody>();
    beamBall->addComponent<ConstantForce>();
    beamBall->addComponent<SphereCollider>();
    ib->vlb = line;
    ib->ball = beamBall;
    fc->beamBall = beam;

    child("WaveBelow", true)->addComponent<ShowCounter>();

    Audio& a = engine.audio();
    fc->kick1Sound = a.clip("kick1");
    fc->kick2Sound = a.clip("kick2");
    fc->punch1Sound = a.clip("punch1");
    fc->punch2Sound = a.clip("punch2");
    fc->jumpSound = a.clip("jump");
    fc->mainPowerSound = a.clip("main_power");
    fc->grunts = {a.clip("grunt")};
}

FighterTest::~FighterTest() = default;

FighterController* FighterTest::spawn(bool player, int side, float yaw, Vec3 pos) {
    GameObject* anchor = side == 1 ? anchor1 : anchor2;
    GameObject* f = engine.scene().instantiate(*fighterTemplate, anchor);
    f->setName(side == 1 ? "Hero" : "Rival");
    f->localRotation = quatFromYawDeg(yaw);
    f->localPosition = pos;
    auto* fc = f->getComponent<FighterController>();
    fc->isPlayer = player;
    fc->playerNumber = side == 1 ? "" : "2";
    return fc;
}

void FighterTest::set(const FighterController& f, const std::string& base, float v) {
    engine.input().setVirtualAxis(base + f.playerNumber, v);
}

void FighterTest::tap(const FighterController& f, const std::string& base, float v) {
    set(f, base, v);
    step();
    set(f, base, 0.f);
}

void FighterTest::waitReady(const FighterController& f) {
    int n = framesUntil([&] { return f.canHitAgain && f.canForward; }, 400);
    ASSERT_GE(n, 0) << "fighter never became ready";
}

int FighterTest::framesUntil(const std::function<bool()>& pred, int max) {
    for (int i = 1; i <= max; ++i) {
        step();
        if (pred()) return i;
    }
    return -1;
}

int FighterTest::playCount(const std::string& clip) const {
    return const_cast<Engine&>(engine).audio().playCount(clip);
}

}  // namespace vk::test
