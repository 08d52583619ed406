#pragma once
// A fighter's look as drawn: one skinned mesh over the shared rig (limbs,
// torso, hands, feet and head blended at the joints), with a face, hair and
// the outfit of its data file painted in as coloured regions and a few
// extra shapes. The mesh is made the first time something draws it, so
// headless fights never pay for it.
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "fighter/fighter_template.h"
#include "platform/rendering.h"

namespace vk {

class GameObject;
class Log;
class Scene;

// The rig's bones in the order the mesh's bone indices use.
const std::vector<std::string>& lookBoneNames();

// Reads the shape keys of one look ("build", "hairStyle", "beard", "face", "outfit") into
// `out`. Bad values throw the loader's data error (std::runtime_error with
// the key in its text); part names we have no shape for are logged and left
// out, the rest of the look is kept.
void readLookStyle(const nlohmann::json& j, const std::string& where, LookStyle& out, Log& log,
                   const std::string& path);

// The mesh of a look over bones at these rest positions (fighter-root
// space, in lookBoneNames() order). Detail 1 is the coarse mesh for shadows
// and the fastest quality level: fewer sides, no face.
SkinMeshData makeFighterMesh(const FighterLook& look, const std::vector<Vec3>& restPositions, int detail = 0);

// Makes the look object `name` under the fighter's root: a SkinnedMesh on
// the given bones whose geometry is built on first draw.
GameObject* buildFighterLook(Scene& scene, GameObject* root, const char* name, const FighterLook& look,
                             const std::map<std::string, GameObject*>& bones);

}  // namespace vk
