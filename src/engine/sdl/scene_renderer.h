#pragma once
// The 3D half of the front end: the sky and skyline of the stage, lit shapes
// and skinned meshes at their objects' world placement, shadows (planar, or
// a shadow map at the higher levels), glowing emissive shapes, beams and
// effects, with bloom, seen through the main camera moved by the
// presentation (hit shakes, the round-intro sweep).
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/sdl/gl_util.h"
#include "platform/math.h"
#include "platform/rendering.h"

namespace vk {
class Engine;
class Camera;
class Effect;
struct PresentationState;
}

namespace vk::sdl {

// What a quality level (0 to 5) changes.
struct QualitySettings {
    float resolutionScale = 1.f;
    int msaaSamples = 0;
    int particles = 16;            // sprites per burst
    bool shadowAlongLight = true;  // planar shadows: false casts them straight down
    int shadowMap = 0;             // size of the shadow map; 0 keeps the planar shadows
    bool bloom = false;            // glow around beams, balls, auras (at a quarter of the size)
    bool outline = false;          // ink lines round the fighters
    bool coarseFighters = false;   // the fighters' coarse mesh (the one shadows use)
};
QualitySettings qualitySettings(int level);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    bool init(std::string& why);
    void release();
    // Draws the scene into the current framebuffer (size in pixels).
    void draw(Engine& engine, int width, int height, const QualitySettings& q);

    // The view of the last frame (after shake and sweep): tests project
    // world points with it.
    const Mat4& lastViewProj() const { return viewProj_; }

private:
    struct SpriteVertex {
        float x, y, z;
        float u, v;
        float r, g, b, a;
        float kind;
    };
    struct SkinGpu {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        std::weak_ptr<const SkinMeshData> source;
        uint64_t lastUsed = 0;
    };
    struct Program {
        GLuint program = 0;
        GLint model = -1, viewProj = -1, normalMat = -1, shape = -1, scale = -1, offset = -1, color = -1,
              emissive = -1, lightDir = -1, lightCol = -1, lightCount = -1, camPos = -1, sky = -1, ground = -1,
              flatten = -1, bones = -1, tex = -1, texScale = -1, fog = -1, fogColor = -1, lightVp = -1,
              shadowTex = -1, outline = -1;
    };
    enum Pass {
        Pixel, Vertex, Planar, Pattern, Depth, SkinPixel, SkinPlanar, SkinDepth, SkinOutline, Receiver, SoftReceiver, kPasses
    };

    void quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Color& col, float alpha, float kind,
              std::vector<SpriteVertex>& out);
    void flushSprites(std::vector<SpriteVertex>& sprites, bool additive);
    SkinGpu* skinGpu(const std::shared_ptr<const SkinMeshData>& d);
    GLuint patternTexture(const Shape& s);
    void drawSkyBands(const Sky& sky, const Vec3& fwd, const Vec3& up, float fovY);
    void skyLights(const Sky& sky, const Vec3& camPos, const Vec3& fwd, const Vec3& up,
                   std::vector<SpriteVertex>& skySprites);
    void drawSkyline(const Sky& sky);
    void ensureShadowMap(int size);
    void ensureBloom(int w, int h);
    void bloomPass(const std::vector<SpriteVertex>& glow, int width, int height, GLint targetFbo);
    void bloomComposite();
    void effectSprites(Effect& e, const Vec3& right, const Vec3& up, float ground, const QualitySettings& q,
                       std::vector<SpriteVertex>& add, std::vector<SpriteVertex>& blend);

    Program prog_[kPasses];
    static constexpr int kSpriteKinds = 6;
    GLuint spritePrograms_[kSpriteKinds] = {};
    GLint spriteViewProjs_[kSpriteKinds] = {}, spriteCovers_[kSpriteKinds] = {};
    GLuint spriteProgram_ = 0, flatProgram_ = 0, blurProgram_ = 0, copyProgram_ = 0;
    GLint spriteViewProj_ = -1, spriteCover_ = -1, flatViewProj_ = -1, blurDir_ = -1, copyScale_ = -1;
    Mesh sphere_, capsule_, box_, plane_, grid_;
    GLuint spriteVao_ = 0, spriteVbo_ = 0, flatVao_ = 0, flatVbo_ = 0, emptyVao_ = 0;
    Mat4 viewProj_{1.f};
    std::map<const SkinMeshData*, SkinGpu> skins_;
    std::map<std::tuple<int, uint32_t, uint32_t>, GLuint> patterns_;
    // The skyline of the stage now shown, made once per sky (by its content).
    uint64_t skylineKey_ = 0;
    GLsizei skylineCount_ = 0;
    GLuint skylineVao_ = 0, skylineVbo_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 0;
    GLuint bloomFbo_[2] = {0, 0}, bloomTex_[2] = {0, 0};
    int bloomW_ = 0, bloomH_ = 0;
    int bloomRect_[4] = {0, 0, 0, 0};
    bool bloomReady_ = false;
    // Per effect: the strength of the hit that last started it.
    std::map<const Effect*, std::pair<int, float>> effectStrength_;
    // What a frame gathers (objects, placements, sprites), kept from frame
    // to frame so that drawing one allocates nothing once warm.
    struct FrameScratch;
    std::unique_ptr<FrameScratch> scratch_;
    // What a frame works out before it draws, in this order (each into the scratch).
    void frameView(FrameScratch& f, Engine& engine, const Camera& camera, int width, int height);
    void frameLights(FrameScratch& f);
    void frameSkins(FrameScratch& f, const QualitySettings& q);
    void frameShapes(FrameScratch& f);
    void frameSprites(FrameScratch& f, const PresentationState& pres, const QualitySettings& q);
    uint64_t frame_ = 0;
};

}  // namespace vk::sdl
