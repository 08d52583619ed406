#pragma once
// A stage's own look beyond its shapes: the sky with its sun and stars, the
// skyline on the horizon, and the floor's pattern. Read from the keys "sky",
// "skyline" and "floor" of data/stages/<name>.json (docs/content-stages.md).
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace vk {

class GameObject;
class Log;

// Dresses a built stage (its "Floor" and "Backdrop" children): a sky takes
// the flat wall's place. Bad values are logged with the file and the key and
// that piece keeps its default; unknown pattern or skyline names are logged
// and left out.
void applyStageLook(GameObject* stage, const nlohmann::json& j, const std::string& path, Log& log);

}  // namespace vk
