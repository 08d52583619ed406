#include "match/stage_template.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/content_file.h"
#include "match/stage_look.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

namespace {
using nlohmann::json;

// Far above real stages (four props and two lights each): a stage is drawn
// every frame, so a runaway list is cut here rather than paid for per frame.
constexpr size_t kMaxProps = 256;
constexpr size_t kMaxLights = 16;
// Far above the fourteen stages shipped.
constexpr size_t kMaxStages = 256;
// Placements and sizes, world units: a stage is some 30 x 44 across.
constexpr float kMaxExtent = 1000.f;

std::string stagesDir(Engine& e) { return e.config().contentDir + "/stages/"; }

bool readJson(Engine& e, const std::string& path, json& out) {
    const ContentFile file = readContentFile(path);
    if (!file.ok()) {
        e.log().line(file.status == ContentFileStatus::Missing
                         ? "stage data: cannot open " + path
                         : "stage data: " + path + " " + file.why + "; treated as missing");
        return false;
    }
    try {
        out = json::parse(file.bytes);
    } catch (const std::exception& ex) {
        e.log().line("stage data: " + path + " is not valid JSON: " + ex.what());
        return false;
    }
    return true;
}

// Reads the members of one stage file. A member of the wrong type or out of
// range is said (file and field) and its default kept, so a typo costs one
// value and not the stage.
class StageReader {
public:
    StageReader(Log& log, std::string path) : log_(log), path_(std::move(path)) {}

    void note(const std::string& field, const std::string& what) {
        log_.line("stage data: " + path_ + ": " + field + ": " + what);
    }

    void unknownKeys(const json& j, const std::string& where, std::initializer_list<const char*> known) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
                note(where.empty() ? it.key() : where + "." + it.key(), "unknown key, ignored");
    }

    // N numbers from lo to hi into v (all or none).
    template <size_t N>
    void numbers(const json& j, const char* member, const std::string& where, float (&v)[N], float lo, float hi) {
        static_assert(N <= 4);
        auto it = j.find(member);
        if (it == j.end()) return;
        if (readNumbers(*it, v, N, N, lo, hi) < 0)
            note(where + "." + member, "must be " + std::to_string(N) + " numbers from " + text(lo) + " to " +
                                           text(hi) + "; the default is used");
    }

    float number(const json& j, const char* member, const std::string& where, float def, float lo, float hi) {
        auto it = j.find(member);
        if (it == j.end()) return def;
        if (!it->is_number() || !(it->get<float>() >= lo && it->get<float>() <= hi)) {
            note(where + "." + member,
                 "must be a number from " + text(lo) + " to " + text(hi) + "; the default is used");
            return def;
        }
        return it->get<float>();
    }

    bool flag(const json& j, const char* member, const std::string& where, bool def) {
        auto it = j.find(member);
        if (it == j.end()) return def;
        if (!it->is_boolean()) {
            note(where + "." + member, "must be true or false; the default is used");
            return def;
        }
        return it->get<bool>();
    }

    // 3 or 4 numbers from 0 to 1; three keep the default's alpha.
    Color color(const json& j, const char* member, const std::string& where, Color def) {
        auto it = j.find(member);
        if (it == j.end()) return def;
        float c[4] = {def.r, def.g, def.b, def.a};
        if (readNumbers(*it, c, 3, 4, 0.f, 1.f) < 0) {
            note(where + "." + member, "must be 3 or 4 numbers from 0 to 1; the default is used");
            return def;
        }
        return {c[0], c[1], c[2], c[3]};
    }

    // The object at `member`, or null (said when present but not an object).
    const json* object(const json& j, const char* member, const std::string& where) {
        auto it = j.find(member);
        if (it == j.end()) return nullptr;
        if (!it->is_object()) {
            note(where.empty() ? member : where + "." + member, "must be an object; the defaults are used");
            return nullptr;
        }
        return &*it;
    }

    // The list at `member`, cut to `cap` entries (said), or null.
    const json* list(const json& j, const char* member, size_t cap, size_t& count) {
        count = 0;
        auto it = j.find(member);
        if (it == j.end()) return nullptr;
        if (!it->is_array()) {
            note(member, "must be a list; none built");
            return nullptr;
        }
        count = it->size();
        if (count > cap) {
            note(member, "holds " + std::to_string(count) + " entries, more than the cap of " + std::to_string(cap) +
                             "; only the first " + std::to_string(cap) + " are built");
            count = cap;
        }
        return &*it;
    }

private:
    // Fills out[0..size) from a list of lo..hi numbers of min to max
    // entries; -1 (out untouched) when it is anything else.
    static int readNumbers(const json& j, float* out, int min, int max, float lo, float hi) {
        if (!j.is_array() || static_cast<int>(j.size()) < min || static_cast<int>(j.size()) > max) return -1;
        float v[4];
        for (size_t k = 0; k < j.size(); ++k) {
            if (!j[k].is_number()) return -1;
            v[k] = j[k].get<float>();
            if (!(v[k] >= lo && v[k] <= hi)) return -1;  // also NaN
        }
        for (size_t k = 0; k < j.size(); ++k) out[k] = v[k];
        return static_cast<int>(j.size());
    }
    static std::string text(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
        return buf;
    }

    Log& log_;
    std::string path_;
};

ShapeKind shapeKind(const std::string& s, bool& ok) {
    ok = true;
    if (s == "box") return ShapeKind::Box;
    if (s == "sphere") return ShapeKind::Sphere;
    if (s == "capsule") return ShapeKind::Capsule;
    if (s == "plane") return ShapeKind::Plane;
    ok = false;
    return ShapeKind::Box;
}

GameObject* buildStage(Scene& scene, const std::string& name, const json& j, const std::string& path) {
    Engine& e = scene.engine();
    if (!j.is_object()) {
        e.log().line("stage data: " + path + " must hold an object");
        return nullptr;
    }
    StageReader r(e.log(), path);
    // "sky" and "skyline" (and the floor's pattern keys) are read and checked by
    // the stage's look (stage_look.cpp).
    r.unknownKeys(j, "", {"name", "floor", "backdrop", "props", "lights", "sky", "skyline"});
    GameObject* root = scene.createTemplateObject(name);
    // Stage files are laid out for a viewer on the +x side, with the backdrop
    // and props on the far side at negative x. The fight camera watches from
    // -x (so fighter 1, at negative depth, is on the left), so the stage is
    // turned half round about the vertical axis: its far side lands at +x,
    // beyond the fighting line, and its lights keep shining toward the viewer.
    root->localRotation = quatFromYawDeg(180.f);

    // Floor: a plane at height 0 centred on the fighting line.
    float floorSize[2] = {30.f, 44.f};  // width (x), depth (z)
    Color floorColor{0.4f, 0.4f, 0.4f, 1.f};
    if (const json* f = r.object(j, "floor", "")) {
        r.unknownKeys(*f, "floor", {"size", "color", "color2", "pattern", "scale"});
        r.numbers(*f, "size", "floor", floorSize, 1.f, kMaxExtent);
        floorColor = r.color(*f, "color", "floor", floorColor);
    }
    GameObject* floor = scene.createTemplateObject("Floor", root);
    auto* fs = floor->addComponent<Shape>();
    fs->kind = ShapeKind::Plane;
    fs->size = {floorSize[0], 0.f, floorSize[1]};
    fs->color = floorColor;
    fs->castShadow = false;

    // Backdrop: a tall wall on the far side of the fighting line.
    Color backColor{0.2f, 0.25f, 0.35f, 1.f};
    float backDistance = 16.f, backHeight = 24.f;
    if (const json* b = r.object(j, "backdrop", "")) {
        r.unknownKeys(*b, "backdrop", {"color", "distance", "height"});
        backColor = r.color(*b, "color", "backdrop", backColor);
        backDistance = r.number(*b, "distance", "backdrop", backDistance, 0.f, kMaxExtent);
        backHeight = r.number(*b, "height", "backdrop", backHeight, 1.f, kMaxExtent);
    }
    GameObject* back = scene.createTemplateObject("Backdrop", root);
    back->localPosition = {-backDistance, backHeight / 2.f, 0.f};
    auto* bs = back->addComponent<Shape>();
    bs->kind = ShapeKind::Box;
    bs->size = {0.5f, backHeight, floorSize[1] * 1.6f};
    bs->color = backColor;
    bs->castShadow = false;

    size_t count = 0;
    if (const json* props = r.list(j, "props", kMaxProps, count)) {
        for (size_t i = 0; i < count; ++i) {
            const json& p = (*props)[i];
            const std::string where = "props[" + std::to_string(i) + "]";
            bool ok = false;
            ShapeKind kind = p.is_object() && p.value("shape", json()).is_string()
                                 ? shapeKind(p["shape"].get<std::string>(), ok)
                                 : ShapeKind::Box;
            if (!ok) {
                r.note(where, "has no known \"shape\" (box, sphere, capsule, plane); skipped");
                continue;
            }
            r.unknownKeys(p, where, {"name", "shape", "size", "position", "rotation", "color", "emissive"});
            std::string propName = "Prop" + std::to_string(i + 1);
            if (auto n = p.find("name"); n != p.end()) {
                if (n->is_string() && !n->get<std::string>().empty() && n->get<std::string>().size() <= 64)
                    propName = n->get<std::string>();
                else
                    r.note(where + ".name", "must be a text of 1 to 64 characters; \"" + propName + "\" is used");
            }
            GameObject* o = scene.createTemplateObject(propName, root);
            float pos[3] = {0.f, 0.f, 0.f}, rot[3] = {0.f, 0.f, 0.f};
            r.numbers(p, "position", where, pos, -kMaxExtent, kMaxExtent);
            r.numbers(p, "rotation", where, rot, -360.f, 360.f);
            o->localPosition = {pos[0], pos[1], pos[2]};
            o->localRotation = quatFromEulerDeg({rot[0], rot[1], rot[2]});
            auto* s = o->addComponent<Shape>();
            s->kind = kind;
            float size[3] = {1.f, 1.f, 1.f};
            r.numbers(p, "size", where, size, 0.f, kMaxExtent);
            s->size = {size[0], size[1], size[2]};
            s->color = r.color(p, "color", where, s->color);
            s->emissive = r.flag(p, "emissive", where, false);
        }
    }

    if (const json* lights = r.list(j, "lights", kMaxLights, count)) {
        int n = 0;
        for (size_t i = 0; i < count; ++i) {
            const json& l = (*lights)[i];
            const std::string where = "lights[" + std::to_string(i) + "]";
            if (!l.is_object()) {
                r.note(where, "must be an object; skipped");
                continue;
            }
            r.unknownKeys(l, where, {"color", "intensity", "rotation"});
            GameObject* o = scene.createTemplateObject("Light" + std::to_string(++n), root);
            float rot[3] = {50.f, -30.f, 0.f};
            r.numbers(l, "rotation", where, rot, -360.f, 360.f);
            o->localRotation = quatFromEulerDeg({rot[0], rot[1], rot[2]});
            auto* li = o->addComponent<Light>();
            li->color = r.color(l, "color", where, li->color);
            li->intensity = r.number(l, "intensity", where, li->intensity, 0.f, 10.f);
        }
    }
    applyStageLook(root, j, path, e.log());
    return root;
}
}  // namespace

std::vector<std::string> loadStageList(Engine& engine) {
    const std::string path = stagesDir(engine) + "stages.json";
    json j;
    if (!readJson(engine, path, j)) return {};
    const json* list = &j;
    if (j.is_object()) {
        auto it = j.find("stages");
        if (it == j.end()) {
            engine.log().line("stage data: " + path + " has no \"stages\" list");
            return {};
        }
        list = &*it;
    }
    if (!list->is_array()) {
        engine.log().line("stage data: " + path + ": \"stages\" must be a list of names");
        return {};
    }
    if (list->size() > kMaxStages)
        engine.log().line("stage data: " + path + ": holds " + std::to_string(list->size()) +
                          " stages, more than the cap of " + std::to_string(kMaxStages) + "; only the first " +
                          std::to_string(kMaxStages) + " are used");
    std::vector<std::string> out;
    for (const json& n : *list) {
        if (out.size() == kMaxStages) break;
        // Names become file names: plain names only.
        if (!n.is_string() || n.get<std::string>().empty() ||
            n.get<std::string>().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
                std::string::npos) {
            engine.log().line("stage data: " + path + ": entry " + std::to_string(out.size() + 1) +
                              " is not a plain stage name (letters, digits, - and _); list cut there");
            break;
        }
        out.push_back(n.get<std::string>());
    }
    if (list->empty()) engine.log().line("stage data: " + path + ": the \"stages\" list is empty");
    return out;
}

std::vector<std::string> registerStageTemplates(Scene& scene) {
    auto names = std::make_shared<std::vector<std::string>>(loadStageList(scene.engine()));
    scene.addTemplateLoader([names](Scene& s, std::string_view name) -> GameObject* {
        if (std::find(names->begin(), names->end(), name) == names->end()) return nullptr;
        const std::string path = stagesDir(s.engine()) + std::string(name) + ".json";
        json j;
        if (!readJson(s.engine(), path, j)) return nullptr;
        return buildStage(s, std::string(name), j, path);
    });
    return *names;
}

}  // namespace vk
