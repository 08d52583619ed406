#include "match/stage_template.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "match/stage_look.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk {

namespace {
using nlohmann::json;

std::string stagesDir(Engine& e) { return e.config().contentDir + "/stages/"; }

bool readJson(Engine& e, const std::string& path, json& out) {
    std::ifstream in(path);
    if (!in) {
        e.log().line("stage data: cannot open " + path);
        return false;
    }
    try {
        out = json::parse(in);
    } catch (const std::exception& ex) {
        e.log().line("stage data: " + path + " is not valid JSON: " + ex.what());
        return false;
    }
    return true;
}

// Reads a JSON array of numbers into v; missing members keep their values.
template <class V>
void numbers(const json& j, const char* member, V& v, int n) {
    auto it = j.find(member);
    if (it == j.end() || !it->is_array()) return;
    for (int k = 0; k < n && k < static_cast<int>(it->size()); ++k)
        if ((*it)[k].is_number()) v[k] = (*it)[k].get<float>();
}

Color colorOf(const json& j, const char* member, Color def) {
    float c[4] = {def.r, def.g, def.b, def.a};
    numbers(j, member, c, 4);
    return {c[0], c[1], c[2], c[3]};
}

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
    if (auto f = j.find("floor"); f != j.end() && f->is_object()) {
        numbers(*f, "size", floorSize, 2);
        floorColor = colorOf(*f, "color", floorColor);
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
    if (auto b = j.find("backdrop"); b != j.end() && b->is_object()) {
        backColor = colorOf(*b, "color", backColor);
        if (b->contains("distance") && (*b)["distance"].is_number()) backDistance = (*b)["distance"].get<float>();
        if (b->contains("height") && (*b)["height"].is_number()) backHeight = (*b)["height"].get<float>();
    }
    GameObject* back = scene.createTemplateObject("Backdrop", root);
    back->localPosition = {-backDistance, backHeight / 2.f, 0.f};
    auto* bs = back->addComponent<Shape>();
    bs->kind = ShapeKind::Box;
    bs->size = {0.5f, backHeight, floorSize[1] * 1.6f};
    bs->color = backColor;
    bs->castShadow = false;

    if (auto props = j.find("props"); props != j.end()) {
        if (!props->is_array()) {
            e.log().line("stage data: " + path + ": \"props\" must be a list; no props built");
        } else {
            int n = 0;
            for (const json& p : *props) {
                ++n;
                bool ok = false;
                ShapeKind kind = p.is_object() && p.value("shape", std::string()).size()
                                     ? shapeKind(p.value("shape", std::string()), ok)
                                     : ShapeKind::Box;
                if (!ok) {
                    e.log().line("stage data: " + path + ": prop " + std::to_string(n) +
                                 " has no known \"shape\" (box, sphere, capsule, plane); skipped");
                    continue;
                }
                GameObject* o = scene.createTemplateObject(p.value("name", "Prop" + std::to_string(n)), root);
                float pos[3] = {0.f, 0.f, 0.f}, rot[3] = {0.f, 0.f, 0.f};
                numbers(p, "position", pos, 3);
                numbers(p, "rotation", rot, 3);
                o->localPosition = {pos[0], pos[1], pos[2]};
                o->localRotation = quatFromEulerDeg({rot[0], rot[1], rot[2]});
                auto* s = o->addComponent<Shape>();
                s->kind = kind;
                float size[3] = {1.f, 1.f, 1.f};
                numbers(p, "size", size, 3);
                s->size = {size[0], size[1], size[2]};
                s->color = colorOf(p, "color", s->color);
                s->emissive = p.value("emissive", false);
            }
        }
    }

    if (auto lights = j.find("lights"); lights != j.end() && lights->is_array()) {
        int n = 0;
        for (const json& l : *lights) {
            if (!l.is_object()) continue;
            GameObject* o = scene.createTemplateObject("Light" + std::to_string(++n), root);
            float rot[3] = {50.f, -30.f, 0.f};
            numbers(l, "rotation", rot, 3);
            o->localRotation = quatFromEulerDeg({rot[0], rot[1], rot[2]});
            auto* li = o->addComponent<Light>();
            li->color = colorOf(l, "color", li->color);
            if (l.contains("intensity") && l["intensity"].is_number()) li->intensity = l["intensity"].get<float>();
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
    std::vector<std::string> out;
    for (const json& n : *list) {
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
    return out;
}

void registerStageTemplates(Scene& scene) {
    auto names = std::make_shared<std::vector<std::string>>(loadStageList(scene.engine()));
    scene.addTemplateLoader([names](Scene& s, std::string_view name) -> GameObject* {
        if (std::find(names->begin(), names->end(), name) == names->end()) return nullptr;
        const std::string path = stagesDir(s.engine()) + std::string(name) + ".json";
        json j;
        if (!readJson(s.engine(), path, j)) return nullptr;
        return buildStage(s, std::string(name), j, path);
    });
}

}  // namespace vk
