// Controller files: data/animation/<name>.json, read into the plain structs
// of platform/animation.h. Layout in docs/content-animation.md.
#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/animation_internal.h"
#include "platform/content_file.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace vk {

namespace {

using nlohmann::json;

// A fault in the file's content, with the place it was found.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Joins the place and the fault into the text that ends up in the log. The top level has an empty
// place, and then no stray ": " is put in front. As this never returns, callers may go on to use
// the value they have just tested without a second check.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LoadError(where.empty() ? what : where + ": " + what);
}

// What one controller (with its clip files) may hold, far above the shipped
// fighter (3 layers, 38 states, 38 parameters, 37 clips of at most 16
// bones): every animator walks these lists each frame, so a runaway file is
// refused rather than paid for in every fight.
namespace cap {
constexpr size_t kParameters = 512;
constexpr size_t kLayers = 16;
constexpr size_t kStates = 512;       // per layer
constexpr size_t kTransitions = 256;  // per state, and any-state per layer
constexpr size_t kConditions = 32;    // per transition
// Counted per file, not per controller: with 32 clip files besides the controller's own "clips"
// object, up to 33 * 2048 = 67584 clips can be read.
constexpr size_t kClips = 2048;       // per file
constexpr size_t kBones = 256;        // per clip
constexpr size_t kKeys = 4096;        // per bone of a clip
constexpr size_t kEvents = 256;       // per clip
constexpr size_t kClipFiles = 32;
}  // namespace cap

// Works on lists and objects alike, as size() counts the entries of both. Exactly `cap` entries
// still pass. It is called before the entries are read, so an oversized list is refused before its
// contents are copied into structs.
void checkCap(const json& j, const std::string& where, size_t cap) {
    if (j.size() > cap)
        fail(where, "holds " + std::to_string(j.size()) + " entries, more than the cap of " + std::to_string(cap));
}

// These two build the place named in messages: index 0 of "layers", then the key "states", then
// index 2 gives "layers[0].states[2]". An empty place adds no leading dot.
std::string at(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }
std::string at(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

// Turns the JSON of one file into the animation structs. Trouble comes in two grades: note() logs
// an oddity under the file's name and reading goes on, while fail() throws LoadError and gives up
// the file. The methods nest as the file does, each passing its own place down to the next. The
// log is held by reference and has to outlive the reader.
class Reader {
public:
    Reader(std::string file, Log& log) : file_(std::move(file)), log_(log) {}

    void note(const std::string& what) { log_.line("animation file \"" + file_ + "\": " + what); }

    // A misspelt optional key shows up here as a note, while the field it was meant for keeps its
    // default. A key newly read by one of the methods below must also join that method's list, or
    // it is reported as ignored although it is used.
    const json& object(const json& j, const std::string& where, std::initializer_list<const char*> known) {
        if (!j.is_object()) fail(where, "must be an object");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
                note(at(where, it.key()) + ": unknown key, ignored");
        return j;
    }

    // Null means that the key is absent. A key written with a JSON null is found, and then fails
    // the type checks of text(), number(), flag() and array() instead of taking the default. The
    // pointer leads into `j` and is good only as long as `j` is.
    static const json* find(const json& j, const char* key) {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }

    // `def` stands in for an absent key, not for an empty text: "" in the file comes back as it
    // is, so callers that need a real name test for it themselves.
    static std::string text(const json& j, const char* key, const std::string& where, bool required,
                            std::string def = {}) {
        const json* v = find(j, key);
        if (!v) {
            if (required) fail(where, std::string("\"") + key + "\" is missing");
            return def;
        }
        if (!v->is_string()) fail(at(where, key), "must be a text");
        return v->get<std::string>();
    }

    static float number(const json& j, const char* key, const std::string& where, bool required, float def = 0.f) {
        const json* v = find(j, key);
        if (!v) {
            if (required) fail(where, std::string("\"") + key + "\" is missing");
            return def;
        }
        // Lets content write true or false where a number is kept: "default": true on a parameter
        // is stored as 1, "value": false on a condition as 0.
        if (v->is_boolean()) return v->get<bool>() ? 1.f : 0.f;
        if (!v->is_number()) fail(at(where, key), "must be a number");
        return v->get<float>();
    }

    static bool flag(const json& j, const char* key, const std::string& where, bool def) {
        const json* v = find(j, key);
        if (!v) return def;
        if (!v->is_boolean()) fail(at(where, key), "must be true or false");
        return v->get<bool>();
    }

    // With `required` the result is never null, because fail() throws; otherwise null means the
    // key was left out. An empty list is returned like any other, so a caller that needs entries
    // has to test for that.
    static const json* array(const json& j, const char* key, const std::string& where, bool required, size_t cap) {
        const json* v = find(j, key);
        if (!v) {
            if (required) fail(where, std::string("\"") + key + "\" is missing");
            return nullptr;
        }
        if (!v->is_array()) fail(at(where, key), "must be a list");
        checkCap(*v, at(where, key), cap);
        return v;
    }

    AnimParameter parameter(const json& j, const std::string& where) {
        object(j, where, {"name", "kind", "default"});
        AnimParameter p;
        p.name = text(j, "name", where, true);
        std::string kind = text(j, "kind", where, true);
        if (kind == "trigger") p.kind = ParamKind::Trigger;
        else if (kind == "bool") p.kind = ParamKind::Bool;
        else if (kind == "int") p.kind = ParamKind::Int;
        else if (kind == "float") p.kind = ParamKind::Float;
        else fail(at(where, "kind"), "\"" + kind + "\" is not one of trigger, bool, int, float");
        p.defaultValue = number(j, "default", where, false, 0.f);
        return p;
    }

    // The parameter is stored by name and not compared with the controller's parameter list here,
    // so a misspelt one gets through this method.
    AnimCondition condition(const json& j, const std::string& where) {
        object(j, where, {"param", "op", "value"});
        AnimCondition c;
        c.parameter = text(j, "param", where, true);
        std::string op = text(j, "op", where, true);
        if (op == "if") c.op = CondOp::If;
        else if (op == "ifNot") c.op = CondOp::IfNot;
        else if (op == "greater") c.op = CondOp::Greater;
        else if (op == "less") c.op = CondOp::Less;
        else if (op == "equals") c.op = CondOp::Equals;
        else if (op == "notEqual") c.op = CondOp::NotEqual;
        else fail(at(where, "op"), "\"" + op + "\" is not one of if, ifNot, greater, less, equals, notEqual");
        // "value" may be left out with each operator, "equals" and "less" included; the threshold
        // is then 0.
        c.threshold = number(j, "value", where, false, 0.f);
        return c;
    }

    AnimTransition transition(const json& j, const std::string& where) {
        object(j, where, {"to", "conditions", "exitTime", "duration", "canTransitionToSelf"});
        AnimTransition t;
        t.to = text(j, "to", where, true);
        if (const json* cs = array(j, "conditions", where, false, cap::kConditions))
            for (size_t i = 0; i < cs->size(); ++i) t.conditions.push_back(condition((*cs)[i], at(at(where, "conditions"), i)));
        // Presence is tested first so that an absent key leaves the struct's own default in place,
        // rather than a 0 supplied by number().
        if (find(j, "exitTime")) t.exitTime = number(j, "exitTime", where, true);
        t.duration = number(j, "duration", where, false, 0.1f);
        // A duration of 0 is allowed; an absent one becomes 0.1.
        if (t.duration < 0.f) fail(at(where, "duration"), "must not be negative");
        t.canTransitionToSelf = flag(j, "canTransitionToSelf", where, false);
        return t;
    }

    AnimState state(const json& j, const std::string& where) {
        object(j, where, {"name", "clip", "speed", "transitions"});
        AnimState s;
        s.name = text(j, "name", where, true);
        // Transitions and the layer's "default" point at states by name, so a state needs one. The
        // clip name below may be left out and is then empty.
        if (s.name.empty()) fail(at(where, "name"), "must not be empty");
        s.clip = text(j, "clip", where, false);
        s.speed = number(j, "speed", where, false, 1.f);
        if (const json* ts = array(j, "transitions", where, false, cap::kTransitions))
            for (size_t i = 0; i < ts->size(); ++i) s.transitions.push_back(transition((*ts)[i], at(at(where, "transitions"), i)));
        return s;
    }

    // `index` is the layer's position in the file and serves just the fallback name: "Base" for 0,
    // "layer 1" for the next one.
    AnimLayer layer(const json& j, const std::string& where, size_t index) {
        object(j, where, {"name", "default", "weight", "anyState", "states"});
        AnimLayer l;
        l.name = text(j, "name", where, false, index == 0 ? "Base" : "layer " + std::to_string(index));
        l.weight = number(j, "weight", where, false, 1.f);
        if (l.weight < 0.f || l.weight > 1.f) fail(at(where, "weight"), "must lie between 0 and 1");
        const json* ss = array(j, "states", where, true, cap::kStates);
        // Also guards the states.front() further down, which is undefined on an empty vector.
        if (ss->empty()) fail(at(where, "states"), "must name at least one state");
        for (size_t i = 0; i < ss->size(); ++i) l.states.push_back(state((*ss)[i], at(at(where, "states"), i)));
        // Must follow the loop above, since the fallback is the name of the first state read.
        l.defaultState = text(j, "default", where, false, l.states.front().name);
        if (const json* as = array(j, "anyState", where, false, cap::kTransitions))
            for (size_t i = 0; i < as->size(); ++i) l.anyState.push_back(transition((*as)[i], at(at(where, "anyState"), i)));
        return l;
    }

    // The name comes from the key in the surrounding object; a "name" inside the clip would be
    // noted as an unknown key.
    AnimClip clip(const std::string& name, const json& j, const std::string& where) {
        object(j, where, {"length", "loop", "rootSpeed", "bones", "events"});
        AnimClip c;
        c.name = name;
        c.length = number(j, "length", where, true);
        // Written as a negated test so that a value that is not a number would be refused along
        // with 0 and negative lengths.
        if (!(c.length > 0.f)) fail(at(where, "length"), "must be above 0");
        c.loop = flag(j, "loop", where, false);
        c.rootSpeed = number(j, "rootSpeed", where, false, 0.f);
        if (const json* bones = find(j, "bones")) {
            // Bones are an object keyed by bone name, which array() would refuse, so the type and
            // the cap are checked by hand here.
            const std::string bw = at(where, "bones");
            if (!bones->is_object()) fail(bw, "must be an object of bone names");
            checkCap(*bones, bw, cap::kBones);
            for (auto it = bones->begin(); it != bones->end(); ++it) {
                const std::string kw = at(bw, it.key());
                if (!it->is_array()) fail(kw, "must be a list of keys");
                checkCap(*it, kw, cap::kKeys);
                std::vector<BoneKey> keys;
                for (size_t i = 0; i < it->size(); ++i) {
                    const json& k = (*it)[i];
                    const std::string w = at(kw, i);
                    object(k, w, {"t", "rot"});
                    BoneKey key;
                    key.time = number(k, "t", w, true);
                    const json* rot = find(k, "rot");
                    if (!rot) fail(w, "\"rot\" is missing");
                    // The indexing below relies on all three tests: an object with three entries
                    // would pass the size test alone, and a text among the entries would make
                    // get<float>() throw an error without a place.
                    if (!rot->is_array() || rot->size() != 3 ||
                        !std::all_of(rot->begin(), rot->end(), [](const json& v) { return v.is_number(); }))
                        fail(at(w, "rot"), "must be three numbers (degrees about x, y, z)");
                    key.eulerDeg = Vec3((*rot)[0].get<float>(), (*rot)[1].get<float>(), (*rot)[2].get<float>());
                    keys.push_back(key);
                }
                // The file may list keys in a different order. The sort is stable, so keys at the
                // same time keep their order: times 0.5, 0, 0.5 become 0, then the first 0.5, then
                // the second.
                std::stable_sort(keys.begin(), keys.end(),
                                 [](const BoneKey& a, const BoneKey& b) { return a.time < b.time; });
                // A bone with an empty list still gets an entry, one that holds no keys.
                c.bones[it.key()] = std::move(keys);
            }
        }
        if (const json* es = array(j, "events", where, false, cap::kEvents)) {
            for (size_t i = 0; i < es->size(); ++i) {
                const json& e = (*es)[i];
                const std::string w = at(at(where, "events"), i);
                object(e, w, {"t", "op", "arg"});
                ClipEvent ev;
                ev.time = number(e, "t", w, true);
                ev.op = text(e, "op", w, true);
                if (ev.op.empty()) fail(at(w, "op"), "must not be empty");
                if (const json* arg = find(e, "arg")) {
                    if (arg->is_string()) {
                        ev.arg = arg->get<std::string>();
                    } else if (arg->is_number() || arg->is_boolean()) {
                        // hasNumber tells a numeric argument from a text one. A boolean takes this
                        // path too and becomes 1 or 0 in number(). Without "arg" both fields keep
                        // their defaults.
                        ev.hasNumber = true;
                        ev.number = number(e, "arg", w, true);
                    } else {
                        fail(at(w, "arg"), "must be a text or a number");
                    }
                }
                c.events.push_back(std::move(ev));
            }
            // Stable for the same reason as the keys: two events at the same time stay in the
            // order written.
            std::stable_sort(c.events.begin(), c.events.end(),
                             [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
        }
        return c;
    }

    // Clips of an object {name: clip}; a name already present keeps the
    // clip read first.
    void clips(const json& j, const std::string& where, std::map<std::string, AnimClip>& out) {
        if (!j.is_object()) fail(where, "must be an object of clips by name");
        checkCap(j, where.empty() ? "(top level)" : where, cap::kClips);
        for (auto it = j.begin(); it != j.end(); ++it) {
            AnimClip c = clip(it.key(), *it, at(where, it.key()));
            if (out.count(it.key())) {
                note(at(where, it.key()) + ": clip defined twice; the first one is kept");
                continue;
            }
            out.emplace(it.key(), std::move(c));
        }
    }

private:
    std::string file_;
    Log& log_;
};

// Reads and parses one JSON file; false and what is wrong on failure.
bool readJson(const std::string& path, json& out, std::string& why) {
    const ContentFile file = readContentFile(path);
    if (!file.ok()) {
        why = file.status == ContentFileStatus::Missing ? "cannot be opened (missing?)"
                                                        : file.why + "; treated as missing";
        return false;
    }
    try {
        // parse() throws on malformed text, and on an empty file as well. Turning that into false
        // here lets callers treat an unreadable file and a malformed one alike.
        out = json::parse(file.bytes);
    } catch (const std::exception& e) {
        why = std::string("not valid JSON: ") + e.what();
        return false;
    }
    return true;
}

// Keeps the slash so that a file name can be appended directly: "data/animation/a.json" gives
// "data/animation/". Without a slash the result is empty, and the appended name stays relative to
// the working directory.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A plain file name, or a relative path without ".." segments: content names
// never reach outside the content folder.
bool safeName(std::string_view name, bool allowSubfolders) {
    // A zero byte would end the path early once it is passed on as a C string, so the file opened
    // would not be the one checked.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    if (!allowSubfolders && name.find('/') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= lets a trailing slash be caught: for "a/" the first round sets start to 2, equal to
    // the size, and the second finds an empty segment. For "a/b" start ends at 4, past the size of
    // 3, and the loop stops.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view seg = name.substr(start, end - start);
        if (seg.empty() || seg == "." || seg == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Returns null after a log line if the file or one of its clip files cannot be used; a half-read
// controller is never handed out.
std::shared_ptr<AnimatorController> readControllerFile(const std::string& path, std::string_view name, Log& log) {
    json root;
    std::string why;
    if (!readJson(path, root, why)) {
        log.line("animation controller \"" + path + "\": " + why);
        return nullptr;
    }
    Reader r(path, log);
    auto c = std::make_shared<AnimatorController>();
    c->name = std::string(name);
    try {
        r.object(root, "", {"parameters", "layers", "clips", "clipFiles"});
        if (const json* ps = Reader::array(root, "parameters", "", false, cap::kParameters))
            for (size_t i = 0; i < ps->size(); ++i) c->parameters.push_back(r.parameter((*ps)[i], at("parameters", i)));
        const json* ls = Reader::array(root, "layers", "", true, cap::kLayers);
        if (ls->empty()) fail("layers", "must hold at least one layer");
        for (size_t i = 0; i < ls->size(); ++i) c->layers.push_back(r.layer((*ls)[i], at("layers", i), i));
        // Read before the clip files, so the controller's own clip wins over one of the same name
        // in a file, and an earlier file wins over a later one.
        if (const json* cl = Reader::find(root, "clips")) r.clips(*cl, "clips", c->clips);
        if (const json* files = Reader::array(root, "clipFiles", "", false, cap::kClipFiles)) {
            for (size_t i = 0; i < files->size(); ++i) {
                const json& f = (*files)[i];
                if (!f.is_string()) fail(at("clipFiles", i), "must be a file name");
                std::string file = f.get<std::string>();
                // Without its clips the states would play nothing and the
                // fighters stand frozen: a clip file that cannot be used
                // refuses the controller, in one line.
                if (!safeName(file, false))
                    fail(at("clipFiles", i), "\"" + file + "\" is not a plain file name of this folder");
                std::string clipPath = folderOf(path) + file;
                json clipRoot;
                if (!readJson(clipPath, clipRoot, why)) fail(at("clipFiles", i), "\"" + clipPath + "\": " + why);
                Reader cr(clipPath, log);
                // Each file is read into a map of its own, so that a clash with the clips already
                // held can be noted under the clip file's name.
                std::map<std::string, AnimClip> more;
                try {
                    cr.clips(clipRoot, "", more);
                } catch (const LoadError& e) {
                    // Puts the list entry and the path in front of the inner fault, as in
                    // clipFiles[0]: "data/animation/b.json": walk.length: must be above 0. The
                    // outer handler then logs it as one line.
                    fail(at("clipFiles", i), "\"" + clipPath + "\": " + e.what());
                }
                for (auto& [n, clip] : more) {
                    if (c->clips.count(n)) {
                        cr.note("clip \"" + n + "\" is already defined; the first one is kept");
                        continue;
                    }
                    c->clips.emplace(n, std::move(clip));
                }
            }
        }
    } catch (const LoadError& e) {
        log.line("animation controller \"" + path + "\": " + e.what() + "; not loaded");
        return nullptr;
    } catch (const std::exception& e) {
        // Covers what the JSON library or a failed allocation may throw, so these end in a null
        // result as well.
        log.line("animation controller \"" + path + "\": " + e.what() + "; not loaded");
        return nullptr;
    }
    return c;
}

// Answers from the cache when the name was asked for before, including a null for one that failed;
// a changed file is therefore not read again while its entry stays.
std::shared_ptr<const AnimatorController> AnimationSystem::loadController(std::string_view name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
    std::shared_ptr<const AnimatorController> result;
    // Subfolders are allowed here, unlike for clip files: "a/b" leads to animation/a/b.json in the
    // content folder.
    if (!safeName(name, true)) {
        engine_.log().line("animation controller \"" + std::string(name) +
                           "\": not a content name (empty, absolute or with \"..\"); not loaded");
    } else {
        std::string path = engine_.config().contentDir + "/animation/" + std::string(name) + ".json";
        if (auto c = readControllerFile(path, name, engine_.log())) {
            result = c;
            compiled(result, path);  // checks the references now, naming the file
        }
    }
    // A failure is kept too: it is said once, not at every fighter made.
    cache_.emplace(std::string(name), result);
    return result;
}

}  // namespace vk
