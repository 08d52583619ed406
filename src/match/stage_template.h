#pragma once
// Stage templates: one object template per stage, built from
// data/stages/<name>.json (floor, backdrop, props as shapes, lights). The
// list of stages in index order is data/stages/stages.json.
#include <string>
#include <vector>

namespace vk {

class Engine;
class Scene;

// Stage names in index order (the match's allStages). A missing or
// malformed list is logged and gives an empty list.
std::vector<std::string> loadStageList(Engine& engine);

// Adds a template loader that builds the stages of the list by name. Names
// outside the list are left to other loaders. Returns the list (read once,
// so its faults are said once).
std::vector<std::string> registerStageTemplates(Scene& scene);

}  // namespace vk
