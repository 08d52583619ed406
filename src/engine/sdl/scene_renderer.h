#pragma once
// The 3D half of the front end: lit shapes at their objects' world
// placement, planar shadows, glowing emissive shapes, beams (volumetric
// lines) and effects, seen through the main camera.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/sdl/gl_util.h"
#include "platform/math.h"

namespace vk {
class Engine;
class Camera;
}

namespace vk::sdl {

// What a quality level (0 to 5) changes.
struct QualitySettings {
    float resolutionScale = 1.f;
    int msaaSamples = 0;
    int particles = 16;        // sprites per burst
    bool shadowAlongLight = true;  // false: straight down, a contact shadow
};
QualitySettings qualitySettings(int level);

class SceneRenderer {
public:
    bool init(std::string& why);
    void release();
    // Draws the scene into the current framebuffer (size in pixels).
    void draw(Engine& engine, int width, int height, const QualitySettings& q);

    // Figures of the last frame, for the benchmark and tests.
    int lastShapes() const { return lastShapes_; }
    int lastSprites() const { return lastSprites_; }

private:
    struct SpriteVertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
        float kind;
    };
    void quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Color& col, float alpha, float kind,
              std::vector<SpriteVertex>& out);
    void flushSprites(std::vector<SpriteVertex>& sprites, bool additive);

    GLuint spriteProgram_ = 0;
    Mesh sphere_, capsule_, box_, plane_;
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    Mat4 viewProj_{1.f};
    struct LitUniforms {
        GLint model, viewProj, normalMat, shape, scale, offset, color, emissive, lightDir, lightCol, lightCount, camPos,
            sky, ground, flatten;
    };
    // Lit per pixel (round shapes), per vertex (flat ones), and the shadow pass.
    struct LitProgram {
        GLuint program = 0;
        LitUniforms u{};
    } lit_[3];
    GLint spriteViewProj_ = -1, spriteCover_ = -1;
    int lastShapes_ = 0;
    int lastSprites_ = 0;
};

}  // namespace vk::sdl
