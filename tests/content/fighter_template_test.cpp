// The roster and the fighter templates built from it: every field the
// fighter and the match rely on is there, the strike volumes and balls are
// named the way hit resolution classifies them, the two looks tell a mirror
// match apart, and bad fighter files are reported without a template.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content_fixture.h"
#include "match/detect_impact.h"
#include "match/increase_beam.h"
#include "match/look_at_opponent.h"
#include "match/power_check.h"
#include "platform/audio.h"
#include "platform/effects.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "fighter/fighter_look.h"

namespace vk::test {
namespace {

// Plain case-sensitive substring search: "hand" would not match "Hand". Taking a string_view lets
// callers pass both literals and the const char* fragments of the tables below.
bool has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Builds each fighter along two routes: the data is read straight from its file, then the scene is
// asked for the finished template. Either route may write to the engine's log, which is looked at
// once after the loop.
TEST_F(ContentTest, RosterNamesFourteenFightersThatAllBuild) {
    // A lower bound, so adding a fifteenth fighter does not break the test while dropping below
    // fourteen does. ASSERT ends the test here, because a loop over an empty roster would pass
    // without checking anything.
    ASSERT_GE(roster.size(), 14u);
    for (const std::string& name : roster) {
        // Adds the fighter's name to each failure reported inside this pass of the loop; the
        // checks themselves mention only the field.
        SCOPED_TRACE(name);
        FighterFile d;
        EXPECT_TRUE(loadFighterData(engine.config().contentDir, name, engine.log(), d));
        EXPECT_FALSE(d.displayName.empty());
        EXPECT_NE(engine.scene().loadTemplate(name), nullptr);
    }
    // A build that succeeds but leaves any line in the log still fails. ADD_FAILURE does not stop
    // the loop, so all the remaining lines are printed as well.
    for (const std::string& line : engine.log().recent()) ADD_FAILURE() << "unexpected log line: " << line;
}

// Works on the template itself, not on a spawned copy, so what is checked is the resting state a
// copy starts from: which references are set, which objects are switched off, and which numbers
// came from the file.
TEST_F(ContentTest, EveryTemplateFillsEverySceneFieldOfTheFighter) {
    for (const std::string& name : roster) {
        SCOPED_TRACE(name);
        GameObject* t = engine.scene().loadTemplate(name);
        // ASSERT wherever a pointer is used further down, EXPECT where it is only tested. A failed
        // ASSERT leaves the whole test, so the fighters after this one are not looked at in that
        // run.
        ASSERT_NE(t, nullptr);
        auto* fc = t->getComponent<FighterController>();
        ASSERT_NE(fc, nullptr);
        auto* animator = t->getComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        EXPECT_NE(animator->controller(), nullptr);
        EXPECT_NE(t->getComponent<AudioSource>(), nullptr);
        EXPECT_NE(t->getComponent<LookAtOpponent>(), nullptr);

        // Objects, all inside this fighter's own hierarchy.
        const struct {
            const char* field;
            // A reference to the controller's own field, not a copy, so the table is valid only
            // while the template is alive. A new object field of the controller needs its own row
            // here to be covered.
            const ObjRef& ref;
        } objects[] = {{"mainPowerStart", fc->mainPowerStart}, {"mainPowerBall", fc->mainPowerBall},
                       {"aura", fc->aura},                     {"rightHand", fc->rightHand},
                       {"leftHand", fc->leftHand},             {"leftFoot", fc->leftFoot},
                       {"rightFoot", fc->rightFoot},           {"beamBall", fc->beamBall},
                       {"cinematic", fc->cinematic},           {"primaryMat", fc->primaryMat},
                       {"secondaryMat", fc->secondaryMat}};
        for (const auto& o : objects) {
            SCOPED_TRACE(o.field);
            ASSERT_NE(o.ref.get(), nullptr);
            // The root is accepted next to its descendants. A reference leading out of this
            // hierarchy, for instance into another fighter's template, fails.
            EXPECT_TRUE(o.ref.get() == t || o.ref.get()->isDescendantOf(t));
        }
        const struct {
            const char* field;
            const ClipRef& clip;
        } sounds[] = {{"kick1Sound", fc->kick1Sound},   {"kick2Sound", fc->kick2Sound},
                      {"punch1Sound", fc->punch1Sound}, {"punch2Sound", fc->punch2Sound},
                      {"jumpSound", fc->jumpSound},     {"mainPowerSound", fc->mainPowerSound}};
        for (const auto& s : sounds) {
            SCOPED_TRACE(s.field);
            // Two separate conditions: the reference must be set, and the clip behind it must not
            // be flagged as missing. The first is an ASSERT because the next line reads through
            // the reference.
            ASSERT_TRUE(s.clip);
            EXPECT_FALSE(s.clip->missing) << s.clip->name;
        }
        // Without this an empty list would pass, since the loop below would have nothing to test.
        ASSERT_FALSE(fc->grunts.empty());
        for (const ClipRef& g : fc->grunts) EXPECT_TRUE(g && !g->missing);

        // The effects and the cinematic camera, with the kinds the fighter plays.
        GameObject* wave = t->child("WaveBelow");
        ASSERT_NE(wave, nullptr);
        ASSERT_NE(wave->getComponent<Effect>(), nullptr);
        EXPECT_EQ(wave->getComponent<Effect>()->kind, EffectKind::Wave);
        // The aura, mainPowerStart and cinematic can be followed without a new null check because
        // the object loop above has already asserted them.
        ASSERT_NE(fc->aura->getComponent<Effect>(), nullptr);
        EXPECT_EQ(fc->aura->getComponent<Effect>()->kind, EffectKind::Aura);
        // Effects and the cinematic start switched off, and of the two looks only the primary one
        // is on. AMirrorMatchShowsTwoDifferentLooks builds on that: it swaps the looks on one side
        // and leaves the other as spawned.
        EXPECT_FALSE(fc->aura->activeSelf());
        EXPECT_NE(fc->mainPowerStart->getComponent<Effect>(), nullptr);
        EXPECT_FALSE(fc->mainPowerStart->activeSelf());
        EXPECT_NE(fc->cinematic->getComponent<Camera>(), nullptr);
        EXPECT_FALSE(fc->cinematic->activeSelf());
        EXPECT_TRUE(fc->primaryMat->activeSelf());
        EXPECT_FALSE(fc->secondaryMat->activeSelf());

        // The template values come from the file.
        FighterFile d;
        // Reads the file a second time, independently of the template, so a value lost or swapped
        // between file and controller shows up as a difference between fc and d.
        ASSERT_TRUE(loadFighterData(engine.config().contentDir, name, engine.log(), d));
        EXPECT_FLOAT_EQ(fc->kickAttack, d.kickAttack);
        EXPECT_FLOAT_EQ(fc->punchAttack, d.punchAttack);
        EXPECT_FLOAT_EQ(fc->mainAttack, d.mainAttack);
        EXPECT_FLOAT_EQ(fc->counterJumpPeriod, d.counterJumpPeriod);
    }
}

// Names are part of the contract here, as much as components. Renaming an object, or giving a new
// one a name that contains "Hand", "Foot" or "Beam", can change how a hit is read.
TEST_F(ContentTest, StrikeVolumesBallsAndHurtVolumesAreNamedAndBuiltForHitResolution) {
    for (const std::string& name : roster) {
        SCOPED_TRACE(name);
        GameObject* t = engine.scene().loadTemplate(name);
        ASSERT_NE(t, nullptr);
        auto* fc = t->getComponent<FighterController>();

        // Exactly the four strike volumes carry "Hand" or "Foot": a contact
        // is classified by that name alone.
        std::vector<GameObject*> strikes, hurts;
        // Gathers by name for strikes and by component for hurt volumes, in one walk over the
        // whole hierarchy. The results are then compared with what the controller points to, so
        // the two views have to agree.
        for (GameObject* o : hierarchy(t)) {
            if (has(o->name(), "Hand") || has(o->name(), "Foot")) strikes.push_back(o);
            if (o->getComponent<DetectImpact>()) hurts.push_back(o);
        }
        // An extra object called "FootR", say, would raise the count to five. Together with the
        // lookups below and the four distinct names checked after them, a count of four means the
        // list holds exactly the controller's four volumes.
        ASSERT_EQ(strikes.size(), 4u);
        for (GameObject* s : {fc->rightHand.get(), fc->leftHand.get(), fc->rightFoot.get(), fc->leftFoot.get()}) {
            SCOPED_TRACE(s->name());
            EXPECT_NE(std::find(strikes.begin(), strikes.end(), s), strikes.end());
            auto* c = s->getComponent<SphereCollider>();
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->isTrigger);
            // Strike volumes rest switched off, whereas the hurt volumes further down must be on:
            // a fighter can be hit from the start but does not strike until a volume is enabled.
            EXPECT_FALSE(s->activeSelf());
        }
        EXPECT_EQ(fc->rightHand->name(), "RightHand");
        EXPECT_EQ(fc->leftHand->name(), "LeftHand");
        EXPECT_EQ(fc->rightFoot->name(), "RightFoot");
        EXPECT_EQ(fc->leftFoot->name(), "LeftFoot");

        // Hurt volumes on head, torso and legs.
        std::vector<std::string> hurtNames;
        for (GameObject* h : hurts) {
            hurtNames.push_back(h->name());
            auto* c = h->getComponent<SphereCollider>();
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->isTrigger);
            EXPECT_TRUE(h->activeSelf());
        }
        // Vector equality also checks order and number, so a fourth hurt volume or a different
        // order in the hierarchy fails. The extra parentheses keep the macro from splitting its
        // arguments at the commas inside the braces.
        EXPECT_EQ(hurtNames, (std::vector<std::string>{"HurtHead", "HurtTorso", "HurtLegs"}));

        // The main-power ball must not read as a beam ball; the beam's must.
        GameObject* ball = fc->mainPowerBall.get();
        // Both this ball and the beam's carry a PowerCheck, a Rigidbody and a ConstantForce, so
        // the components checked here do not separate them; the name does.
        EXPECT_FALSE(has(ball->name(), "Beam")) << ball->name();
        EXPECT_FALSE(ball->activeSelf());
        ASSERT_NE(ball->getComponent<Rigidbody>(), nullptr);
        EXPECT_EQ(ball->getComponent<Rigidbody>()->collisionDetectionMode, CollisionDetection::ContinuousDynamic);
        EXPECT_FALSE(ball->getComponent<Rigidbody>()->useGravity);
        EXPECT_NE(ball->getComponent<SphereCollider>(), nullptr);
        EXPECT_NE(ball->getComponent<ConstantForce>(), nullptr);
        EXPECT_NE(ball->getComponent<PowerCheck>(), nullptr);
        ASSERT_NE(ball->getComponent<Shape>(), nullptr);
        EXPECT_TRUE(ball->getComponent<Shape>()->emissive);
        EXPECT_NE(ball->getComponent<Effect>(), nullptr);

        // The controller's beamBall field is the holder with the IncreaseBeam component. The
        // physical ball is a child reached through beam->ball, and it is that child whose name
        // must contain "Beam".
        auto* beam = fc->beamBall->getComponent<IncreaseBeam>();
        ASSERT_NE(beam, nullptr);
        EXPECT_FALSE(fc->beamBall->activeSelf());
        ASSERT_NE(beam->vlb.get(), nullptr);
        EXPECT_FLOAT_EQ(beam->vlb->lineWidth, 1.22f);
        GameObject* beamBall = beam->ball.get();
        ASSERT_NE(beamBall, nullptr);
        EXPECT_TRUE(has(beamBall->name(), "Beam")) << beamBall->name();
        EXPECT_TRUE(beamBall->isDescendantOf(fc->beamBall.get()));
        // Turning each lookup into a bool lets one loop cover five unrelated component types.
        for (bool present : {beamBall->getComponent<Rigidbody>() != nullptr,
                             beamBall->getComponent<SphereCollider>() != nullptr,
                             beamBall->getComponent<ConstantForce>() != nullptr,
                             beamBall->getComponent<PowerCheck>() != nullptr, beamBall->getComponent<Shape>() != nullptr})
            EXPECT_TRUE(present);
        EXPECT_FALSE(beamBall->getComponent<SphereCollider>()->isTrigger);  // the two beams' balls push each other
    }
}

// The colours actually drawn: every vertex of the looks active in the hierarchy.
std::vector<Color> visibleColours(GameObject* fighter) {
    std::vector<Color> out;
    // This call leaves out inactive children, so only the look that is switched on contributes.
    // The colours stay in vertex order, which makes comparing two such lists a vertex by vertex
    // comparison.
    for (SkinnedMesh* m : fighter->getComponentsInChildren<SkinnedMesh>())
        if (auto d = m->data())
            for (const SkinVertex& v : d->vertices) out.push_back(v.color);
    return out;
}

TEST_F(ContentTest, AMirrorMatchShowsTwoDifferentLooks) {
    for (const std::string& name : roster) {
        SCOPED_TRACE(name);
        // The two copies stand 12 units apart on the z axis, the second turned by 180 degrees to
        // face the first.
        FighterController* one = spawn(name, {0.f, 0.f, -6.f});
        FighterController* two = spawn(name, {0.f, 0.f, 6.f}, 180.f);
        ASSERT_TRUE(one && two);
        // What the match does when both sides pick the same fighter.
        two->secondaryMat->setActive(true);
        // Both switches are needed: with the primary look left on, the second fighter would have
        // two active meshes and fail the count of one below.
        two->primaryMat->setActive(false);
        step();
        std::vector<Color> a = visibleColours(one->gameObject()), b = visibleColours(two->gameObject());
        // Guards the comparison further down: an empty list on this side would differ from a
        // filled one and pass for the wrong reason.
        ASSERT_FALSE(a.empty());
        // One look drawn on each side, and not in the same colours.
        EXPECT_EQ(one->gameObject()->getComponentsInChildren<SkinnedMesh>().size(), 1u);
        EXPECT_EQ(two->gameObject()->getComponentsInChildren<SkinnedMesh>().size(), 1u);
        EXPECT_NE(a, b);
        FighterFile d;
        ASSERT_TRUE(loadFighterData(engine.config().contentDir, name, engine.log(), d));
        // The lists above already differ if a single vertex has another colour, for example on the
        // trim. This asks for more: the body colours in the file must differ.
        EXPECT_NE(d.primary.body, d.secondary.body) << "the main colour should tell the two apart";
        // Each pair is spawned at the same two spots, so both fighters are destroyed and a step is
        // run before the next name takes their place.
        engine.scene().destroy(one->gameObject());
        engine.scene().destroy(two->gameObject());
        step();
    }
}

// Checks skinning in two poses. At rest each sampled vertex must lie where the bind pose puts it;
// in mid-kick the vertices held by one bone must have moved rigidly with that bone.
TEST_F(ContentTest, TheLookMeshFollowsTheAnimatedBones) {
    // at() throws on an empty roster, where operator[] would be undefined behaviour.
    FighterController* f = spawn(roster.at(0));
    ASSERT_NE(f, nullptr);
    auto* mesh = f->primaryMat->getComponent<SkinnedMesh>();
    ASSERT_NE(mesh, nullptr);
    auto data = mesh->data();
    ASSERT_TRUE(data && !data->vertices.empty());
    const auto& names = lookBoneNames();
    ASSERT_EQ(mesh->bones.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_NE(mesh->bones[i].get(), nullptr) << names[i];
        // Vertices refer to bones by number, and that number indexes mesh->bones and inverseBind
        // alike. The order must therefore match lookBoneNames() exactly; two swapped entries would
        // attach vertices to the wrong bone.
        EXPECT_EQ(mesh->bones[i]->name(), names[i]) << "bone index " << i;
        EXPECT_TRUE(mesh->bones[i]->isDescendantOf(f->gameObject())) << "bound to the copy's own bones";
    }
    // At rest the skinned mesh is the bind pose, standing on the floor.
    float lowest = 1e9f, highest = -1e9f;
    // Samples one vertex in seven. The true lowest or highest vertex may be skipped, so the limits
    // after the loop leave some slack.
    for (size_t i = 0; i < data->vertices.size(); i += 7) {
        Vec3 p = mesh->skinnedPosition(i);
        // The stored position is in the fighter's own space. Carried into the world by the root's
        // transform alone, it must meet the position computed through the bones, within a
        // thousandth of a unit.
        EXPECT_LT(glm::distance(p, f->gameObject()->transformPoint(data->vertices[i].position)), 1e-3f);
        lowest = std::min(lowest, p.y), highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(lowest, 0.f, 0.15f);
    // The slack grows with the height: a height of 2 would accept anything from 1.76 to 2.24.
    EXPECT_NEAR(highest, fighterHeight(), fighterHeight() * 0.12f);

    anim(*f).setTrigger("HighKick");
    // The checks below look at the pose reached after exactly this many steps. Changing the count,
    // or the timing of the kick animation, can move the foot below the height they ask for.
    step(20);
    // Vertices bound wholly to a bone keep their place on it, and the
    // kicking foot is up in the air.
    const int ankleR = static_cast<int>(std::find(names.begin(), names.end(), "AnkleR") - names.begin());
    GameObject* ankle = mesh->bones[ankleR].get();
    float footTop = -1e9f;
    int checked = 0;
    for (size_t i = 0; i < data->vertices.size(); ++i) {
        const SkinVertex& v = data->vertices[i];
        // A vertex shared between bones lies somewhere between their poses and has no fixed place
        // on either one, so the rigid check does not apply to it.
        if (v.weight < 1.f) continue;
        GameObject* bone = mesh->bones[v.bone[0]].get();
        // The inverse bind matrix takes the vertex from the bind pose into the bone's space. With
        // a bone at height 1 and a vertex at 1.2 that gives 0.2; if the bone rises to 1.5 the
        // vertex must be at 1.7, and bringing it back into bone space gives 0.2 again.
        const Vec3 bound = Vec3(data->inverseBind[v.bone[0]] * Vec4(v.position, 1.f));
        const Vec3 now = mesh->skinnedPosition(i);
        // The distance check takes only indices divisible by five, but footTop below considers
        // each wholly bound vertex, because skipping some could miss the highest point.
        if (i % 5 == 0) {
            EXPECT_LT(glm::distance(bone->inverseTransformPoint(now), bound), 1e-3f) << bone->name();
            ++checked;
        }
        if (v.bone[0] == ankleR) footTop = std::max(footTop, now.y);
    }
    // Shows that the loop really compared something. At least 101 samples at indices 0, 5, 10 and
    // so on need a mesh of 501 vertices or more.
    EXPECT_GT(checked, 100);
    EXPECT_GT(ankle->position().y, 1.f) << "the kick lifts the ankle";
    // footTop starts far below the floor, so this also fails when no vertex is wholly bound to the
    // ankle.
    EXPECT_GT(footTop, 1.f) << "and the foot's mesh with it";
}

TEST_F(ContentTest, NothingBuildsTheLookMeshesWhenNothingDraws) {
    FighterController* f = spawn(roster.at(1), Vec3(0.f), 0.f, true);
    ASSERT_NE(f, nullptr);
    step(120);
    // The true argument includes inactive objects, so the secondary look, which is switched off on
    // a fresh fighter, must be unbuilt too.
    for (SkinnedMesh* m : f->gameObject()->getComponentsInChildren<SkinnedMesh>(true))
        EXPECT_FALSE(m->built()) << m->gameObject()->name();
}

TEST_F(ContentTest, EveryFighterHasAnOutlineOfItsOwn) {
    // Width and height of each fighter's bind-pose mesh, and which parts it
    // has: no two fighters share all of them.
    struct Outline {
        LookStyle style;
        // Sides of the box around the bind-pose vertices: width along x, depth along z, height
        // along y.
        float width, depth, height;
    };
    std::vector<Outline> all;
    for (const std::string& name : roster) {
        FighterFile d;
        ASSERT_TRUE(loadFighterData(engine.config().contentDir, name, engine.log(), d));
        GameObject* t = engine.scene().loadTemplate(name);
        auto data = t->getComponent<FighterController>()->primaryMat->getComponent<SkinnedMesh>()->data();
        ASSERT_TRUE(data);
        // The corners start inverted and far out, so the first vertex replaces both. With x
        // running from -0.4 to 0.5 the width becomes 0.9.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const SkinVertex& v : data->vertices) lo = glm::min(lo, v.position), hi = glm::max(hi, v.position);
        all.push_back({d.primary.style, hi.x - lo.x, hi.z - lo.z, hi.y - lo.y});
        EXPECT_EQ(d.primary.style, d.secondary.style) << name << ": both looks keep the fighter's outline";
    }
    // Starting j after i takes each pair once and leaves out comparing a fighter with itself;
    // fourteen fighters make 91 pairs.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            SCOPED_TRACE(roster[i] + " and " + roster[j]);
            const LookStyle &a = all[i].style, &b = all[j].style;
            // Each comparison counts as 0 or 1, so the sum runs from 0 to 6. Two empty part names
            // count as alike.
            const int sameParts = (a.hair == b.hair) + (a.top == b.top) + (a.bottom == b.bottom) +
                                  (a.extra == b.extra) + (a.beard == b.beard) + (a.boots == b.boots);
            const float size = std::abs(all[i].width - all[j].width) + std::abs(all[i].depth - all[j].depth);
            // Two differing parts are enough on their own. With five or six alike, the build must
            // make up for it: widths of 0.90 and 0.75 with depths of 0.50 and 0.35 add up to 0.30
            // and pass, while a total of 0.20 fails.
            EXPECT_TRUE(sameParts <= 4 || size > 0.25f) << sameParts << " parts alike, sizes apart by " << size;
        }
}

// --- bad fighter files --------------------------------------------------------

class FighterFileTest : public ::testing::Test {
protected:
    FighterFileTest() {
        // The process id keeps runs that overlap (ctest -j, other build
        // folders) out of each other's files; the test name keeps apart the
        // tests of one run.
        dir = std::filesystem::temp_directory_path() /
              ("vk_content_test_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates the content folder and its "fighters" subfolder in one call; write() needs the
        // subfolder to be there.
        std::filesystem::create_directories(dir / "fighters");
        // The tests cause errors on purpose, so lines are not echoed. They remain readable through
        // recent() and contains().
        log.setEcho(false);
    }
    ~FighterFileTest() override {
        std::error_code ec;
        // The overload with an error code does not report a failed removal by throwing. An
        // exception leaving a destructor would end the whole test program.
        std::filesystem::remove_all(dir, ec);
    }
    void write(const std::string& file, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read by the next one. An existing file of that name is overwritten.
        std::ofstream(dir / "fighters" / file) << text;
    }
    std::filesystem::path dir;
    Log log;
};

// A fragment, not a complete document: it has no outer braces, and callers add those and any comma
// themselves. The two looks differ, as the loader requires.
const char* kGoodLooks =
    R"("looks": {"primary": {"body": [1, 0, 0], "trim": [0, 0, 0]},
                 "secondary": {"body": [0, 0, 1], "trim": [1, 1, 1]}})";

TEST_F(FighterFileTest, AMinimalFileTakesTheFighterDefaults) {
    write("Solo.json", std::string("{\"displayName\": \"Solo\", ") + kGoodLooks + "}");
    FighterFile d;
    ASSERT_TRUE(loadFighterData(dir.string(), "Solo", log, d));
    EXPECT_EQ(d.displayName, "Solo");
    // The file has no "values" section, so these numbers are the defaults of FighterFile. Changing
    // a default means changing it here too.
    EXPECT_FLOAT_EQ(d.kickAttack, 6.f);
    EXPECT_FLOAT_EQ(d.punchAttack, 4.f);
    EXPECT_FLOAT_EQ(d.mainAttack, 25.f);
    EXPECT_FLOAT_EQ(d.delayInButton, 0.5f);
    // The file gives three components; the fourth, alpha, is filled in as 1.
    EXPECT_EQ(d.primary.body, (Color{1.f, 0.f, 0.f, 1.f}));
    // Leaving out optional sections is normal and must not be logged.
    EXPECT_TRUE(log.recent().empty());
}

TEST_F(FighterFileTest, MalformedFilesAreReportedWithTheirNameAndFault) {
    const std::string looks = kGoodLooks;
    // One row for each kind of fault. Where a field is wrong, the expected fragment is its path in
    // the file, such as "looks.primary.body", so the message has to lead to the exact spot.
    const struct {
        const char* what;
        std::string text;  // empty: no file at all
        const char* fault;  // a fragment of the log line
    } cases[] = {
        {"missing file", "", "cannot be opened"},
        {"not JSON", "{\"displayName\": ", "not valid JSON"},
        {"not an object", "[1, 2]", "must be an object"},
        {"no display name", "{" + looks + "}", "displayName"},
        {"no looks", "{\"displayName\": \"X\"}", "looks"},
        {"one look only", R"({"displayName": "X", "looks": {"primary": {"body": [1,0,0], "trim": [0,0,0]}}})",
         "looks.secondary"},
        {"colour out of range",
         R"({"displayName": "X", "looks": {"primary": {"body": [2,0,0], "trim": [0,0,0]},
             "secondary": {"body": [0,0,1], "trim": [1,1,1]}}})",
         "looks.primary.body"},
        {"colour not a list",
         R"({"displayName": "X", "looks": {"primary": {"body": "red", "trim": [0,0,0]},
             "secondary": {"body": [0,0,1], "trim": [1,1,1]}}})",
         "looks.primary.body"},
        {"identical looks",
         R"({"displayName": "X", "looks": {"primary": {"body": [1,0,0], "trim": [0,0,0]},
             "secondary": {"body": [1,0,0], "trim": [0,0,0]}}})",
         "must differ"},
        {"attack not a number", "{\"displayName\": \"X\", " + looks + ", \"values\": {\"kickAttack\": \"lots\"}}",
         "values.kickAttack"},
        {"negative time", "{\"displayName\": \"X\", " + looks + ", \"values\": {\"periodWait\": -1}}",
         "values.periodWait"},
        {"sound name with a path", "{\"displayName\": \"X\", " + looks + ", \"sounds\": {\"jumpSound\": \"../x\"}}",
         "sounds.jumpSound"},
        {"grunts not a list", "{\"displayName\": \"X\", " + looks + ", \"sounds\": {\"grunts\": \"grunt1\"}}",
         "sounds.grunts"},
        {"a runaway grunt list",
         "{\"displayName\": \"X\", " + looks + ", \"sounds\": {\"grunts\": [" + [] {
             // Writes the same quoted name 65 times, with a comma before each but the first. That
             // is one more than the cap of 64, so the list fails by the smallest possible margin.
             std::string names;
             for (int i = 0; i < 65; ++i) names += std::string(i ? "," : "") + "\"grunt1\"";
             return names;
         }() + "]}}",
         "\"sounds.grunts\" holds 65 names, more than the cap of 64"},
        {"girth out of range",
         R"({"displayName": "X", "looks": {"primary": {"body": [1,0,0], "trim": [0,0,0], "build": {"shoulders": 3}},
             "secondary": {"body": [0,0,1], "trim": [1,1,1]}}})",
         "looks.primary.build.shoulders"},
        {"outfit not an object",
         R"({"displayName": "X", "looks": {"primary": {"body": [1,0,0], "trim": [0,0,0], "outfit": "gi"},
             "secondary": {"body": [0,0,1], "trim": [1,1,1]}}})",
         "looks.primary.outfit"},
        {"part name not a text",
         R"({"displayName": "X", "looks": {"primary": {"body": [1,0,0], "trim": [0,0,0]},
             "secondary": {"body": [0,0,1], "trim": [1,1,1], "hairStyle": 4}}})",
         "looks.secondary.hairStyle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the line left by the previous case could satisfy the checks of this one.
        log.clearRecent();
        // Clears away the file of the previous case, so a row with empty text really has no file
        // wherever it stands in the table. Removing a file that does not exist is not an error.
        std::filesystem::remove(dir / "fighters" / "Broken.json");
        if (!c.text.empty()) write("Broken.json", c.text);
        FighterFile d;
        EXPECT_FALSE(loadFighterData(dir.string(), "Broken", log, d));
        // back() on an empty list is undefined, so the test must stop here if nothing was logged.
        ASSERT_FALSE(log.recent().empty());
        // Only the last line is examined, and it must hold both the file name and the fault. A
        // message split over two lines would fail.
        const std::string line = log.recent().back();
        EXPECT_TRUE(has(line, "Broken.json")) << line;
        EXPECT_TRUE(has(line, c.fault)) << line;
    }
}

// An unknown part name is milder than a wrong type: "dreadlocks" is logged and dropped while the
// fighter still loads, whereas the number 4 as hairStyle in the table above rejects the file.
TEST_F(FighterFileTest, APartWeHaveNoShapeForIsLoggedAndLeftOut) {
    write("Odd.json", R"({"displayName": "Odd", "looks": {
        "primary": {"body": [1, 0, 0], "trim": [0, 0, 0], "hairStyle": "dreadlocks", "beard": "goatee",
                    "outfit": {"top": "gi", "extra": "jetpack", "bottom": "hakama"}},
        "secondary": {"body": [0, 0, 1], "trim": [1, 1, 1]}}})");
    FighterFile d;
    ASSERT_TRUE(loadFighterData(dir.string(), "Odd", log, d)) << "the rest of the look stands";
    EXPECT_TRUE(log.contains("no part \"dreadlocks\"")) << (log.recent().empty() ? "" : log.recent().back());
    EXPECT_TRUE(log.contains("no part \"jetpack\""));
    EXPECT_TRUE(log.contains("Odd.json"));
    // Unknown names end up as an empty string, the same as no part. The known neighbours are kept,
    // even "gi" and "hakama" from the same outfit as the rejected "jetpack".
    EXPECT_EQ(d.primary.style.hair, "");
    EXPECT_EQ(d.primary.style.extra, "");
    EXPECT_EQ(d.primary.style.beard, "goatee");
    EXPECT_EQ(d.primary.style.top, "gi");
    EXPECT_EQ(d.primary.style.bottom, "hakama");

    // The mesh is made without the missing parts: a bald head has fewer
    // vertices than the same look with short hair.
    Engine engine(EngineConfig{1, VK_SOURCE_DIR "/data", false});
    GameObject* t = buildFighterTemplate(engine.scene(), d);
    auto* mesh = t->getComponent<FighterController>()->primaryMat->getComponent<SkinnedMesh>();
    auto bald = mesh->data();
    ASSERT_TRUE(bald && !bald->vertices.empty());
    FighterFile haired = d;
    // Both templates are built in the same scene, so the copy gets a name of its own. Hair is then
    // the only part changed, and any extra vertices must come from it.
    haired.name = "OddWithHair";
    haired.primary.style.hair = "short";
    GameObject* t2 = buildFighterTemplate(engine.scene(), haired);
    auto withHair = t2->getComponent<FighterController>()->primaryMat->getComponent<SkinnedMesh>()->data();
    EXPECT_GT(withHair->vertices.size(), bald->vertices.size());
}

// Runs the whole path from roster to templates on a content folder made for the test. One broken
// fighter must cost only its own template.
TEST_F(FighterFileTest, TheLoaderGivesNoTemplateForABrokenFighterAndBuildsTheOthers) {
    write("roster.json", R"({"fighters": ["Good", "Broken", "../Escape"]})");
    write("Good.json", std::string("{\"displayName\": \"Good\", ") + kGoodLooks + "}");
    write("Broken.json", "{\"displayName\": 5}");
    // Without a recursive option this copies the files directly inside the folder but not its
    // subfolders. If the animation data ever moves into subfolders, the option has to be added.
    std::filesystem::copy(std::string(VK_SOURCE_DIR) + "/data/animation", dir / "animation");  // the state machine
    EngineConfig cfg;
    cfg.contentDir = dir.string();
    cfg.logToStderr = false;
    Engine engine(cfg);
    auto names = loadRoster(dir.string(), engine.log());
    EXPECT_EQ(names, (std::vector<std::string>{"Good", "Broken"})) << "a name that is not plain cuts the list";
    registerFighterTemplates(engine.scene(), dir.string());
    EXPECT_NE(engine.scene().loadTemplate("Good"), nullptr);
    EXPECT_EQ(engine.scene().loadTemplate("Broken"), nullptr);
    // The log is read after both templates have been requested, so anything reported while
    // building them is included.
    EXPECT_TRUE(engine.log().contains("Broken.json"));
    EXPECT_TRUE(engine.log().contains("fighter Broken not built"));
}

TEST_F(FighterFileTest, AMissingOrMalformedRosterGivesAnEmptyList) {
    // The fixture has created only an empty "fighters" folder, so this first call meets a roster
    // that does not exist.
    EXPECT_TRUE(loadRoster(dir.string(), log).empty());
    EXPECT_TRUE(log.contains("roster.json"));
    // In turn: the right key with a wrong type, a valid object without the key, and text that is
    // not JSON. Each must give an empty list and a log line naming the file.
    for (const char* text : {"{\"fighters\": 3}", "{\"others\": []}", "nope"}) {
        SCOPED_TRACE(text);
        write("roster.json", text);
        log.clearRecent();
        EXPECT_TRUE(loadRoster(dir.string(), log).empty());
        EXPECT_TRUE(log.contains("roster.json"));
    }
}

}  // namespace
}  // namespace vk::test
