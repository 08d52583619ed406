#pragma once
// The front end's last pass over the 3D picture: the engine's debug shapes
// (Rendering::gatherDebugDraw), drawn on top of everything, depth ignored,
// in screen-space lines of a fixed pixel width so they read the same at any
// resolution. A wire sphere is its outline as the camera sees it (a full
// colour ring), two thinner rings around it (its equator and a meridian,
// for depth) and a faint fill.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "platform/math.h"

namespace vk {
class Engine;
}

namespace vk::sdl {

class DebugDrawRenderer {
public:
    bool init(std::string& why);
    void release();
    // Over the current framebuffer (size in pixels), through `viewProj`:
    // the 3D pass's own view of this frame (SceneRenderer::lastViewProj),
    // which the hit shake and the round-intro sweep have moved, so that the
    // shapes stay on what they outline.
    void draw(Engine& engine, const Mat4& viewProj, int width, int height);

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    std::vector<float> fills_, rings_, outlines_;  // x, y (clip space), r, g, b, a per vertex
    std::vector<float> all_;
    std::vector<Vec2> pts_;
};

}  // namespace vk::sdl
