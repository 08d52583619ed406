/*
 * Turns the JSON fighter files of the content folder into template objects that the scene can hand
 * out by name. registerFighterTemplates reads the roster and installs a loader; when a listed name
 * is asked for, the loader checks the shared state machine once, has loadFighterData parse and
 * range-check that fighter's file, and passes the result to buildFighterTemplate. The read helpers
 * report a bad value by throwing DataError, which loadFighterData catches and logs, so a faulty
 * file costs only its own fighter. The builder makes the bones first, since volumes and looks hang
 * on them, and calls the equip hook last, when all parts exist.
 */
#include "fighter/fighter_template.h"

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "fighter/fighter_controller.h"
#include "fighter/fighter_look.h"
#include "fighter/state_machine_check.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/content_file.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

namespace {

using nlohmann::json;

// The rig is laid out in metres of a person about 1.85 tall and scaled up:
// fighters meet about six units apart (the spacing keeps them there), so
// limbs, strike volumes and hurt volumes are sized for that reach.
constexpr float kScale = 4.f;

// One row of the skeleton table. A parent must stand in an earlier row than its children, because
// the builder looks it up among the bones already made.
struct BoneDef {
    const char* name;
    const char* parent;  // null: the fighter's root object
    Vec3 at;             // rest position in the parent, metres
};

// Rest rotations are all identity: the clips' angles are the pose.
const BoneDef kBones[] = {
    {"Root", nullptr, {0.f, 0.f, 0.f}},
    {"Hips", "Root", {0.f, 0.95f, 0.f}},
    {"Spine", "Hips", {0.f, 0.10f, 0.f}},
    {"Chest", "Spine", {0.f, 0.22f, 0.f}},
    {"Neck", "Chest", {0.f, 0.25f, 0.f}},
    {"Head", "Neck", {0.f, 0.09f, 0.f}},
    {"UpperArmL", "Chest", {0.21f, 0.21f, 0.f}},
    {"LowerArmL", "UpperArmL", {0.f, -0.29f, 0.f}},
    {"UpperArmR", "Chest", {-0.21f, 0.21f, 0.f}},
    {"LowerArmR", "UpperArmR", {0.f, -0.29f, 0.f}},
    {"UpperLegL", "Hips", {0.10f, -0.04f, 0.f}},
    {"LowerLegL", "UpperLegL", {0.f, -0.44f, 0.f}},
    {"AnkleL", "LowerLegL", {0.f, -0.42f, 0.f}},
    {"UpperLegR", "Hips", {-0.10f, -0.04f, 0.f}},
    {"LowerLegR", "UpperLegR", {0.f, -0.44f, 0.f}},
    {"AnkleR", "LowerLegR", {0.f, -0.42f, 0.f}},
};

// Rest position of a bone relative to the fighter's root, in metres.
Vec3 restPosition(const char* bone) {
    // Adds the offsets from the bone up to the root, which is enough because no rest rotation
    // turns them. Head gives 0.09 + 0.25 + 0.22 + 0.10 + 0.95 = 1.61 in y.
    Vec3 p(0.f);
    for (const char* b = bone; b;) {
        const BoneDef* d = nullptr;
        for (const BoneDef& k : kBones)
            if (std::string_view(k.name) == b) d = &k;
        // A name not in the table ends the walk with the sum so far, which is zero for an unknown
        // starting bone.
        if (!d) break;
        p += d->at;
        b = d->parent;
    }
    return p;
}

// Takes its position and size in scene units: callers multiply metres by kScale themselves. The
// parts belong to the template, so each clone starts with the active state given here.
GameObject* effectObject(Scene& scene, GameObject* parent, const char* name, Vec3 at, EffectKind kind, Color c,
                         float size, float duration, bool loop, bool active) {
    GameObject* o = scene.createTemplateObject(name, parent);
    o->localPosition = at;
    auto* e = o->addComponent<Effect>();
    e->kind = kind;
    e->color = c;
    e->size = size;
    e->duration = duration;
    e->loop = loop;
    o->setActive(active);
    return o;
}

// A ball of power: a body pushed by physics, solid so the two fighters'
// balls meet each other, and glowing.
void makeBall(GameObject* o, float radius, Color c) {
    auto* body = o->addComponent<Rigidbody>();
    body->mass = 1.f;
    // Without gravity a ball keeps the height it was launched at; continuous detection keeps a
    // fast one from passing through a thin collider between two steps.
    body->useGravity = false;
    body->collisionDetectionMode = CollisionDetection::ContinuousDynamic;
    o->addComponent<SphereCollider>()->radius = radius;
    // Added to both kinds of ball, but only the beam's ball has its push set by the builder; the
    // thrown ball gets its speed in throwMainPower.
    o->addComponent<ConstantForce>();
    auto* s = o->addComponent<Shape>();
    s->kind = ShapeKind::Sphere;
    s->size = Vec3(radius);
    s->color = c;
    s->emissive = true;
    s->castShadow = false;
}

// --- data files ---------------------------------------------------------------

struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The first argument is the key's path within the file, such as looks.primary.body, so that the
// log line points at the value to mend. Throwing ends the reading of this fighter at the first bad
// value.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw DataError("\"" + where + "\" " + what);
}

// Far above the three grunts a shipped fighter has.
constexpr size_t kMaxGrunts = 64;

// Accepts 1 to 64 letters, digits, underscores and hyphens. Dots and slashes are out, so a name
// joined into a path stays in its folder.
bool plainName(const std::string& s) {
    return !s.empty() && s.size() <= 64 &&
           s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") ==
               std::string::npos;
}

// A file that cannot be read and one that does not parse both end in a log line and false, so
// callers need no message of their own.
bool readJson(const std::string& path, json& out, Log& log) {
    const ContentFile file = readContentFile(path);
    if (!file.ok()) {
        log.line("fighter data \"" + path + "\": " +
                 (file.status == ContentFileStatus::Missing ? "cannot be opened (missing?)"
                                                            : file.why + "; treated as missing"));
        return false;
    }
    try {
        out = json::parse(file.bytes);
    } catch (const std::exception& e) {
        log.line("fighter data \"" + path + "\": not valid JSON: " + e.what());
        return false;
    }
    return true;
}

Color readColor(const json& j, const std::string& where) {
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) fail(where, "must be 3 or 4 numbers from 0 to 1");
    // Alpha starts at 1, so a list of three numbers gives an opaque colour and a fourth number
    // replaces it.
    float c[4] = {0.f, 0.f, 0.f, 1.f};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) fail(where, "must be 3 or 4 numbers from 0 to 1");
        c[i] = j[i].get<float>();
        // Written as a negated range test so that a NaN, which fails every comparison, is refused
        // as well.
        if (!(c[i] >= 0.f && c[i] <= 1.f)) fail(where, "must be 3 or 4 numbers from 0 to 1");
    }
    return {c[0], c[1], c[2], c[3]};
}

// Both limits are allowed: a bulk of 0.6 or 1.6 passes, 1.7 throws. Out-of-range values are
// refused, not clamped.
float readNumber(const json& j, const std::string& where, float lo, float hi) {
    if (!j.is_number()) fail(where, "must be a number");
    const float v = j.get<float>();
    if (!(v >= lo && v <= hi)) fail(where, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return v;
}

// Unknown keys are only logged, so a misspelt optional key leaves its default in force and the
// fighter still loads. j must already be known to be an object, since it.key() throws on other
// JSON types.
void warnUnknown(const json& j, const std::string& where, std::initializer_list<const char*> known, Log& log,
                 const std::string& path) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            log.line("fighter data \"" + path + "\": " + (where.empty() ? "" : where + ".") + it.key() +
                     ": unknown key, ignored");
}

FighterLook readLook(const json& j, const std::string& where, Log& log, const std::string& path) {
    if (!j.is_object()) fail(where, "must be an object");
    // Build, hairStyle, beard, face and outfit count as known although they are not read here; the
    // whole object goes on to readLookStyle.
    warnUnknown(j, where, {"body", "trim", "skin", "hair", "shoes", "accent", "bulk", "head", "build", "hairStyle",
                           "beard", "face", "outfit"},
                log, path);
    FighterLook l;
    // The two colours that tell a fighter apart are required; the rest has defaults.
    for (const char* key : {"body", "trim"})
        if (!j.contains(key)) fail(where + "." + key, "is missing");
    l.body = readColor(j["body"], where + ".body");
    l.trim = readColor(j["trim"], where + ".trim");
    if (j.contains("skin")) l.skin = readColor(j["skin"], where + ".skin");
    if (j.contains("hair")) l.hair = readColor(j["hair"], where + ".hair");
    if (j.contains("shoes")) l.shoes = readColor(j["shoes"], where + ".shoes");
    // Optional entries are assigned only when present, so a missing one keeps the value
    // FighterLook starts with.
    if (j.contains("bulk")) l.bulk = readNumber(j["bulk"], where + ".bulk", 0.6f, 1.6f);
    if (j.contains("head")) l.head = readNumber(j["head"], where + ".head", 0.7f, 1.4f);
    if (j.contains("accent")) l.accent = readColor(j["accent"], where + ".accent");
    readLookStyle(j, where, l.style, log, path);
    return l;
}

// Checks only the form of the name. The clip itself is looked up later, when buildFighterTemplate
// asks the audio system for it.
std::string readSound(const json& j, const std::string& where) {
    if (!j.is_string() || !plainName(j.get<std::string>()))
        fail(where, "must be a sound name (letters, digits, - and _)");
    return j.get<std::string>();
}

// Fills d as it goes and throws at the first fault, which can leave d half filled; the caller
// therefore passes a scratch object. Only displayName and looks are required.
void readFighter(const json& j, FighterFile& d, Log& log, const std::string& path) {
    if (!j.is_object()) fail("(top level)", "must be an object");
    warnUnknown(j, "", {"displayName", "looks", "power", "values", "sounds"}, log, path);
    if (!j.contains("displayName")) fail("displayName", "is missing");
    if (!j["displayName"].is_string() || j["displayName"].get<std::string>().empty())
        fail("displayName", "must be a non-empty text");
    d.displayName = j["displayName"].get<std::string>();

    if (!j.contains("looks")) fail("looks", "is missing");
    const json& looks = j["looks"];
    if (!looks.is_object()) fail("looks", "must be an object with \"primary\" and \"secondary\"");
    warnUnknown(looks, "looks", {"primary", "secondary"}, log, path);
    for (const char* key : {"primary", "secondary"})
        if (!looks.contains(key)) fail(std::string("looks.") + key, "is missing");
    d.primary = readLook(looks["primary"], "looks.primary", log, path);
    d.secondary = readLook(looks["secondary"], "looks.secondary", log, path);
    if (d.primary == d.secondary) fail("looks", "primary and secondary must differ (a mirror match shows both)");

    if (j.contains("power")) d.power = readColor(j["power"], "power");

    if (j.contains("values")) {
        const json& v = j["values"];
        if (!v.is_object()) fail("values", "must be an object");
        struct Field {
            const char* key;
            float* field;
            float lo, hi;
        };
        // Each row ties a key to the member it fills and its allowed range. The lower limits of
        // the times are above zero, so no file can set a zero-length period, while an attack value
        // of 0 is accepted.
        const Field fields[] = {
            {"kickAttack", &d.kickAttack, 0.f, 100.f},
            {"punchAttack", &d.punchAttack, 0.f, 100.f},
            {"mainAttack", &d.mainAttack, 0.f, 100.f},
            {"delayInButton", &d.delayInButton, 0.05f, 5.f},
            {"periodForward", &d.periodForward, 0.05f, 5.f},
            {"powerImpactedPeriod", &d.powerImpactedPeriod, 0.05f, 10.f},
            {"periodWait", &d.periodWait, 0.5f, 60.f},
            {"punchImpactedPeriod", &d.punchImpactedPeriod, 0.05f, 5.f},
            {"counterJumpPeriod", &d.counterJumpPeriod, 0.2f, 5.f},
            {"periodRun", &d.periodRun, 0.1f, 10.f},
        };
        // Goes through the file's keys, not the table's, so unknown keys get logged and fields the
        // file leaves out keep their defaults.
        for (auto it = v.begin(); it != v.end(); ++it) {
            auto f = std::find_if(std::begin(fields), std::end(fields),
                                  [&](const Field& x) { return it.key() == x.key; });
            if (f == std::end(fields)) {
                log.line("fighter data \"" + path + "\": values." + it.key() + ": unknown key, ignored");
                continue;
            }
            *f->field = readNumber(*it, std::string("values.") + f->key, f->lo, f->hi);
        }
    }

    if (j.contains("sounds")) {
        const json& s = j["sounds"];
        if (!s.is_object()) fail("sounds", "must be an object");
        struct Field {
            const char* key;
            std::string* field;
        };
        const Field fields[] = {{"kick1Sound", &d.kick1Sound},   {"kick2Sound", &d.kick2Sound},
                                {"punch1Sound", &d.punch1Sound}, {"punch2Sound", &d.punch2Sound},
                                {"jumpSound", &d.jumpSound},     {"mainPowerSound", &d.mainPowerSound},
                                {"landSound", &d.landSound},     {"beamSound", &d.beamSound},
                                {"powerBallSound", &d.powerBallSound}, {"rageSound", &d.rageSound}};
        for (auto it = s.begin(); it != s.end(); ++it) {
            // The one entry that is a list, so it is handled before the table of single names;
            // otherwise it would be logged as unknown.
            if (it.key() == "grunts") {
                if (!it->is_array()) fail("sounds.grunts", "must be a list of sound names");
                // Every grunt is a clip looked up when the fighter is built.
                if (it->size() > kMaxGrunts)
                    fail("sounds.grunts", "holds " + std::to_string(it->size()) + " names, more than the cap of " +
                                              std::to_string(kMaxGrunts));
                // The file's list replaces the default grunts instead of adding to them, and an
                // empty list leaves the fighter with none.
                d.grunts.clear();
                for (size_t i = 0; i < it->size(); ++i)
                    d.grunts.push_back(readSound((*it)[i], "sounds.grunts[" + std::to_string(i) + "]"));
                continue;
            }
            auto f = std::find_if(std::begin(fields), std::end(fields),
                                  [&](const Field& x) { return it.key() == x.key; });
            if (f == std::end(fields)) {
                log.line("fighter data \"" + path + "\": sounds." + it.key() + ": unknown key, ignored");
                continue;
            }
            *f->field = readSound(*it, std::string("sounds.") + f->key);
        }
    }
}

std::string fightersDir(const std::string& contentDir) { return contentDir + "/fighters/"; }

// Far above the fourteen fighters shipped: the fight scene keeps impact
// effects for every fighter index, so a runaway roster is cut here.
constexpr size_t kMaxFighters = 256;

// The state machine every fighter runs (data/animation/fighter.json).
constexpr const char* kFighterController = "fighter";

}  // namespace

// The top of the head lies 0.24 m above the Head bone: (1.61 + 0.24) * 4 = 7.4 scene units, the
// 1.85 m person scaled up.
float fighterHeight() { return (restPosition("Head").y + 0.24f) * kScale; }

// Takes either a bare list or an object with a "fighters" list. An unusable file yields an empty
// roster, while a bad entry keeps the names before it: ["a", "b/c", "d"] gives just "a".
std::vector<std::string> loadRoster(const std::string& contentDir, Log& log) {
    const std::string path = fightersDir(contentDir) + "roster.json";
    json j;
    if (!readJson(path, j, log)) return {};
    const json* list = &j;
    if (j.is_object()) {
        auto it = j.find("fighters");
        if (it == j.end()) {
            log.line("fighter data \"" + path + "\": no \"fighters\" list");
            return {};
        }
        // Points into j, so j has to stay alive and unchanged until the loop below is done.
        list = &*it;
    }
    if (!list->is_array()) {
        log.line("fighter data \"" + path + "\": \"fighters\" must be a list of names");
        return {};
    }
    // Only reports the excess; the cut itself is made by the size check in the loop.
    if (list->size() > kMaxFighters)
        log.line("fighter data \"" + path + "\": holds " + std::to_string(list->size()) +
                 " fighters, more than the cap of " + std::to_string(kMaxFighters) + "; only the first " +
                 std::to_string(kMaxFighters) + " are used");
    if (list->empty()) log.line("fighter data \"" + path + "\": the \"fighters\" list is empty");
    std::vector<std::string> out;
    for (const json& n : *list) {
        // Every accepted entry adds one name and a bad one ends the loop, so out.size() is also
        // the index of the current entry. The message below relies on that for its entry number.
        if (out.size() == kMaxFighters) break;
        // Names become file names: plain names only.
        if (!n.is_string() || !plainName(n.get<std::string>())) {
            log.line("fighter data \"" + path + "\": entry " + std::to_string(out.size() + 1) +
                     " is not a plain fighter name (letters, digits, - and _); list cut there");
            break;
        }
        out.push_back(n.get<std::string>());
    }
    return out;
}

// Checks the name itself, as it builds a path from it and may be called without the roster. On
// false, out is untouched, because the data is read into d and moved over only after every check
// has passed.
bool loadFighterData(const std::string& contentDir, const std::string& name, Log& log, FighterFile& out) {
    if (!plainName(name)) {
        log.line("fighter data: \"" + name + "\" is not a plain fighter name; not loaded");
        return false;
    }
    const std::string path = fightersDir(contentDir) + name + ".json";
    json j;
    if (!readJson(path, j, log)) return false;
    FighterFile d;
    d.name = name;
    try {
        readFighter(j, d, log, path);
    } catch (const DataError& e) {
        log.line("fighter data \"" + path + "\": " + e.what() + "; fighter " + name + " not built");
        return false;
    } catch (const std::exception& e) {
        log.line("fighter data \"" + path + "\": " + e.what() + "; fighter " + name + " not built");
        return false;
    }
    out = std::move(d);
    return true;
}

// Builds one inactive-by-parts fighter under root: the strike volumes, power effects, balls, beam
// and camera start switched off, to be shown by FighterController. Table positions are metres
// times kScale, but collider radii are already scene units.
GameObject* buildFighterTemplate(Scene& scene, const FighterFile& data, const FighterEquip& equip) {
    Engine& e = scene.engine();
    GameObject* root = scene.createTemplateObject(data.name);
    auto* anim = root->addComponent<Animator>();
    // Without a controller the object is still built and the lack is logged. The loader below
    // refuses earlier in that case, so this matters for direct callers.
    if (auto c = e.animation().loadController("fighter"))
        anim->setController(c);
    else
        e.log().line("fighter " + data.name + ": no animation controller \"fighter\"; it will not move");
    root->addComponent<AudioSource>();
    auto* fc = root->addComponent<FighterController>();
    // Gathers what the equip hook needs and the controller has no field for, such as the hurt
    // volumes.
    FighterParts parts;
    parts.root = root;

    std::map<std::string, GameObject*> bones;
    for (const BoneDef& b : kBones) {
        // at() throws if a parent has not been made yet, which is why the table's order matters.
        // Offsets are scaled here, so Hips at 0.95 m sits 3.8 units above Root.
        GameObject* parent = b.parent ? bones.at(b.parent) : root;
        GameObject* o = scene.createTemplateObject(b.name, parent);
        o->localPosition = b.at * kScale;
        bones[b.name] = o;
    }

    // Strike volumes: fist and instep, dark until a strike's event shows one.
    auto strike = [&](const char* name, const char* bone, Vec3 at, float radius) {
        // Hung on a bone, so the volume follows the animated limb. The fist lies 0.30 m below the
        // LowerArm joint, 1.2 units after scaling.
        GameObject* o = scene.createTemplateObject(name, bones.at(bone));
        o->localPosition = at * kScale;
        auto* c = o->addComponent<SphereCollider>();
        // A trigger reports overlaps without shoving the other body; strikeReaction does the
        // pushing back.
        c->isTrigger = true;
        c->radius = radius;
        o->setActive(false);
        return o;
    };
    fc->rightHand = strike("RightHand", "LowerArmR", {0.f, -0.30f, 0.f}, 0.7f);
    fc->leftHand = strike("LeftHand", "LowerArmL", {0.f, -0.30f, 0.f}, 0.7f);
    fc->rightFoot = strike("RightFoot", "AnkleR", {0.f, -0.01f, 0.07f}, 0.7f);
    fc->leftFoot = strike("LeftFoot", "AnkleL", {0.f, -0.01f, 0.07f}, 0.7f);

    // Hurt volumes, set a little in front of the body: fighters always face
    // each other, and the generous front makes strikes land at fighting range.
    auto hurt = [&](const char* name, const char* bone, Vec3 at, float radius) {
        // Unlike the strike volumes these stay active from the start. The torso's centre is 0.12 *
        // 4 = 0.48 units in front of the chest, so with its radius of 1.45 it reaches 1.93 units
        // forward.
        GameObject* o = scene.createTemplateObject(name, bones.at(bone));
        o->localPosition = at * kScale;
        auto* c = o->addComponent<SphereCollider>();
        c->isTrigger = true;
        c->radius = radius;
        parts.hurtVolumes.push_back(o);
    };
    hurt("HurtHead", "Head", {0.f, 0.10f, 0.06f}, 0.8f);
    hurt("HurtTorso", "Chest", {0.f, 0.06f, 0.12f}, 1.45f);
    hurt("HurtLegs", "Hips", {0.f, -0.45f, 0.12f}, 1.25f);

    // Both looks are built on the same bones, so they move alike. The second starts hidden and the
    // primary look is what a new clone shows.
    fc->primaryMat = buildFighterLook(scene, root, "PrimaryLook", data.primary, bones);
    GameObject* second = buildFighterLook(scene, root, "SecondaryLook", data.secondary, bones);
    second->setActive(false);
    fc->secondaryMat = second;

    const Color power = data.power;
    const Vec3 hands = Vec3(0.f, 1.42f, 0.64f) * kScale;  // where both hands meet in the throw
    // Its 1.5 second length equals the charge time in fighter_powers.cpp, after which
    // throwMainPower hides it. Change the two together or the glow and the throw drift apart.
    fc->mainPowerStart = effectObject(scene, root, "MainPowerStart", Vec3(0.f, 1.15f, 0.2f) * kScale,
                                      EffectKind::Glow, power, 1.8f, 1.5f, false, false);
    // Loops because nothing fixes how long it stays on: rage, a main power or the beam shows it,
    // and it runs until hidden.
    fc->aura = effectObject(scene, root, "Aura", Vec3(0.f, 0.95f, 0.f) * kScale, EffectKind::Aura, power,
                            0.75f * kScale, 1.f, true, false);
    // Shown as the fighter arrives; the fighter hides it two seconds in.
    effectObject(scene, root, "WaveBelow", Vec3(0.f, 0.02f, 0.f), EffectKind::Wave, power, 1.4f * kScale, 1.5f,
                 false, true);

    // This ball is never thrown itself. throwMainPower clones it, copies its position and rotation
    // and activates the clone, so it stays hidden at the hands as the pattern for the next throw.
    GameObject* ball = scene.createTemplateObject("PowerBall", root);
    ball->localPosition = hands;
    makeBall(ball, 0.75f, power);
    auto* glow = ball->addComponent<Effect>();
    glow->kind = EffectKind::Glow;
    glow->color = power;
    glow->size = 1.6f;
    glow->loop = true;
    ball->setActive(false);
    fc->mainPowerBall = ball;
    parts.balls.push_back(ball);

    GameObject* beam = scene.createTemplateObject("Beam", root);
    beam->localPosition = hands;
    auto* line = beam->addComponent<VolumetricLine>();
    // The same width and push as kBeamWidth and kBeamPush in fighter_powers.cpp, which enableBeam
    // and disableBeam write again. A change made only here would last until the first beam.
    line->lineWidth = 1.22f;
    line->startPos = Vec3(0.f);
    line->endPos = Vec3(0.f);
    line->color = power;
    // The beam's ball is the one physics body under the beam: the fighter
    // finds it that way when it fires and resets the beam.
    GameObject* beamBall = scene.createTemplateObject("BeamBall", beam);
    makeBall(beamBall, 0.85f, power);
    beamBall->getComponent<ConstantForce>()->relativeForce = {0.f, 0.f, 70.f};
    // Hides the ball under it as well, which is why beamParts asks for inactive children when it
    // searches for the body.
    beam->setActive(false);
    fc->beamBall = beam;
    parts.balls.push_back(beamBall);
    parts.beam = beam;
    parts.beamBall = beamBall;

    // Sits 6 units up and 10.4 ahead of the root, turned round to look at the fighter, and stays
    // off until something shows it.
    GameObject* cine = scene.createTemplateObject("Cinematic", root);
    cine->localPosition = Vec3(0.f, 1.5f, 2.6f) * kScale;
    cine->localRotation = quatFromEulerDeg({8.f, 180.f, 0.f});  // back toward the fighter, a little down
    auto* cam = cine->addComponent<Camera>();
    cam->fieldOfView = 35.f;
    cam->depth = 5;
    cine->setActive(false);
    fc->cinematic = cine;

    // Overwrites the controller's own starting values, and clones take theirs from this template.
    fc->kickAttack = data.kickAttack;
    fc->punchAttack = data.punchAttack;
    fc->mainAttack = data.mainAttack;
    fc->delayInButton = data.delayInButton;
    fc->periodForward = data.periodForward;
    fc->powerImpactedPeriod = data.powerImpactedPeriod;
    fc->periodWait = data.periodWait;
    fc->punchImpactedPeriod = data.punchImpactedPeriod;
    fc->counterJumpPeriod = data.counterJumpPeriod;
    fc->periodRun = data.periodRun;

    Audio& audio = e.audio();
    fc->kick1Sound = audio.clip(data.kick1Sound);
    fc->kick2Sound = audio.clip(data.kick2Sound);
    fc->punch1Sound = audio.clip(data.punch1Sound);
    fc->punch2Sound = audio.clip(data.punch2Sound);
    fc->jumpSound = audio.clip(data.jumpSound);
    fc->mainPowerSound = audio.clip(data.mainPowerSound);
    fc->landSound = audio.clip(data.landSound);
    fc->beamSound = audio.clip(data.beamSound);
    fc->powerBallSound = audio.clip(data.powerBallSound);
    fc->rageSound = audio.clip(data.rageSound);
    // Cleared first so that only the names from the file count, in the file's order.
    fc->grunts.clear();
    for (const std::string& g : data.grunts) fc->grunts.push_back(audio.clip(g));
    // The hook is optional and runs last, because parts must be complete: both balls, the beam and
    // the hurt volumes are in it by now.
    if (equip) equip(parts);
    return root;
}

// Builds nothing yet: fighters are made when the scene asks for them. The returned list is a copy,
// so changing it does not alter what the loader accepts.
std::vector<std::string> registerFighterTemplates(Scene& scene, const std::string& contentDir, FighterEquip equip) {
    // Held by shared pointer so that every copy of the loader sees the same list after this
    // function has returned.
    auto names = std::make_shared<std::vector<std::string>>(loadRoster(contentDir, scene.engine().log()));
    // Whether the shared state machine lets a fighter act: checked (and its
    // faults said) once, for the first fighter asked for.
    auto machine = std::make_shared<std::optional<bool>>();
    auto loader = [names, machine, contentDir, equip = std::move(equip)](Scene& s, std::string_view name) -> GameObject* {
        if (std::find(names->begin(), names->end(), name) == names->end()) return nullptr;
        Log& log = s.engine().log();
        // An empty optional means not checked yet. A failed check is remembered as false, so later
        // requests return null without loading the controller or logging its faults again.
        if (!machine->has_value()) {
            const std::string file = contentDir + "/animation/" + kFighterController + ".json";
            auto c = s.engine().animation().loadController(kFighterController);
            *machine = c && checkFighterStateMachine(*c, file, log);
            if (!c) log.line("fighters cannot be built without their state machine " + file + " (see above)");
        }
        if (!**machine) return nullptr;
        FighterFile d;
        // The file is read on each call to the loader, and a failure returns null for this name
        // only; other fighters remain available.
        if (!loadFighterData(contentDir, std::string(name), log, d)) return nullptr;
        return buildFighterTemplate(s, d, equip);
    };
    scene.addTemplateLoader(std::move(loader));
    return *names;
}

}  // namespace vk
