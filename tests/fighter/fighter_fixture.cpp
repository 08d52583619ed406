/*
 * Builds a headless arena with two facing anchors, loads one fighter template and hangs copies of
 * it under the anchors for tests to drive. Input goes in through virtual axes, time advances only
 * through step, and a frame observer notes raised triggers in a list that the query helpers read
 * back. The notes are needed because the state machine consumes a trigger, so a test that looked
 * after the frame could miss it. A test spawns a fighter, steps once so that its start runs, waits
 * until it is ready and then acts.
 */
#include "fighter_fixture.h"

#include <algorithm>

#include "fighter/fighter_template.h"
#include "match/fight_templates.h"
#include "match/look_at_opponent.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"

namespace vk::test {

const char* const kFighterTriggers[28] = {
    "HighPunch",   "LowPunch",    "HighKick",    "LowKick",         "Jump",        "JumpKick",        "ComboKick1",
    "ComboKick2",  "ComboKick3",  "ComboKick4",  "ComboPunch1",     "ComboPunch2", "ComboPunch3",     "ComboPunch4",
    "Taunt",       "NormalPower", "MainPower",   "SuperCharge",     "BlockAttack", "DeflectPower",    "BeamStruggleActive",
    "GotPunched",  "GotPunchedMedium", "GotPunchedHard", "GotKicked", "GotKickedMedium", "GotKickedHard", "Dead"};

namespace {

EngineConfig testConfig() {
    EngineConfig c;
    c.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    c.logToStderr = false;
    return c;
}

}  // namespace

FighterTest::FighterTest() : engine(testConfig()) {
    Scene& s = engine.scene();
    arena = s.createObject("Arena");
    anchor1 = s.createObject("Fighter1", arena);
    anchor2 = s.createObject("Fighter2", arena);
    anchor2->localPosition = Vec3(0.f, 0.f, 8.f);
    anchor2->localRotation = quatFromYawDeg(180.f);

    registerFightTemplates(s, engine.config().contentDir);
    std::vector<std::string> roster = loadRoster(engine.config().contentDir, engine.log());
    if (!roster.empty()) fighterTemplate = s.loadTemplate(roster.front());
    if (!fighterTemplate) {
        // A fatal assertion cannot return from a constructor, so the failure is only recorded;
        // fighterTemplate stays null and spawn then returns null.
        ADD_FAILURE() << "no fighter template in " << engine.config().contentDir;
        return;
    }
    auto* fc = fighterTemplate->getComponent<FighterController>();
    // The counters go on the template, so each spawned copy carries its own. The check keeps it to
    // one counter per object.
    for (GameObject* o : {fc->aura.get(), fc->beamBall.get(), fighterTemplate->child("WaveBelow")})
        if (o && !o->getComponent<ShowCounter>()) o->addComponent<ShowCounter>();

    engine.setFrameObserver([this](FrameStage stage) {
        if (stage == FrameStage::Update) recordTriggers();
    });
}

// The observer captures this and writes to seen_, which is destroyed before engine, so it has to
// be removed first.
FighterTest::~FighterTest() { engine.setFrameObserver({}); }

void FighterTest::recordTriggers() {
    for (Behaviour* b : engine.scene().behaviours()) {
        auto* f = dynamic_cast<FighterController*>(b);
        if (!f || !f->animator) continue;
        for (const char* t : kFighterTriggers) {
            if (!f->animator->getTrigger(t)) continue;
            std::pair<ObjectId, std::string> e{f->gameObject()->id(), t};
            // A trigger that stays up for several frames is noted once; a second use shows only
            // after clearSeen.
            if (std::find(seen_.begin(), seen_.end(), e) == seen_.end()) seen_.push_back(e);
        }
    }
}

std::vector<std::string> FighterTest::triggersSeen(const FighterController& f) const {
    std::vector<std::string> out;
    for (auto& [id, t] : seen_)
        if (id == f.gameObject()->id()) out.push_back(t);
    return out;
}

bool FighterTest::saw(const FighterController& f, const std::string& trigger) const {
    std::vector<std::string> s = triggersSeen(f);
    return std::find(s.begin(), s.end(), trigger) != s.end();
}

int FighterTest::framesUntilSeen(const FighterController& f, const std::string& trigger, int max) {
    clearSeen();
    return framesUntil([&] { return saw(f, trigger); }, max);
}

int FighterTest::gruntCount(const FighterController& f) const {
    int n = 0;
    std::vector<std::string> names;
    // Plays are counted per clip name, so a clip that fills two grunt slots must be added once.
    for (const ClipRef& g : f.grunts)
        if (g && std::find(names.begin(), names.end(), g->name) == names.end()) names.push_back(g->name);
    for (const std::string& name : names) n += playCount(name);
    return n;
}

FighterController* FighterTest::spawn(bool player, int side, float yaw, Vec3 pos, bool withFacing) {
    if (!fighterTemplate) return nullptr;
    GameObject* anchor = side == 1 ? anchor1 : anchor2;
    GameObject* f = engine.scene().instantiate(*fighterTemplate, anchor);
    f->localRotation = quatFromYawDeg(yaw);
    f->localPosition = pos;
    if (auto* look = f->getComponent<LookAtOpponent>()) look->setEnabled(withFacing);
    auto* fc = f->getComponent<FighterController>();
    fc->isPlayer = player;
    // The suffix ties the fighter to its axes: side 2 reads "LowKick2", side 1 plain "LowKick".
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
    int n = framesUntil(
        [&] {
            Animator* a = f.animator.get();
            // Layer 1 must be in "Init" exactly when the fighter is not crouched, so a settled
            // crouch counts as ready too.
            return f.canHitAgain && f.canForward && a && a->isInState(0, "Idle") && !a->isInTransition(0) &&
                   a->isInState(1, "Init") == !a->getBool("IsCrouched");
        },
        600);
    ASSERT_GE(n, 0) << "fighter never became ready";
}

int FighterTest::framesUntil(const std::function<bool()>& pred, int max) {
    // The frame runs before the test, so the result is at least 1 even if pred already held.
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
