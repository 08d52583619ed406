/*
 * Applies the optional look keys of a parsed stage file to a stage that has already been built.
 * applyStageLook finds the child objects and passes each JSON section to readFloor, readSky or
 * readSkyline, which write into the Shape and Sky components. They fetch numbers and colours
 * through Reader, which writes its output only after the whole value has passed its checks, so
 * whatever a field held before the call serves as its default. Skyline layers are stored in the
 * Sky component, so they depend on a valid "sky" object, while the floor does not.
 */
#include "match/stage_look.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/rendering.h"

namespace vk {

namespace {

using nlohmann::json;

// Holds references only, so it must not outlive the path and log it was made from. The readers
// return true only when `out` was written; false means either a missing key, which is silent, or a
// bad value, which is logged.
struct Reader {
    const std::string& path;
    Log& log;

    void say(const std::string& where, const std::string& what) const {
        log.line("stage data: " + path + ": \"" + where + "\" " + what);
    }
    bool color(const json& j, const char* key, const std::string& where, Color& out) const {
        auto it = j.find(key);
        if (it == j.end()) return false;
        const std::string w = where + "." + key;
        if (!it->is_array() || (it->size() != 3 && it->size() != 4)) {
            say(w, "must be 3 or 4 numbers from 0 to 1; default kept");
            return false;
        }
        // Alpha starts at 1, so [0.2, 0.4, 0.6] gives an opaque colour whatever alpha `out` had.
        // Collecting into a local array keeps a bad later entry from leaving `out` half changed.
        float c[4] = {0.f, 0.f, 0.f, 1.f};
        for (size_t i = 0; i < it->size(); ++i) {
            const json& v = (*it)[i];
            // Testing for "not in range" rather than "out of range" also refuses NaN, which fails
            // both comparisons.
            if (!v.is_number() || !(v.get<float>() >= 0.f && v.get<float>() <= 1.f)) {
                say(w, "must be 3 or 4 numbers from 0 to 1; default kept");
                return false;
            }
            c[i] = v.get<float>();
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    bool number(const json& j, const char* key, const std::string& where, float lo, float hi, float& out) const {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_number() || !(it->get<float>() >= lo && it->get<float>() <= hi)) {
            say(where + "." + key, "must be a number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                       "; default kept");
            return false;
        }
        out = it->get<float>();
        return true;
    }
    // Neither limits nor normalises the numbers, so a direction is stored at the length given in
    // the file.
    bool vec3(const json& j, const char* key, const std::string& where, Vec3& out) const {
        auto it = j.find(key);
        if (it == j.end()) return false;
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number()) {
            say(where + "." + key, "must be 3 numbers; default kept");
            return false;
        }
        out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
        return true;
    }
};

// The match is exact and case-sensitive, and `out` is untouched on a miss. A name added here must
// also be added to the message in readFloor, which lists them by hand.
bool patternOf(const std::string& s, SurfacePattern& out) {
    static const std::pair<const char*, SurfacePattern> names[] = {
        {"plain", SurfacePattern::None},  {"tiles", SurfacePattern::Tiles}, {"checker", SurfacePattern::Checker},
        {"planks", SurfacePattern::Planks}, {"stone", SurfacePattern::Stone}, {"sand", SurfacePattern::Sand},
        {"grid", SurfacePattern::Grid},   {"hex", SurfacePattern::Hex},     {"plates", SurfacePattern::Plates},
        {"grass", SurfacePattern::Grass}, {"rings", SurfacePattern::Rings}};
    for (auto& [n, p] : names)
        if (s == n) {
            out = p;
            return true;
        }
    return false;
}

bool skylineOf(const std::string& s, SkylineKind& out) {
    static const std::pair<const char*, SkylineKind> names[] = {
        {"mountains", SkylineKind::Mountains}, {"hills", SkylineKind::Hills},     {"city", SkylineKind::City},
        {"spires", SkylineKind::Spires},       {"trees", SkylineKind::Trees},     {"crystals", SkylineKind::Crystals},
        {"domes", SkylineKind::Domes},         {"waves", SkylineKind::Waves},     {"pagodas", SkylineKind::Pagodas},
        {"chimneys", SkylineKind::Chimneys}};
    for (auto& [n, k] : names)
        if (s == n) {
            out = k;
            return true;
        }
    return false;
}

// A "floor" that is not an object is passed over silently because buildStage has already logged
// it.
void readFloor(GameObject* floor, const json& f, const Reader& r) {
    Shape* s = floor ? floor->getComponent<Shape>() : nullptr;
    if (!s || !f.is_object()) return;
    if (auto p = f.find("pattern"); p != f.end()) {
        SurfacePattern pat = SurfacePattern::None;
        if (!p->is_string() || !patternOf(p->get<std::string>(), pat))
            r.say("floor.pattern", "names no pattern we have (plain, tiles, checker, planks, stone, sand, grid, hex, "
                                   "plates, grass, rings); the floor stays plain");
        else
            s->pattern = pat;
    }
    // These are read even when the pattern is absent or refused.
    r.color(f, "color2", "floor", s->patternColor);
    r.number(f, "scale", "floor", 0.2f, 100.f, s->patternScale);
}

void readSky(Sky& sky, const json& j, const Reader& r) {
    r.color(j, "zenith", "sky", sky.zenith);
    r.color(j, "horizon", "sky", sky.horizon);
    r.color(j, "ground", "sky", sky.ground);
    r.number(j, "stars", "sky", 0.f, 1.f, sky.stars);
    if (auto sun = j.find("sun"); sun != j.end()) {
        if (!sun->is_object()) {
            r.say("sky.sun", "must be an object; no sun");
        } else {
            r.color(*sun, "color", "sky.sun", sky.sunColor);
            r.vec3(*sun, "direction", "sky.sun", sky.sunDirection);
            // A sun object without a valid size gets 2, so an empty one is enough to set it; with
            // no "sun" key the component's own size stays.
            sky.sunSize = 2.f;
            r.number(*sun, "size", "sky.sun", 0.f, 20.f, sky.sunSize);
        }
    }
    if (auto fog = j.find("fog"); fog != j.end()) {
        // The size test must come before the indexing. The end must be strictly greater: [30, 120]
        // passes, [30, 30] is refused, and both values are kept or replaced together.
        if (!fog->is_array() || fog->size() != 2 || !(*fog)[0].is_number() || !(*fog)[1].is_number() ||
            !((*fog)[0].get<float>() >= 0.f && (*fog)[1].get<float>() > (*fog)[0].get<float>()))
            r.say("sky.fog", "must be [start, end] distances, end beyond start; default kept");
        else
            sky.fogStart = (*fog)[0].get<float>(), sky.fogEnd = (*fog)[1].get<float>();
    }
    if (auto a = j.find("ambient"); a != j.end() && a->is_object()) {
        r.color(*a, "sky", "sky.ambient", sky.ambientSky);
        r.color(*a, "ground", "sky.ambient", sky.ambientGround);
    }
}

void readSkyline(Sky& sky, const json& list, const Reader& r) {
    if (!list.is_array()) {
        r.say("skyline", "must be a list of layers; none drawn");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const json& l = list[i];
        const std::string where = "skyline[" + std::to_string(i) + "]";
        SkylineLayer layer;
        // The default seed follows the list position, so layers without one still differ. A
        // skipped entry uses up its number: if the first is left out, the second still gets 2.
        layer.seed = static_cast<uint32_t>(i + 1);
        // `contains` has to run first, since operator[] on a const json object requires the key to
        // exist.
        if (!l.is_object() || !l.contains("kind") || !l["kind"].is_string() ||
            !skylineOf(l["kind"].get<std::string>(), layer.kind)) {
            r.say(where + ".kind", "names no skyline we have (mountains, hills, city, spires, trees, crystals, domes, "
                                   "waves, pagodas, chimneys); layer left out");
            continue;
        }
        r.color(l, "color", where, layer.color);
        r.number(l, "distance", where, 20.f, 400.f, layer.distance);
        r.number(l, "height", where, 0.f, 200.f, layer.height);
        float seed = static_cast<float>(layer.seed);
        // The seed passes through a float because that is what number() writes. Whole numbers up
        // to 1e6 are exact in a float, and a fraction is dropped, so 7.9 becomes 7.
        if (r.number(l, "seed", where, 0.f, 1e6f, seed)) layer.seed = static_cast<uint32_t>(seed);
        sky.layers.push_back(layer);
    }
}

}  // namespace

// Needs the "Floor" and "Backdrop" children in place with their Shapes, which is why buildStage
// calls it last.
void applyStageLook(GameObject* stage, const json& j, const std::string& path, Log& log) {
    if (!stage || !j.is_object()) return;
    const Reader r{path, log};
    // Done before the sky checks, whose early returns would otherwise skip the floor.
    if (auto f = j.find("floor"); f != j.end()) readFloor(stage->child("Floor"), *f, r);
    auto skyIt = j.find("sky");
    // Without a "sky" key the wall stays visible and any "skyline" is ignored without a log line.
    if (skyIt == j.end()) return;
    if (!skyIt->is_object()) {
        r.say("sky", "must be an object; the plain backdrop stays");
        return;
    }
    GameObject* back = stage->child("Backdrop");
    if (!back) return;
    // The sky takes the flat wall's place: the wall stays (as the marker of
    // the far side) but is not drawn.
    if (Shape* wall = back->getComponent<Shape>()) wall->visible = false;
    Sky* sky = back->addComponent<Sky>();
    readSky(*sky, *skyIt, r);
    if (auto l = j.find("skyline"); l != j.end()) readSkyline(*sky, *l, r);
}

}  // namespace vk
