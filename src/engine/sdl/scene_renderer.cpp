/*
 * Draws one frame of the 3D scene with OpenGL. draw() walks the active objects into FrameScratch,
 * the frame helpers turn them into a view, lights, bone matrices, floor heights and sprite quads,
 * and then the GL passes run in a fixed order: shadow map, bloom, sky bands, opaque, skyline,
 * shadows, transparent shapes, sprites, bloom composite. frameView() sets viewProj_, which the
 * later steps share. init() has to succeed before draw(), and release() frees the GL objects. Some
 * helpers bind programs of their own, so draw() resets its record of the current program after
 * them.
 */
#include "engine/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/sdl/procedural.h"
#include "engine/sdl/ui_renderer.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/hash.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace vk::sdl {

namespace {

// Must equal the size of u_bones in kLitVs, where the 16 is written out by hand. skinGpu() clamps
// bone indices to it and frameSkins() makes each matrix list exactly this long.
constexpr int kMaxBones = 16;

// One source, one program per pass: a software rasteriser runs both sides
// of a branch, so each pass gets its own straight-line shader.
const char* kLighting = R"(
uniform vec4 u_color;
uniform float u_emissive;
uniform vec3 u_lightDir[4];
uniform vec3 u_lightCol[4];
uniform int u_lightCount;
uniform vec3 u_camPos;
uniform vec3 u_sky;
uniform vec3 u_ground;
vec3 shade(vec3 n, vec3 world, vec3 albedo) {
    vec3 v = normalize(u_camPos - world);
    // Hemisphere ambient keeps the unlit side readable.
    vec3 c = mix(u_ground, u_sky, n.y * 0.5 + 0.5) * albedo;
    for (int i = 0; i < u_lightCount; ++i) {
        vec3 l = -u_lightDir[i];
        float d = dot(n, l);
#ifdef SKIN
        // Fighters are painted in two soft bands (lit and shade): a drawn
        // look rather than a photographed one.
        d = clamp(d * 4.0 + 0.3, 0.0, 1.0) * 0.62 + max(d, 0.0) * 0.2;
#else
        d = max(d, 0.0);
#endif
        vec3 h = normalize(l + v);
        // Specular power 32 by squaring: far cheaper than pow() in software.
        float s = max(dot(n, h), 0.0);
        s *= s; s *= s; s *= s; s *= s; s *= s;
        s *= 0.22;
        c += u_lightCol[i] * (albedo * d + vec3(s));
    }
    // Rim light separates the fighters from the stage.
    float rim = 1.0 - max(dot(n, v), 0.0);
    rim = rim * rim * rim;
#ifdef SKIN
    c += rim * 0.3 * (u_lightCol[0] * 0.5 + albedo * 0.5);
#else
    c += rim * 0.25 * (albedo + vec3(0.2));
#endif
    // Emissive shapes shine in their own colour whatever the light.
    return mix(c, albedo * 1.2 + vec3(0.15), u_emissive);
}
)";

const char* kLitVs = R"(
#ifdef SKIN
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in vec4 a_col;
layout(location = 3) in vec2 a_bone;
layout(location = 4) in float a_w;
uniform mat4 u_bones[16];
uniform float u_outline;
#else
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in float a_cap;
uniform mat4 u_model;
uniform mat3 u_normalMat;
uniform vec4 u_shape;   // x radius, y half cylinder, z 1 for round shapes
uniform vec3 u_scale;
uniform vec3 u_offset;
#endif
uniform mat4 u_viewProj;
uniform vec4 u_flatten; // xyz direction the shadow is cast along, w ground height
uniform vec2 u_texScale;
uniform vec2 u_fog;     // start, 1 / (end - start)
uniform mat4 u_lightVp;
out vec3 v_nrm;
out vec3 v_world;
out vec3 v_lit;
out vec4 v_col;
out vec2 v_uv;
out float v_fog;
out vec4 v_light;
out vec4 v_terms;
out float v_spec;
void main() {
#ifdef SKIN
    mat4 m = u_bones[int(a_bone.x + 0.5)] * a_w + u_bones[int(a_bone.y + 0.5)] * (1.0 - a_w);
    vec4 w = m * vec4(a_pos, 1.0);
    vec3 n = mat3(m) * a_nrm;
    v_col = a_col;
#ifdef PASS_OUTLINE
    // Alpha is the ink weight: face details have none.
    w.xyz += normalize(n) * u_outline * a_col.a;
#endif
#else
    vec3 p = u_shape.z > 0.5 ? a_pos * u_shape.x + vec3(0.0, a_cap * u_shape.y, 0.0) : a_pos * u_scale;
    vec4 w = u_model * vec4(p + u_offset, 1.0);
    vec3 n = u_normalMat * a_nrm;
    v_col = u_color;
#endif
#ifdef PASS_PLANAR
    float h = max(w.y - u_flatten.w, 0.0);
    w.xyz += u_flatten.xyz * (h / -u_flatten.y);
    w.y = u_flatten.w + 0.01;
#endif
    v_world = w.xyz;
    v_nrm = n;
#if defined(PASS_VERTEX) || defined(PASS_PATTERN)
    // Flat faces (boxes, floors) cover most of the screen: lit per vertex
    // they look the same at a fraction of the cost.
    v_lit = shade(normalize(n), w.xyz, u_color.rgb);
#else
    v_lit = vec3(0.0);
#endif
#ifdef PASS_PATTERN
    v_uv = w.xz * u_texScale;
    v_fog = clamp((length(w.xyz - u_camPos) - u_fog.x) * u_fog.y, 0.0, 1.0);
#else
    v_uv = vec2(0.0);
    v_fog = 0.0;
#endif
    v_light = u_lightVp * w;
#if defined(SKIN) && defined(PASS_PIXEL)
    // The fighters' light is worked out per vertex (their meshes are dense)
    // and only banded per pixel: they cover much of the picture, and a
    // software rasteriser pays for every instruction of every pixel.
    vec3 nn = normalize(n);
    vec3 vv = normalize(u_camPos - w.xyz);
    vec3 h = normalize(vv - u_lightDir[0]);
    float sp = max(dot(nn, h), 0.0);
    sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp;
    v_terms = vec4(dot(nn, -u_lightDir[0]), max(dot(nn, -u_lightDir[1]), 0.0), 1.0 - max(dot(nn, vv), 0.0),
                   nn.y * 0.5 + 0.5);
    v_spec = sp * 0.22;
#else
    v_terms = vec4(0.0);
    v_spec = 0.0;
#endif
#ifdef PASS_DEPTH
    gl_Position = v_light;
#else
    gl_Position = u_viewProj * w;
#endif
}
)";

// The chain tests the pass before SKIN, so skinned planar, depth and outline draws share the
// branches of the shapes. The fighters' key light is 0.3 * 0.62 = 0.186 where the surface is
// edge-on to the light, and its band is full from a dot product of 0.175 up. The receiver moves
// light space from -1..1 to 0..1 to look up the map and writes the shadow as alpha, at most 0.55.
// The soft tap offset of 1 / 2048 fits the map size SoftReceiver is used with.
const char* kLitFs = R"(
in vec3 v_nrm;
in vec3 v_world;
in vec3 v_lit;
in vec4 v_col;
in vec2 v_uv;
in float v_fog;
in vec4 v_light;
in vec4 v_terms;
in float v_spec;
uniform sampler2D u_tex;
uniform vec3 u_fogColor;
uniform sampler2DShadow u_shadowTex;
out vec4 o_color;
void main() {
#if defined(PASS_PLANAR)
    o_color = vec4(0.0, 0.0, 0.02, 0.5);
#elif defined(PASS_DEPTH)
    o_color = vec4(1.0);
#elif defined(PASS_OUTLINE)
    o_color = vec4(v_col.rgb * 0.12 + vec3(0.02, 0.015, 0.03), 1.0);
#elif defined(PASS_PATTERN)
    vec3 t = texture(u_tex, v_uv).rgb;
    o_color = vec4(mix(v_lit * t, u_fogColor, v_fog), 1.0);
#elif defined(PASS_VERTEX)
    o_color = vec4(v_lit, u_color.a);
#elif defined(PASS_RECEIVER)
    // Four compared taps (each filtered two by two by the sampler).
    vec3 lc = v_light.xyz / v_light.w * 0.5 + 0.5;
#ifdef SOFT
    float k = 1.0 / 2048.0;
    float lit = (texture(u_shadowTex, lc + vec3(-k, -k, 0.0)) + texture(u_shadowTex, lc + vec3(k, -k, 0.0)) +
                 texture(u_shadowTex, lc + vec3(-k, k, 0.0)) + texture(u_shadowTex, lc + vec3(k, k, 0.0))) * 0.25;
#else
    float lit = texture(u_shadowTex, lc);
#endif
    o_color = vec4(0.0, 0.0, 0.02, (1.0 - lit) * 0.55);
#elif defined(SKIN)
    // Two soft bands of the key light (lit and shade), the fill, a rim.
    vec3 a = v_col.rgb;
    float d = clamp(v_terms.x * 4.0 + 0.3, 0.0, 1.0) * 0.62 + max(v_terms.x, 0.0) * 0.2;
    float rim = v_terms.z * v_terms.z * v_terms.z;
    vec3 c = mix(u_ground, u_sky, v_terms.w) * a + u_lightCol[0] * (a * d + vec3(v_spec)) + u_lightCol[1] * (a * v_terms.y);
    c += rim * 0.3 * (u_lightCol[0] * 0.5 + a * 0.5);
    o_color = vec4(c, 1.0);
#else
    o_color = vec4(shade(normalize(v_nrm), v_world, v_col.rgb), v_col.a);
#endif
}
)";

// The four inputs follow the order of SpriteVertex as init() describes it: 3, 2, 4 and 1 floats.
// Positions are already in world space, since quad() builds the corners on the CPU.
const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
layout(location = 3) in float a_kind;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_col;
flat out int v_kind;
void main() {
    v_uv = a_uv;
    v_col = a_col;
    v_kind = int(a_kind + 0.5);
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";

// Sprite kinds: 0 soft disc, 1 ring, 2 beam (glow across v), 3 banner band,
// 4 shadow blob, 5 puff (dust: soft, no white core). Polynomials only:
// glows cover much of the screen, and a software rasteriser evaluates every
// branch for every pixel.
const char* kSpriteFs = R"(
in vec2 v_uv;
in vec4 v_col;
flat in int v_kind;
uniform float u_cover;
out vec4 o_color;
void main() {
    // One program per kind: a software rasteriser runs every line of a
    // shader for every pixel, so each kind computes only its own shape.
    vec2 p = v_uv * 2.0 - 1.0;
    float r2 = dot(p, p);
    vec3 c = v_col.rgb;
#if KIND == 0 || KIND == 5
    float a = max(1.0 - r2, 0.0);
    a *= a;
#if KIND == 0
    c = mix(c, vec3(1.0), a * a * 0.35);
#endif
#elif KIND == 1
    float t = (sqrt(r2) - 0.82) * 11.0;
    float a = max(1.0 - t * t, 0.0);
    a *= a;
#elif KIND == 2
    float across = p.y * p.y;
    float a = max(1.0 - across, 0.0);
    a *= a;
    c = mix(c, vec3(1.0), max(1.0 - across * 12.0, 0.0));
#elif KIND == 3
    vec2 edge = clamp((vec2(1.0) - abs(p)) * vec2(5.0, 2.5), 0.0, 1.0);
    float a = edge.x * edge.y;
    c = mix(c, vec3(1.0), max(1.0 - p.y * p.y * 16.0, 0.0) * 0.5);
#else
    float a = max(1.0 - sqrt(r2), 0.0);
    c = vec3(0.0);
#endif
    // Premultiplied: glows add their light but also cover part of what is
    // behind (u_cover), so they keep their colour over a bright sky.
    float k = a * v_col.a;
    o_color = vec4(c * k, k * u_cover);
}
)";

// Flat colours: the sky band (given in clip space) and the skyline.
const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
uniform mat4 u_viewProj;
out vec4 v_col;
void main() {
    v_col = a_col;
    gl_Position = u_viewProj * vec4(a_pos, 1.0);
}
)";
const char* kFlatFs = R"(#version 330 core
in vec4 v_col;
out vec4 o_color;
void main() { o_color = v_col; }
)";

// Over the full-screen triangle: the bloom's blur (u_dir set) and its
// composite.
const char* kBlurFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform vec2 u_dir;
out vec4 o_color;
void main() {
    // Five taps in three fetches (the linear filter blends the pairs).
    vec4 c = texture(u_tex, v_uv) * 0.294;
    c += (texture(u_tex, v_uv + u_dir * 1.333) + texture(u_tex, v_uv - u_dir * 1.333)) * 0.353;
    o_color = c;
}
)";
// Drawn by bloomComposite() with one-plus-one blending, so the texture's colour times u_scale is
// added to what is there and black areas change nothing.
const char* kCopyFs = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform float u_scale;
out vec4 o_color;
void main() { o_color = vec4(texture(u_tex, v_uv).rgb * u_scale, 1.0); }
)";

// A deterministic spread for particle directions: same effect, same pattern.
float hash01(uint32_t x) {
    // Mixes the bits so that neighbouring inputs give unrelated results. Zero stays zero through
    // each step, so hash01(0) is 0.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Uses the low 24 bits, which a float holds exactly; both 0 and 1 can come out.
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

// Takes the length of the matrix's x axis as the scale of the whole object, so an object stretched
// only along y or z still counts by its x.
float worldScale(const Mat4& m) { return glm::length(Vec3(m[0])); }

// Red goes in the lowest byte, which on a little-endian machine is the r, g, b, a byte order that
// skinGpu() tells GL to read. Channels are clamped and rounded: 0.5 becomes 128. patternTexture()
// also uses the result as a key.
uint32_t packColor(const Color& c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

// Seven packed floats; the attribute offsets for the flat and skyline arrays in init() count on
// this order.
struct FlatVertex {
    float x, y, z;
    float r, g, b, a;
};

// The result is opaque whatever alpha the inputs have. t is not clamped here, so callers keep it
// within 0 to 1.
Color lerpC(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f};
}

// Everything drawn, gathered in one walk of the active hierarchy.
struct Gathered {
    std::vector<Shape*> shapes;
    std::vector<SkinnedMesh*> skins;
    std::vector<Light*> lights;
    std::vector<Effect*> effects;
    std::vector<VolumetricLine*> lines;
    Sky* sky = nullptr;
    // Empties the lists but keeps their memory, so a steady scene stops allocating after the first
    // frames. The pointers are borrowed from the scene and hold for the frame being drawn.
    void clear() {
        shapes.clear(), skins.clear(), lights.clear(), effects.clear(), lines.clear();
        sky = nullptr;
    }
    void walk(GameObject* o) {
        // An inactive object hides its whole subtree, because the walk does not go on to its
        // children.
        if (!o->activeInHierarchy()) return;
        for (const auto& c : o->components()) {
            Component* p = c.get();
            // The tests form one chain, so a component lands in at most one list. The order of the
            // walk matters later: the first light found becomes the key light and the first sky is
            // the one drawn.
            if (auto* s = dynamic_cast<Shape*>(p)) {
                if (s->visible) shapes.push_back(s);
            } else if (auto* m = dynamic_cast<SkinnedMesh*>(p)) {
                skins.push_back(m);
            } else if (auto* l = dynamic_cast<Light*>(p)) {
                lights.push_back(l);
            } else if (auto* e = dynamic_cast<Effect*>(p)) {
                effects.push_back(e);
            } else if (auto* v = dynamic_cast<VolumetricLine*>(p)) {
                lines.push_back(v);
            } else if (auto* k = dynamic_cast<Sky*>(p)) {
                if (!sky) sky = k;
            }
        }
        for (GameObject* ch : o->children()) walk(ch);
    }
};

// A skinned mesh about to be drawn: its GPU copies and bone matrices.
struct SkinDraw {
    // The vertex arrays belong to the skins_ cache and are not freed here. The coarse pair is used
    // for shadows, and the main pair equals it when coarseFighters is set.
    SkinnedMesh* mesh = nullptr;
    GLuint vao = 0, coarseVao = 0;
    GLsizei count = 0, coarseCount = 0;
    std::vector<Mat4> bones;
};

}  // namespace

// Kept from frame to frame for the capacity of its vectors. The frame helpers fill it in the order
// draw() calls them, and later ones read what earlier ones wrote: frameSprites() needs the camera
// axes, the stage root, the shape matrices and the ground.
struct SceneRenderer::FrameScratch {
    Gathered g;
    std::vector<Light*> lights;
    std::vector<SkinDraw> skins;  // the first `skinCount` are this frame's
    // Counts the valid entries instead of shrinking the vector, so the bone lists of unused
    // entries keep their memory.
    size_t skinCount = 0;
    std::vector<Mat4> models;
    std::vector<char> floors;
    std::vector<SpriteVertex> sprites, banners, skySprites, glow;

    // This frame's view: the camera's place and axes as the presentation moves them.
    Vec3 camPos{0.f}, fwd{0.f, 0.f, 1.f}, camUp{0.f, 1.f, 0.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f};
    // In degrees, as clamped by frameView().
    float fovY = 60.f;
    // Its lights (at most four, the key light first) and ambient colours.
    float dirs[12] = {}, cols[12] = {};
    int lightCount = 0;
    Color ambSky, ambGround;
    // Null without a sky.
    GameObject* stageRoot = nullptr;  // the root of the stage's sky, whose lights and lamps are the stage's
    // The highest floor under the fighters, where shadows land.
    float ground = 0.f;
    bool haveGround = false;
};

// Constructor and destructor stand in this file because the unique_ptr needs the full FrameScratch
// type. The GL objects are freed by release(), not by the destructor, so call that while the
// context is still current.
SceneRenderer::SceneRenderer() : scratch_(std::make_unique<FrameScratch>()) {}
SceneRenderer::~SceneRenderer() = default;

QualitySettings qualitySettings(int level) {
    // scale, msaa, particles, planar along the light, shadow map, bloom, outline, coarse fighters
    static const QualitySettings table[6] = {
        {0.5f, 0, 6, false, 0, false, false, true},     {0.75f, 0, 10, true, 0, false, false, false},
        {1.f, 0, 14, true, 0, true, false, false},      {1.f, 0, 20, true, 1024, true, false, false},
        {1.f, 2, 24, true, 2048, true, true, false},    {1.f, 4, 32, true, 2048, true, true, false},
    };
    // A level outside the table takes the nearest row: -1 reads row 0 and 9 reads row 5. Rows with
    // no shadow map make draw() squash the fighters onto the ground instead, 1024 selects the
    // Receiver program and 2048 the SoftReceiver.
    return table[std::clamp(level, 0, 5)];
}

bool SceneRenderer::init(std::string& why) {
    // The order has to match the pass names that draw() uses to index prog_: Pixel, Vertex,
    // Planar, Pattern, Depth, the four skinned passes, then Receiver and SoftReceiver. A new pass
    // needs its entry at the same place in both.
    const char* passes[kPasses] = {"#define PASS_PIXEL\n",
                                   "#define PASS_VERTEX\n",
                                   "#define PASS_PLANAR\n",
                                   "#define PASS_PATTERN\n",
                                   "#define PASS_DEPTH\n",
                                   "#define SKIN\n#define PASS_PIXEL\n",
                                   "#define SKIN\n#define PASS_PLANAR\n",
                                   "#define SKIN\n#define PASS_DEPTH\n",
                                   "#define SKIN\n#define PASS_OUTLINE\n",
                                   "#define PASS_RECEIVER\n",
                                   "#define PASS_RECEIVER\n#define SOFT\n"};
    for (int k = 0; k < kPasses; ++k) {
        // GLSL wants #version on the first line, so the pass defines follow it. The lighting code
        // goes into both stages because some passes shade per vertex and others per pixel.
        std::string head = std::string("#version 330 core\n") + passes[k] + kLighting;
        std::string vs = head + kLitVs, fs = head + kLitFs;
        Program& p = prog_[k];
        p.program = buildProgram(vs.c_str(), fs.c_str(), why);
        // On failure the programs built so far stay in their members, where release() finds them.
        if (!p.program) return false;
        GLuint pr = p.program;
        auto u = [&](const char* n) { return glGetUniformLocation(pr, n); };
        // A uniform that a pass does not use gets location -1. GL ignores writes to that location,
        // so draw() can set the same uniforms for different passes without asking which ones
        // exist.
        p.model = u("u_model"), p.viewProj = u("u_viewProj"), p.normalMat = u("u_normalMat"), p.shape = u("u_shape");
        p.scale = u("u_scale"), p.offset = u("u_offset"), p.color = u("u_color"), p.emissive = u("u_emissive");
        p.lightDir = u("u_lightDir"), p.lightCol = u("u_lightCol"), p.lightCount = u("u_lightCount");
        p.camPos = u("u_camPos"), p.sky = u("u_sky"), p.ground = u("u_ground"), p.flatten = u("u_flatten");
        p.bones = u("u_bones"), p.tex = u("u_tex"), p.texScale = u("u_texScale"), p.fog = u("u_fog");
        p.fogColor = u("u_fogColor"), p.lightVp = u("u_lightVp"), p.shadowTex = u("u_shadowTex");
        p.outline = u("u_outline");
        glUseProgram(pr);
        // Sampler units are kept by the program, so once is enough: unit 0 for colour textures and
        // unit 1 for the shadow map. The blur and copy programs are not set, as a sampler starts
        // out on unit 0.
        if (p.tex >= 0) glUniform1i(p.tex, 0);
        if (p.shadowTex >= 0) glUniform1i(p.shadowTex, 1);
    }
    for (int k = 0; k < kSpriteKinds; ++k) {
        // Kind k is compiled into program k, so flushSprites() can use the kind stored in a quad
        // directly as the index.
        std::string fs = "#version 330 core\n#define KIND " + std::to_string(k) + "\n" + kSpriteFs;
        spritePrograms_[k] = buildProgram(kSpriteVs, fs.c_str(), why);
        if (!spritePrograms_[k]) return false;
        spriteViewProjs_[k] = glGetUniformLocation(spritePrograms_[k], "u_viewProj");
        spriteCovers_[k] = glGetUniformLocation(spritePrograms_[k], "u_cover");
    }
    // A second name for program 0, not another program; release() therefore only zeroes it.
    spriteProgram_ = spritePrograms_[0];
    flatProgram_ = buildProgram(kFlatVs, kFlatFs, why);
    blurProgram_ = buildProgram(kScreenTriangleVs, kBlurFs, why);
    copyProgram_ = buildProgram(kScreenTriangleVs, kCopyFs, why);
    if (!flatProgram_ || !blurProgram_ || !copyProgram_) return false;
    spriteViewProj_ = spriteViewProjs_[0];
    spriteCover_ = spriteCovers_[0];
    flatViewProj_ = glGetUniformLocation(flatProgram_, "u_viewProj");
    blurDir_ = glGetUniformLocation(blurProgram_, "u_dir");
    copyScale_ = glGetUniformLocation(copyProgram_, "u_scale");

    std::vector<MeshVertex> v;
    std::vector<unsigned short> idx;
    makeSphere(14, 10, false, v, idx);
    sphere_.upload(v, idx);
    // v and idx are reused for the meshes, so they are emptied in between to keep one mesh's
    // vertices out of the next.
    v.clear(), idx.clear();
    makeSphere(12, 8, true, v, idx);
    capsule_.upload(v, idx);
    v.clear(), idx.clear();
    makeBox(v, idx);
    box_.upload(v, idx);
    v.clear(), idx.clear();
    makePlane(v, idx);
    plane_.upload(v, idx);
    v.clear(), idx.clear();
    // Patterned floors are lit and fogged per vertex: a grid, so the fog
    // follows the distance.
    const int n = 24;
    // 25 x 25 = 625 vertices and 24 x 24 x 6 = 3456 indices. The vertex count must stay within the
    // range of an unsigned short if n is raised.
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            v.push_back({static_cast<float>(i) / n - 0.5f, 0.f, static_cast<float>(j) / n - 0.5f, 0, 1, 0, 0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // a and b are the cell's corners in this row and the next. Cell (0, 0) has a = 0 and b
            // = 25, giving the triangles 0, 25, 1 and 1, 25, 26.
            auto a = static_cast<unsigned short>(j * (n + 1) + i), b = static_cast<unsigned short>(a + n + 1);
            idx.insert(idx.end(), {a, b, static_cast<unsigned short>(a + 1), static_cast<unsigned short>(a + 1), b,
                                   static_cast<unsigned short>(b + 1)});
        }
    grid_.upload(v, idx);

    // Leaves the new array and buffer bound on purpose: the attribute calls that follow are
    // recorded in that array and refer to that buffer.
    auto vertexArray = [](GLuint& vao, GLuint& vbo) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
    };
    vertexArray(spriteVao_, spriteVbo_);
    // Ten floats to a vertex: position at 0, texture coordinates at 3, colour at 5 and kind at 9.
    // Changing SpriteVertex means changing these offsets and kSpriteVs with it.
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
    vertexArray(flatVao_, flatVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    // Same layout as the flat array but a buffer of its own: the sky bands are uploaded again when
    // drawn, while the skyline stays in GPU memory until its key changes.
    vertexArray(skylineVao_, skylineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FlatVertex), reinterpret_cast<void*>(3 * sizeof(float)));
    // The core profile refuses to draw without a bound vertex array, even when the shader makes
    // its vertices itself; the full-screen triangle uses this empty one.
    glGenVertexArrays(1, &emptyVao_);
    glBindVertexArray(0);
    return true;
}

// Needs the GL context to be current. Handles and sizes go back to zero and the caches are
// emptied, so a repeated call finds nothing left of them to delete.
void SceneRenderer::release() {
    for (Mesh* m : {&sphere_, &capsule_, &box_, &plane_, &grid_}) m->release();
    for (auto& [k, s] : skins_) {
        glDeleteBuffers(1, &s.vbo);
        glDeleteBuffers(1, &s.ibo);
        glDeleteVertexArrays(1, &s.vao);
    }
    skins_.clear();
    for (auto& [k, t] : patterns_) glDeleteTextures(1, &t);
    patterns_.clear();
    for (GLuint* b : {&spriteVbo_, &flatVbo_, &skylineVbo_})
        if (*b) glDeleteBuffers(1, b), *b = 0;
    for (GLuint* a : {&spriteVao_, &flatVao_, &skylineVao_, &emptyVao_})
        if (*a) glDeleteVertexArrays(1, a), *a = 0;
    for (auto& p : prog_)
        if (p.program) glDeleteProgram(p.program), p.program = 0;
    for (GLuint& p : spritePrograms_)
        if (p) glDeleteProgram(p), p = 0;
    // This was the same program as spritePrograms_[0], which the loop above has just deleted.
    spriteProgram_ = 0;
    for (GLuint* p : {&flatProgram_, &blurProgram_, &copyProgram_})
        if (*p) glDeleteProgram(*p), *p = 0;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    // Zero sizes make ensureShadowMap() and ensureBloom() build their targets anew, and the zeroed
    // key does the same for the skyline.
    shadowSize_ = 0;
    for (int i = 0; i < 2; ++i) {
        if (bloomFbo_[i]) glDeleteFramebuffers(1, &bloomFbo_[i]);
        if (bloomTex_[i]) glDeleteTextures(1, &bloomTex_[i]);
        bloomFbo_[i] = bloomTex_[i] = 0;
    }
    bloomW_ = bloomH_ = 0;
    skylineKey_ = 0;
}

void SceneRenderer::quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Color& col, float alpha, float kind,
                         std::vector<SpriteVertex>& out) {
    // A quad too faint to see is dropped before it costs a vertex. Effects rely on this for parts
    // that have faded out: their alpha reaches 0 and the call adds nothing, so callers must not
    // expect six vertices from each call.
    if (alpha <= 0.002f) return;
    // ax and ay are half the width and half the height as vectors, so a quad of radius r about c
    // passes right * r and up * r. Corners run round the quad, and the index order splits it along
    // the diagonal from corner 0 to corner 2.
    Vec3 p[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        out.push_back({p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a * alpha, kind});
}

void SceneRenderer::flushSprites(std::vector<SpriteVertex>& sprites, bool additive) {
    if (sprites.empty()) return;
    // Grouped by kind (quads stay whole: six vertices each), one draw per kind.
    const size_t quads = sprites.size() / 6;
    // One scan over the quads for each kind keeps the original order within a kind. Quads of
    // different kinds change places, which is why the draw order inside one list is by kind first.
    std::vector<SpriteVertex> sorted;
    sorted.reserve(sprites.size());
    // first[k] is where kind k begins and first[k + 1] where it ends, so the extra last entry
    // closes the final kind. With two quads of kind 0 and one of kind 2, the entries start 0, 12,
    // 12, 18.
    int first[kSpriteKinds + 1] = {};
    for (int k = 0; k < kSpriteKinds; ++k) {
        first[k] = static_cast<int>(sorted.size());
        for (size_t q = 0; q < quads; ++q)
            if (std::clamp(static_cast<int>(sprites[q * 6].kind + 0.5f), 0, kSpriteKinds - 1) == k)
                sorted.insert(sorted.end(), sprites.begin() + static_cast<long>(q * 6),
                              sprites.begin() + static_cast<long>(q * 6 + 6));
    }
    first[kSpriteKinds] = static_cast<int>(sorted.size());
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sorted.size() * sizeof(SpriteVertex)), sorted.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    // The shader output is already multiplied by its alpha, hence ONE for the source. What u_cover
    // leaves in the alpha decides how much of the background is hidden.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Sprites are tested against the scene's depth but do not write it, so one glow does not cut a
    // hole in another.
    glDepthMask(GL_FALSE);
    for (int k = 0; k < kSpriteKinds; ++k) {
        if (first[k + 1] == first[k]) continue;
        glUseProgram(spritePrograms_[k]);
        glUniformMatrix4fv(spriteViewProjs_[k], 1, GL_FALSE, glm::value_ptr(viewProj_));
        // At 0.45 a glow hides under half of what a blended sprite of the same strength would, so
        // its light mostly adds up.
        glUniform1f(spriteCovers_[k], additive ? 0.45f : 1.f);
        glDrawArrays(GL_TRIANGLES, first[k], first[k + 1] - first[k]);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The list is used up. A caller that needs the vertices again has to copy them first, as
    // frameSprites() does for the bloom.
    sprites.clear();
}

// Returns the GPU copy of a mesh, building it on first use, or null when there is nothing to draw.
// Entries are found by address, but an address can be reused after a mesh dies, so the weak
// reference has to lead back to the very same object before an entry counts as a hit.
SceneRenderer::SkinGpu* SceneRenderer::skinGpu(const std::shared_ptr<const SkinMeshData>& d) {
    if (!d || d->vertices.empty() || d->indices.empty()) return nullptr;
    auto it = skins_.find(d.get());
    if (it != skins_.end() && it->second.source.lock() == d) {
        // Marks the entry as in use; draw() throws out copies that have gone more than 600 frames
        // without this.
        it->second.lastUsed = frame_;
        return &it->second;
    }
    if (it != skins_.end()) {  // an old mesh at a reused address
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        glDeleteVertexArrays(1, &it->second.vao);
        skins_.erase(it);
    }
    // 36 bytes a vertex instead of full floats for colour and bones. The two spare bone bytes keep
    // the weight on a four-byte boundary.
    struct Packed {
        float p[3], n[3];
        uint32_t col;
        uint8_t bone[4];
        float w;
    };
    std::vector<Packed> pk;
    pk.reserve(d->vertices.size());
    // Bone indices are clamped to 15 so the shader cannot read past u_bones. The weight belongs to
    // the first bone; the shader gives the second one minus it.
    for (const SkinVertex& v : d->vertices)
        pk.push_back({{v.position.x, v.position.y, v.position.z},
                      {v.normal.x, v.normal.y, v.normal.z},
                      packColor(v.color),
                      {static_cast<uint8_t>(std::min<int>(v.bone[0], kMaxBones - 1)),
                       static_cast<uint8_t>(std::min<int>(v.bone[1], kMaxBones - 1)), 0, 0},
                      v.weight});
    SkinGpu g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pk.size() * sizeof(Packed)), pk.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // Bound while the vertex array is, so the array remembers it and drawing needs only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d->indices.size() * sizeof(uint32_t)),
                 d->indices.data(), GL_STATIC_DRAW);
    const GLsizei st = sizeof(Packed);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(offsetof(Packed, p)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(offsetof(Packed, n)));
    glEnableVertexAttribArray(2);
    // Normalised, so bytes 0 to 255 arrive as 0 to 1. The bone indices below are not: index 3
    // arrives as 3.0, and the shader rounds it back to an int.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, st, reinterpret_cast<void*>(offsetof(Packed, col)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_FALSE, st, reinterpret_cast<void*>(offsetof(Packed, bone)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, st, reinterpret_cast<void*>(offsetof(Packed, w)));
    glBindVertexArray(0);
    g.count = static_cast<GLsizei>(d->indices.size());
    g.source = d;
    g.lastUsed = frame_;
    // The pointer leads into skins_. frameSkins() holds one such pointer while it asks for a
    // second mesh, so the container must be one whose elements stay put when another is inserted.
    return &(skins_[d.get()] = g);
}

// Textures are shared by shapes with the same pattern and the same two colours after rounding to
// bytes. They stay until release(). The colours are baked into the pixels, which is why draw()
// passes white for patterned shapes.
GLuint SceneRenderer::patternTexture(const Shape& s) {
    auto key = std::make_tuple(static_cast<int>(s.pattern), packColor(s.color), packColor(s.patternColor));
    auto it = patterns_.find(key);
    if (it != patterns_.end()) return it->second;
    const int size = 256;
    std::vector<uint8_t> px = makePatternPixels(s.pattern, s.color, s.patternColor, size);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Binds to whichever texture unit is active, so draw() selects unit 0 before it calls this.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    // Nearest mip level, linear within it: the floor recedes a long way and
    // full trilinear filtering costs a software rasteriser twice the fetches.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Floors use world coordinates as texture coordinates, far beyond 0 to 1, so the texture has
    // to repeat.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    patterns_[key] = t;
    return t;
}

void SceneRenderer::drawSkyBands(const Sky& sky, const Vec3& fwd, const Vec3& up, float fovY) {
    // The camera never rolls, so the sky is a stack of horizontal bands in
    // screen space, each coloured for the height its middle looks at. Below
    // a little under the horizon the colour is the plain ground colour the
    // picture was cleared to, so the bands stop there: drawn first, with no
    // depth to read, they cost only the pixels above it.
    const int rows = 28;
    const float th = std::tan(glm::radians(fovY) * 0.5f);
    // The angle in radians, about 6 degrees below the horizon, at which colourAt() reaches the
    // full ground colour: -elev * 9 is 1 there. The two nines belong together.
    const float plainGround = -1.f / 9.f;
    auto colourAt = [&](float elev) {
        if (elev < 0.f) return lerpC(sky.horizon, sky.ground, std::min(1.f, -elev * 9.f));
        // The zenith colour is reached at 1 / 2.2 = 0.45 radians, about 26 degrees up. The power
        // of 0.7 makes the change quicker near the horizon.
        float t = std::pow(std::min(1.f, elev * 2.2f), 0.7f);
        return lerpC(sky.horizon, sky.zenith, t);
    };
    FlatVertex v[(rows + 1) * 2];
    int first = 0;
    // There are 29 edges for 28 bands. y is the edge's height on screen from -1 to 1, and y * th
    // tilts the view direction to match it.
    for (int r = 0; r <= rows; ++r) {
        float y = -1.f + 2.f * r / rows;
        Vec3 d = glm::normalize(fwd + up * (y * th));
        float elev = std::asin(std::clamp(d.y, -1.f, 1.f));
        // Remembers the last edge still in plain ground colour. For a level camera with a 60
        // degree view that is edge 11, so 17 of the 28 bands are drawn.
        if (elev <= plainGround) first = r;
        Color c = colourAt(elev);
        v[r * 2] = {-1.f, y, 0.9999f, c.r, c.g, c.b, 1.f};
        v[r * 2 + 1] = {1.f, y, 0.9999f, c.r, c.g, c.b, 1.f};
    }
    if (first >= rows) return;  // looking down at the ground only
    FlatVertex tri[rows * 6];
    int n = 0;
    for (int r = first; r < rows; ++r) {
        const FlatVertex &a = v[r * 2], &b = v[r * 2 + 1], &c = v[r * 2 + 2], &d = v[r * 2 + 3];
        // Corners a and b are the lower edge and c and d the upper one; the colours differ only
        // between edges, so GL blends them vertically.
        for (const FlatVertex* p : {&a, &b, &d, &a, &d, &c}) tri[n++] = *p;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(flatProgram_);
    // The vertices are already in clip space, so the flat program gets an identity matrix.
    const Mat4 id(1.f);
    glUniformMatrix4fv(flatViewProj_, 1, GL_FALSE, glm::value_ptr(id));
    glBindVertexArray(flatVao_);
    glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(FlatVertex)), tri, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, n);
    // Puts depth writing and testing back on. The early return above leaves the depth state as it
    // found it, so draw() enables the test again itself.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Only fills the list; draw() flushes it after the opaque scene, so the depth test hides the sun
// and stars behind the stage.
void SceneRenderer::skyLights(const Sky& sky, const Vec3& camPos, const Vec3& fwd, const Vec3& up,
                              std::vector<SpriteVertex>& skySprites) {
    // Sun (or moon) and stars: sprites far away along their directions.
    const Vec3 right = glm::normalize(glm::cross(fwd, up));
    const GameObject* o = sky.gameObject();
    // Turning the sky's object turns the sun with it. The stars below use fixed directions and do
    // not follow.
    const Quat rot = o ? o->rotation() : Quat(1.f, 0.f, 0.f, 0.f);
    const float far = 420.f;
    if (sky.sunSize > 0.f) {
        Vec3 sd = glm::normalize(rot * sky.sunDirection);
        Vec3 c = camPos + sd * far;
        // sunSize is the disc's angular radius in degrees: 2 gives a radius of about 14.7 at
        // distance 420. A wide halo, a coloured disc and a near-white core are laid over each
        // other.
        float r = far * std::tan(glm::radians(sky.sunSize));
        quad(c, right * r * 3.f, up * r * 3.f, sky.sunColor, 0.4f, 0.f, skySprites);
        quad(c, right * r * 1.6f, up * r * 1.6f, sky.sunColor, 1.f, 0.f, skySprites);
        quad(c, right * r, up * r, Color{1.f, 1.f, 0.97f, 1.f}, 1.f, 0.f, skySprites);
    }
    if (sky.stars > 0.f) {
        // At most 160 stars; a value of 0.5 gives 80. Each star takes its random numbers from its
        // own block of seven seeds, so raising the count adds stars without moving the others.
        const int n = static_cast<int>(std::clamp(sky.stars, 0.f, 1.f) * 160.f);
        for (int i = 0; i < n; ++i) {
            // Heights run from 0.04 to 0.94 radians, so the stars stay above the horizon and thin
            // out before straight up.
            float az = hash01(i * 7 + 1) * 6.2831853f, el = 0.04f + hash01(i * 7 + 2) * 0.9f;
            Vec3 d(std::cos(el) * std::cos(az), std::sin(el), std::cos(el) * std::sin(az));
            float r = far * (0.0025f + 0.004f * hash01(i * 7 + 3));
            quad(camPos + d * far, right * r, up * r, Color{0.9f, 0.92f, 1.f, 1.f}, 0.5f + 0.5f * hash01(i * 7 + 4), 0.f,
                 skySprites);
        }
    }
}

void SceneRenderer::drawSkyline(const Sky& sky) {
    if (sky.layers.empty()) return;
    // Known by what it holds, not where it lives: a new stage may take the
    // old one's place in memory.
    uint64_t key = kFnv1a64Basis;
    // Hashes the bytes of each float in turn, so the order of the values is part of the key. A
    // field of SkylineLayer that changes the outline has to be added here, or a change to it would
    // leave the old skyline on screen.
    auto mixIn = [&](float v) { key = fnv1a64(&v, sizeof v, key); };
    for (const SkylineLayer& l : sky.layers)
        for (float v : {static_cast<float>(l.kind), l.color.r, l.color.g, l.color.b, l.distance, l.height,
                        static_cast<float>(l.seed)})
            mixIn(v);
    // The horizon colour counts too, because it is mixed into the foot of each layer below.
    for (float v : {sky.horizon.r, sky.horizon.g, sky.horizon.b}) mixIn(v);
    if (skylineKey_ != key) {
        // Far layers first, so nearer silhouettes stand in front of them.
        std::vector<const SkylineLayer*> order;
        for (const SkylineLayer& l : sky.layers) order.push_back(&l);
        // Stable, so layers at the same distance keep the order the sky lists them in.
        std::stable_sort(order.begin(), order.end(),
                         [](const SkylineLayer* a, const SkylineLayer* b) { return a->distance > b->distance; });
        std::vector<FlatVertex> tri;
        for (const SkylineLayer* l : order) {
            // Wide enough for the widest view from wherever the camera roams.
            const float span = (l->distance + 40.f) * 1.1f + 60.f;
            std::vector<Vec2> pts = skylineOutline(*l, span);
            // The foot fades into the horizon haze.
            Color foot = lerpC(l->color, sky.horizon, 0.55f);
            // Each layer stands upright in the plane x = -distance. An outline point holds z in
            // its x and the height in its y, which is why the two are swapped in the vertices.
            const float x = -l->distance, bottom = -8.f;
            // One quad hangs between each pair of neighbouring points down to the bottom. The i +
            // 1 test also copes with an outline of no points or one, where size() - 1 would not.
            for (size_t i = 0; i + 1 < pts.size(); ++i) {
                FlatVertex a{x, pts[i].y, pts[i].x, l->color.r, l->color.g, l->color.b, 1.f};
                FlatVertex b{x, pts[i + 1].y, pts[i + 1].x, l->color.r, l->color.g, l->color.b, 1.f};
                FlatVertex c{x, bottom, pts[i].x, foot.r, foot.g, foot.b, 1.f};
                FlatVertex d{x, bottom, pts[i + 1].x, foot.r, foot.g, foot.b, 1.f};
                tri.insert(tri.end(), {a, b, d, a, d, c});
            }
        }
        glBindBuffer(GL_ARRAY_BUFFER, skylineVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tri.size() * sizeof(FlatVertex)), tri.data(),
                     GL_STATIC_DRAW);
        skylineCount_ = static_cast<GLsizei>(tri.size());
        // Stored after the upload, so the count, the buffer and the key agree.
        skylineKey_ = key;
    }
    // Layers are laid out in the space of the stage (the sky's parent).
    const GameObject* o = sky.gameObject();
    Mat4 model = o && o->parent() ? o->parent()->worldMatrix() : Mat4(1.f);
    Mat4 vp = viewProj_ * model;
    glUseProgram(flatProgram_);
    // This program was last used with an identity matrix for the sky bands, so the matrix is set
    // again here.
    glUniformMatrix4fv(flatViewProj_, 1, GL_FALSE, glm::value_ptr(vp));
    glBindVertexArray(skylineVao_);
    glDrawArrays(GL_TRIANGLES, 0, skylineCount_);
}

void SceneRenderer::ensureShadowMap(int size) {
    // A change of quality level changes the size; otherwise the map is kept and this costs
    // nothing.
    if (size == shadowSize_ && shadowFbo_) return;
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup returns how much of the sample is lit rather than a depth,
    // which is what sampler2DShadow expects. Together with linear filtering, four comparisons are
    // blended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    // There is no colour attachment, so GL is told not to write or read one.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    // The new framebuffer stays bound here; draw() binds the one it wants next.
    shadowSize_ = size;
}

// Two targets, because the blur cannot read the texture it is writing to. They are rebuilt when
// the quarter size of the picture changes.
void SceneRenderer::ensureBloom(int w, int h) {
    if (w == bloomW_ && h == bloomH_ && bloomFbo_[0]) return;
    for (int i = 0; i < 2; ++i) {
        if (bloomFbo_[i]) glDeleteFramebuffers(1, &bloomFbo_[i]);
        if (bloomTex_[i]) glDeleteTextures(1, &bloomTex_[i]);
        glGenTextures(1, &bloomTex_[i]);
        glBindTexture(GL_TEXTURE_2D, bloomTex_[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &bloomFbo_[i]);
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bloomTex_[i], 0);
    }
    bloomW_ = w;
    bloomH_ = h;
}

// The glow sprites drawn again at a quarter of the size, blurred, and added
// over the picture where they lie.
void SceneRenderer::bloomPass(const std::vector<SpriteVertex>& glow, int width, int height, GLint targetFbo) {
    // Cleared first, so each early return below leaves bloomComposite() with nothing to do.
    bloomReady_ = false;
    if (glow.empty()) return;
    // Where on screen the glow lies (clip-space bounds of its sprites).
    float x0 = 1.f, y0 = 1.f, x1 = -1.f, y1 = -1.f;
    for (const SpriteVertex& v : glow) {
        Vec4 c = viewProj_ * Vec4(v.x, v.y, v.z, 1.f);
        // A point at or behind the camera has no usable screen position, so the bounds become the
        // whole screen.
        if (c.w <= 0.01f) {
            x0 = y0 = -1.f, x1 = y1 = 1.f;
            break;
        }
        x0 = std::min(x0, c.x / c.w), x1 = std::max(x1, c.x / c.w);
        y0 = std::min(y0, c.y / c.w), y1 = std::max(y1, c.y / c.w);
    }
    x0 = std::max(x0, -1.f), y0 = std::max(y0, -1.f), x1 = std::min(x1, 1.f), y1 = std::min(y1, 1.f);
    // The glow lies wholly off screen, or has no area there.
    if (x1 <= x0 || y1 <= y0) return;
    const int bw = std::max(1, width / 4), bh = std::max(1, height / 4);
    ensureBloom(bw, bh);
    glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[0]);
    glViewport(0, 0, bw, bh);
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    // Glow is light only (a soft disc of each sprite's colour is enough at this size).
    glUseProgram(spritePrograms_[0]);
    glUniformMatrix4fv(spriteViewProjs_[0], 1, GL_FALSE, glm::value_ptr(viewProj_));
    // With no cover the output alpha is 0, and the blend below is a plain sum of the sprites'
    // light.
    glUniform1f(spriteCovers_[0], 0.f);
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(glow.size() * sizeof(SpriteVertex)), glow.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(glow.size()));
    glDisable(GL_BLEND);
    // Blur: across, then down, twice as wide the second time.
    glUseProgram(blurProgram_);
    glBindVertexArray(emptyVao_);
    glActiveTexture(GL_TEXTURE0);
    // The shader steps 1.333 times this, which is two texels, or about eight pixels of the full
    // picture.
    const float steps[2][2] = {{1.5f / bw, 0.f}, {0.f, 1.5f / bh}};
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 reads texture 0 and writes target 1, pass 1 goes back again. The result ends in
        // texture 0, where bloomComposite() looks for it, so the number of passes must stay even.
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[1 - pass % 2]);
        glBindTexture(GL_TEXTURE_2D, bloomTex_[pass % 2]);
        glUniform2f(blurDir_, steps[pass][0], steps[pass][1]);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Turns the clip bounds into pixels and widens them by 24, which leaves room for the blur's
    // spread. At width 1280 a left bound of -0.5 is pixel 320, so the rectangle starts at 296.
    const int sx0 = static_cast<int>((x0 * 0.5f + 0.5f) * width) - 24, sy0 = static_cast<int>((y0 * 0.5f + 0.5f) * height) - 24;
    const int sx1 = static_cast<int>((x1 * 0.5f + 0.5f) * width) + 24, sy1 = static_cast<int>((y1 * 0.5f + 0.5f) * height) + 24;
    bloomRect_[0] = std::max(0, sx0);
    bloomRect_[1] = std::max(0, sy0);
    // Origin clipped first, then the size measured from it, so the rectangle stays inside the
    // picture and a negative size becomes 0.
    bloomRect_[2] = std::max(0, std::min(width, sx1) - bloomRect_[0]);
    bloomRect_[3] = std::max(0, std::min(height, sy1) - bloomRect_[1]);
    bloomReady_ = bloomRect_[2] > 0 && bloomRect_[3] > 0;
    (void)targetFbo;
}

// Adds the blurred glow over the picture, only where it lies.
void SceneRenderer::bloomComposite() {
    if (!bloomReady_) return;
    // Used once, so a later frame that makes no bloom cannot add an old one.
    bloomReady_ = false;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    // The triangle covers the whole screen, but only pixels in this rectangle are shaded and
    // blended. The test must go off again afterwards, as a scissor also limits later clears.
    glScissor(bloomRect_[0], bloomRect_[1], bloomRect_[2], bloomRect_[3]);
    glUseProgram(copyProgram_);
    glUniform1f(copyScale_, 0.9f);
    glBindVertexArray(emptyVao_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, bloomTex_[0]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// Turns one effect at its present age into quads. `sprites` is drawn adding light, `banners` is
// drawn blended after it, so each part goes to the list that suits how it should show.
// frameSprites() must have updated effectStrength_ for this effect first.
void SceneRenderer::effectSprites(Effect& e, const Vec3& right, const Vec3& up, float ground, const QualitySettings& q,
                                  std::vector<SpriteVertex>& sprites, std::vector<SpriteVertex>& banners) {
    const float pi = 3.14159265f;
    GameObject* o = e.gameObject();
    Vec3 c = o->position();
    float size = std::max(e.size, 0.01f) * worldScale(o->worldMatrix());
    float dur = std::max(e.duration, 0.01f);
    // Progress through the effect from 0 to 1. With a duration of 1 and an age of 2.5, a looping
    // effect is at 0.5 and any other stays at 1.
    float t = e.loop ? std::fmod(e.age(), dur) / dur : std::clamp(e.age() / dur, 0.f, 1.f);
    // Built from the object and the number of plays, so sparks keep their paths from frame to
    // frame but a new play scatters differently.
    auto seed = static_cast<uint32_t>(o->id() * 2654435761u) + static_cast<uint32_t>(e.plays()) * 977u;
    // The strength of the hit that started this play (0 to 1).
    float strength = 0.f;
    // A strength stored for an earlier play does not count.
    if (auto it = effectStrength_.find(&e); it != effectStrength_.end() && it->second.first == e.plays())
        strength = it->second.second;
    switch (e.kind) {
        case EffectKind::Burst: {
            // A hot flash, sparks that streak out and fall, a shock ring on
            // heavy hits and dust thrown up from the floor below.
            const float big = 1.f + strength;
            // Fast at first, slowing to a stop: half way through the time it has reached 0.75.
            float ease = 1.f - (1.f - t) * (1.f - t);
            float fr = size * (0.45f + 0.5f * t) * big;
            quad(c, right * fr, up * fr, Color{1.f, 0.97f, 0.85f, 1.f}, std::max(0.f, 1.f - t * 4.f), 0.f, sprites);
            quad(c, right * fr * 1.4f, up * fr * 1.4f, e.color, std::max(0.f, 1.f - t * 2.5f) * 0.8f, 0.f, sprites);
            // The same flash painted over, so it reads on a white floor too.
            quad(c, right * fr * 0.8f, up * fr * 0.8f, e.color, std::max(0.f, 1.f - t * 3.f) * 0.75f, 0.f, banners);
            // The quality level sets the base count. With 20 particles and sparks at 1, a hit of
            // strength 0 throws 14, and one of strength 1 about 34.
            const int n = static_cast<int>(q.particles * std::max(0.f, e.sparks) * (0.7f + strength));
            for (int i = 0; i < n; ++i) {
                // The acos makes the directions even over a sphere instead of crowding at the
                // poles. They are then flattened a little and tilted upwards.
                float th = hash01(seed + i * 3) * 2.f * pi, ph = std::acos(2.f * hash01(seed + i * 3 + 1) - 1.f);
                float speed = (0.8f + 1.2f * hash01(seed + i * 3 + 2)) * big;
                Vec3 d(std::sin(ph) * std::cos(th), std::cos(ph) * 0.8f + 0.25f, std::sin(ph) * std::sin(th));
                Vec3 vel = d * size * speed * 2.2f;
                // The path and the streak share one idea of falling: the drop grows with t
                // squared, and the direction below turns downwards in step with t.
                Vec3 p = c + vel * ease * 0.6f - Vec3(0.f, 1.f, 0.f) * size * t * t * 1.5f;
                Vec3 along = vel - Vec3(0.f, 1.f, 0.f) * size * t * 3.f;
                float len = glm::length(along);
                // Skipped because the next line divides by this length.
                if (len < 1e-4f) continue;
                along /= len;
                // The cross product of right and up is the view axis, so the streak's width lies
                // across the line of sight and shows its broad side.
                Vec3 side = glm::normalize(glm::cross(along, glm::cross(right, up)));
                float l = size * 0.35f * (1.f - t) * speed;
                float w = size * 0.06f * (1.f - 0.5f * t);
                // Blended, not added: a spark must show over snow and sand too.
                quad(p, along * l, side * w, e.color, 1.f - t, 2.f, banners);
            }
            if (strength >= 0.45f || e.dust > 0.f) {
                float r = size * (0.4f + 1.6f * t) * big;
                quad(c, right * r, up * r, e.color, (1.f - t) * 0.7f, 1.f, sprites);
            }
            if (e.dust > 0.f) {
                // Dust of 0.5 gives 4 + 3 = 7 puffs. They start from the ground height, not from
                // the effect, so a hit high up still raises dust from the floor.
                const int puffs = 4 + static_cast<int>(e.dust * 6.f);
                const Color dustC{0.72f, 0.66f, 0.58f, 1.f};
                for (int i = 0; i < puffs; ++i) {
                    // The offsets 101 and 201 take these random numbers from other seeds than the
                    // first sparks use.
                    float a = hash01(seed + 101 + i) * 2.f * pi;
                    float out = size * (0.4f + 1.6f * ease) * (0.6f + 0.6f * hash01(seed + 201 + i));
                    Vec3 p(c.x + std::cos(a) * out, ground + size * (0.25f + 0.5f * t), c.z + std::sin(a) * out * 1.4f);
                    float r = size * (0.35f + 0.6f * t) * (0.8f + 0.5f * e.dust);
                    quad(p, right * r, up * r * 0.8f, dustC, (1.f - t) * 0.55f, 5.f, banners);
                }
            }
            break;
        }
        case EffectKind::Shield: {
            // A guard that held: a bright ring that snaps open and a few
            // deflected sparks.
            float r = size * (0.6f + 0.7f * t);
            quad(c, right * r, up * r, e.color, 1.f - t, 1.f, sprites);
            quad(c, right * r * 0.8f, up * r * 0.8f, e.color, (1.f - t) * 0.5f, 0.f, sprites);
            for (int i = 0; i < q.particles / 2; ++i) {
                // Sparks spread in the plane facing the camera, along a random angle; `side` is
                // the same direction turned by 90 degrees.
                float a = hash01(seed + i) * 2.f * pi;
                Vec3 along = right * std::cos(a) + up * std::sin(a);
                Vec3 side = right * -std::sin(a) + up * std::cos(a);
                Vec3 p = c + along * size * (0.5f + 1.3f * t);
                quad(p, along * size * 0.25f * (1.f - t), side * size * 0.04f, e.color, 1.f - t, 2.f, sprites);
            }
            break;
        }
        case EffectKind::Glow: {
            float pulse = 1.f + 0.08f * std::sin(e.age() * 9.f);
            // Fades in over the first eighth of a unit of age. A looping glow then stays, while
            // any other dims with t squared.
            float fade = std::min(1.f, e.age() * 8.f) * (e.loop ? 1.f : 1.f - t * t);
            float r = size * pulse;
            quad(c, right * r, up * r, e.color, 0.85f * fade, 0.f, sprites);
            break;
        }
        case EffectKind::Ring: {
            // Power impacts: two rings, a flash and a spray of sparks.
            float r = size * (0.2f + 1.1f * t);
            quad(c, right * r, up * r, e.color, 1.f - t, 1.f, sprites);
            quad(c, right * r * 0.6f, up * r * 0.6f, e.color, (1.f - t) * 0.8f, 1.f, sprites);
            float fr = size * 0.7f;
            quad(c, right * fr, up * fr, Color{1.f, 1.f, 1.f, 1.f}, std::max(0.f, 1.f - t * 3.f), 0.f, sprites);
            // Sparks of 1 give none here; only the part above 1 counts, so 2 with 20 particles
            // gives 20.
            const int n = static_cast<int>(q.particles * std::max(0.f, e.sparks - 1.f));
            for (int i = 0; i < n; ++i) {
                float a = hash01(seed + i * 2) * 2.f * pi;
                Vec3 along = right * std::cos(a) + up * std::sin(a);
                Vec3 side = right * -std::sin(a) + up * std::cos(a);
                float sp = 0.6f + 0.8f * hash01(seed + i * 2 + 1);
                Vec3 p = c + along * size * sp * (0.3f + 1.2f * t);
                quad(p, along * size * 0.3f * (1.f - t), side * size * 0.05f, e.color, 1.f - t, 2.f, sprites);
            }
            break;
        }
        case EffectKind::Aura: {
            // Flames rising around the object, plus a soft body glow.
            int n = std::max(4, q.particles / 2);
            float age = e.age();
            for (int i = 0; i < n; ++i) {
                // Each flame climbs on its own phase, which wraps from 1 back to 0. Its alpha
                // follows a half sine that is 0 at both ends, so the jump back to the foot is not
                // seen.
                float ph = std::fmod(age * 1.4f + hash01(seed + i), 1.f);
                float ang = 2.f * pi * i / n + age * 0.7f;
                Vec3 p = c + Vec3(std::cos(ang), 0.f, std::sin(ang)) * size * 0.45f + Vec3(0, ph * size * 1.8f, 0);
                float r = size * 0.2f * (1.f - ph * 0.5f);
                quad(p, right * r, up * r * 1.5f, e.color, std::sin(ph * pi) * 0.5f, 0.f, sprites);
            }
            float gr = size * 0.9f;
            quad(c + Vec3(0, size * 0.5f, 0), right * gr * 0.7f, up * gr * 1.2f, e.color, 0.22f, 0.f, sprites);
            break;
        }
        case EffectKind::Wave: {
            // A shock ring along the ground.
            float r = size * (0.3f + 2.f * t);
            // Lifted 0.03 off the ground, just above the shadows at 0.01 and 0.02, so they do not
            // fight for the same depth.
            Vec3 gc(c.x, std::max(ground, c.y) + 0.03f, c.z);
            quad(gc, Vec3(r, 0, 0), Vec3(0, 0, r), e.color, 1.f - t, 1.f, sprites);
            quad(gc, Vec3(r * 0.8f, 0, 0), Vec3(0, 0, r * 0.8f), e.color, (1.f - t) * 0.35f, 0.f, sprites);
            break;
        }
        case EffectKind::Banner: {
            // A band that sweeps open, holds, then fades.
            float open = std::min(1.f, t * 5.f);
            float fade = t > 0.7f ? (1.f - t) / 0.3f : 1.f;
            quad(c, right * size * 2.f * open, up * size * 0.35f, e.color, fade * 0.9f, 3.f, banners);
            break;
        }
    }
}

// The view, moved by the presentation: a hit's jolt, the round intro's sweep.
void SceneRenderer::frameView(FrameScratch& f, Engine& engine, const Camera& camera, int width, int height) {
    const PresentationState& pres = engine.rendering().presentation();
    const Camera* cam = &camera;
    GameObject* camObj = cam->gameObject();
    Vec3& camPos = f.camPos;
    // The references write straight into the scratch, so the intro and shake below change what the
    // later steps see. The camera object itself is not moved.
    camPos = camObj->position();
    Vec3& fwd = f.fwd;
    fwd = camObj->forward();
    Vec3& camUp = f.camUp;
    camUp = camObj->up();
    if (pres.intro > 0.f && pres.introLength > 0.f) {
        // Swing round the point the camera looks at, from high on one side
        // down to the fight view, easing in.
        float k = pres.intro / pres.introLength;
        k = k * k * (3.f - 2.f * k);
        const float dist = 40.f;
        Vec3 target = camPos + fwd * dist;
        Quat swing = glm::angleAxis(glm::radians(-48.f * k), Vec3(0.f, 1.f, 0.f));
        Vec3 back = swing * (camPos - target);
        // At k = 1 the camera is turned 48 degrees, stands at 65 percent of the distance and is 9
        // higher. At k = 0 it is back at its own place, so the view does not jump when the intro
        // ends.
        back = back * (1.f - 0.35f * k) + Vec3(0.f, 9.f * k, 0.f);
        camPos = target + back;
        fwd = glm::normalize(target + Vec3(0.f, 1.5f * k, 0.f) - camPos);
        camUp = Vec3(0.f, 1.f, 0.f);
    }
    if (pres.shake > 0.f && pres.shakeTime > 0.f) {
        // Full strength until shakeTime falls below 0.25, then it dies away: a shake of 0.4 with
        // 0.125 left gives 0.2.
        float k = pres.shake * std::min(1.f, pres.shakeTime * 4.f);
        float ph = static_cast<float>(engine.time().unscaledTime()) * 53.f;
        Vec3 side = glm::normalize(glm::cross(fwd, camUp));
        // Only the position moves, not the direction. The factor 1.37 keeps the up and side
        // motions from falling into step and tracing a line.
        camPos += (side * std::sin(ph) + camUp * std::sin(ph * 1.37f + 1.f)) * k;
    }
    Mat4 view = glm::lookAt(camPos, camPos + fwd, camUp);
    // A height of 0 would divide by zero, so it counts as square.
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    f.fovY = std::clamp(cam->fieldOfView, 1.f, 179.f);
    const float fovY = f.fovY;
    // The near plane is kept above 0 and the far one beyond it, since a perspective matrix cannot
    // be built otherwise.
    Mat4 proj = glm::perspective(glm::radians(fovY), aspect, std::max(cam->nearClip, 0.001f),
                                 std::max(cam->farClip, cam->nearClip + 0.01f));
    viewProj_ = proj * view;
    // Worked out after the intro and the shake, so the quads face the camera that is really used.
    f.right = glm::normalize(glm::cross(fwd, camUp));
    f.up = glm::cross(f.right, fwd);

}

// Lights: directional along each light object's forward. A stage with a
// sky of its own brings its own lights; other lights only fill in. A
// default key light when there is none, so a scene never renders black.
void SceneRenderer::frameLights(FrameScratch& f) {
    std::vector<Light*>& lights = f.lights;
    lights.clear();
    Gathered& g = f.g;
    GameObject*& stageRoot = f.stageRoot;
    stageRoot = g.sky && g.sky->gameObject() ? g.sky->gameObject()->root() : nullptr;
    for (Light* l : g.lights)
        if (stageRoot && l->gameObject()->root() == stageRoot) lights.push_back(l);
    // When the stage has no light of its own, the others take over.
    if (lights.empty()) lights.assign(g.lights.begin(), g.lights.end());
    float* dirs = f.dirs;
    float* cols = f.cols;
    // The skin shader reads light 1 without looking at the count, so unused slots must be black or
    // an old light would linger on the fighters.
    std::fill(dirs, dirs + 12, 0.f);
    std::fill(cols, cols + 12, 0.f);
    int& nl = f.lightCount;
    nl = 0;
    for (Light* l : lights) {
        // The uniform arrays hold four; further lights are left out. Light n takes floats 3n to 3n
        // + 2.
        if (nl == 4) break;
        Vec3 d = glm::normalize(l->gameObject()->forward());
        dirs[nl * 3] = d.x, dirs[nl * 3 + 1] = d.y, dirs[nl * 3 + 2] = d.z;
        cols[nl * 3] = l->color.r * l->intensity, cols[nl * 3 + 1] = l->color.g * l->intensity,
                  cols[nl * 3 + 2] = l->color.b * l->intensity;
        ++nl;
    }
    // The default points down and a little sideways. Its count is 1, so the shaders and the shadow
    // direction treat it like a real light.
    if (nl == 0) {
        Vec3 d = glm::normalize(Vec3(-0.4f, -1.f, 0.3f));
        dirs[0] = d.x, dirs[1] = d.y, dirs[2] = d.z;
        cols[0] = cols[1] = cols[2] = 0.9f;
        nl = 1;
    }
    f.ambSky = g.sky ? g.sky->ambientSky : Color{0.42f, 0.45f, 0.55f, 1.f};
    f.ambGround = g.sky ? g.sky->ambientGround : Color{0.2f, 0.17f, 0.15f, 1.f};

}

// Skinned meshes: their bone matrices once per frame (and their GPU copy).
// Shadows take the coarse mesh; so does the fastest level.
void SceneRenderer::frameSkins(FrameScratch& f, const QualitySettings& q) {
    f.skinCount = 0;
    for (SkinnedMesh* m : f.g.skins) {
        // data(1) is the coarse mesh and data(0) the full one. Both must exist, as shadows use the
        // coarse one even when the full one is drawn.
        SkinGpu* coarse = skinGpu(m->data(1));
        SkinGpu* gpu = q.coarseFighters ? coarse : skinGpu(m->data(0));
        if (!gpu || !coarse) continue;
        // Grows only when there are more fighters than in an earlier frame; otherwise an old entry
        // and its bone list are filled anew.
        if (f.skinCount == f.skins.size()) f.skins.emplace_back();
        SkinDraw& d = f.skins[f.skinCount++];
        d.mesh = m;
        d.vao = gpu->vao, d.count = gpu->count;
        d.coarseVao = coarse->vao, d.coarseCount = coarse->count;
        m->skinMatrices(d.bones);
        // Cut or padded to 16, because draw() uploads that many without asking and reads bone 1
        // for the shadow's centre. Padding repeats the first bone, or identity when there is none.
        d.bones.resize(kMaxBones, d.bones.empty() ? Mat4(1.f) : d.bones.front());
    }

}

// Shapes: placement, and which are floors (planes, and low flat boxes
// such as a ring or a platform) that shadows land on.
void SceneRenderer::frameShapes(FrameScratch& f) {
    Gathered& g = f.g;
    // Round shapes come first, each group in its old order, which fits the draw order and saves
    // program changes. It has to happen before the two lists below are filled, since they share
    // the index i with the shapes.
    std::stable_partition(g.shapes.begin(), g.shapes.end(), [](const Shape* s) {
        return s->kind == ShapeKind::Capsule || s->kind == ShapeKind::Sphere;
    });
    std::vector<Shape*>& shapes = g.shapes;
    float& ground = f.ground;
    bool& haveGround = f.haveGround;
    ground = 0.f;
    haveGround = false;
    std::vector<Mat4>& models = f.models;
    std::vector<char>& floors = f.floors;
    models.resize(shapes.size());
    floors.assign(shapes.size(), 0);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        models[i] = s->gameObject()->worldMatrix();
        float floorY = 0.f;
        bool isFloor = false;
        if (s->kind == ShapeKind::Plane) {
            floorY = Vec3(models[i] * glm::vec4(s->offset, 1.f)).y;
            isFloor = true;
        } else if (s->kind == ShapeKind::Box && !s->emissive) {
            Vec3 c = Vec3(models[i] * glm::vec4(s->offset, 1.f));
            // The column lengths are the scales of the model's axes, so this is the height in
            // world units, leaving any tilt aside.
            float h = s->size.y * glm::length(Vec3(models[i][1]));
            float wide = std::min(s->size.x * glm::length(Vec3(models[i][0])), s->size.z * glm::length(Vec3(models[i][2])));
            // A box 0.2 high with its middle at 0.1 has its top at 0.2 and passes if its shorter
            // side is over 1. Taller, higher or narrower boxes are props that cast shadows
            // instead.
            if (h < 0.3f && c.y + h * 0.5f < 0.5f && wide > 1.f) {
                floorY = c.y + h * 0.5f;
                isFloor = true;
            }
        }
        if (isFloor) {
            floors[i] = 1;
            // The first floor found sets the height, even one below 0; later ones can only raise
            // it. Without a floor the ground stays at 0.
            ground = haveGround ? std::max(ground, floorY) : floorY;
            haveGround = true;
        }
    }

}

// Sprites (CPU only), before the picture: the bloom needs them first.
void SceneRenderer::frameSprites(FrameScratch& f, const PresentationState& pres, const QualitySettings& q) {
    Gathered& g = f.g;
    const std::vector<Shape*>& shapes = g.shapes;
    const std::vector<Mat4>& models = f.models;
    const Vec3 &camPos = f.camPos, &right = f.right, &up = f.up;
    GameObject* stageRoot = f.stageRoot;
    const float ground = f.ground;
    std::vector<SpriteVertex>&sprites = f.sprites, &banners = f.banners, &skySprites = f.skySprites, &glow = f.glow;
    sprites.clear(), banners.clear(), skySprites.clear(), glow.clear();
    // What blooms: the powers (balls, beams, auras, charges and their
    // impacts), not the stage's lamps: a fight without powers pays nothing.
    auto blooms = [&](size_t from) {
        // Copies only what was added since `from`, so the caller notes the list's size before
        // adding and calls this after. Parts sent to `banners` do not bloom.
        if (q.bloom) glow.insert(glow.end(), sprites.begin() + static_cast<long>(from), sprites.end());
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        if (!s->emissive || s->kind == ShapeKind::Plane) continue;
        Vec3 c = Vec3(models[i] * glm::vec4(s->offset, 1.f));
        float sc = worldScale(models[i]);
        // The radius that encloses the shape: half the diagonal for a box, otherwise the larger of
        // radius and half height. A capsule of radius 0.5 and height 3 has 1.5, so its halo
        // reaches 3.9.
        float r = (s->kind == ShapeKind::Box ? glm::length(s->size) * 0.5f : std::max(s->size.x, s->size.y * 0.5f)) * sc;
        float rr = r * 2.6f;
        const size_t from = sprites.size();
        quad(c, right * rr, up * rr, s->color, 0.55f, 0.f, sprites);
        if (!stageRoot || s->gameObject()->root() != stageRoot) blooms(from);
    }
    const size_t linesFrom = sprites.size();
    for (VolumetricLine* l : g.lines) {
        GameObject* o = l->gameObject();
        Vec3 a = o->transformPoint(l->startPos), b = o->transformPoint(l->endPos);
        Vec3 d = b - a;
        float len = glm::length(d);
        // Too short to have a direction, and the next step divides by the length.
        if (len < 1e-4f) continue;
        Vec3 dir = d / len;
        float w = std::max(l->lineWidth, 0.01f) * worldScale(o->worldMatrix());
        Vec3 toCam = camPos - (a + b) * 0.5f;
        // Crossing with the direction to the camera turns the flat beam to face it. When the beam
        // points straight at the camera the product vanishes and the camera's right axis stands
        // in.
        Vec3 side = glm::cross(dir, toCam);
        if (glm::length(side) < 1e-5f) side = right;
        side = glm::normalize(side);
        Vec3 mid = (a + b) * 0.5f;
        // Outer glow, then the bright core; the ends reach past the points by half a width.
        quad(mid, dir * (len * 0.5f + w * 0.5f), side * w, l->color, 0.8f, 2.f, sprites);
        quad(mid, dir * (len * 0.5f + w * 0.25f), side * (w * 0.4f), l->color, 1.f, 2.f, sprites);
        // Soft discs cap both ends, the far one a little larger.
        quad(a, right * w * 1.2f, up * w * 1.2f, l->color, 0.9f, 0.f, sprites);
        quad(b, right * w * 1.4f, up * w * 1.4f, l->color, 0.9f, 0.f, sprites);
    }
    blooms(linesFrom);
    for (Effect* e : g.effects) {
        if (!e->playing() || isPanelEffect(*e)) continue;  // the UI draws those
        // A hit that started an effect this frame gives it its strength.
        auto& st = effectStrength_[e];
        // The strength is taken once when a new play begins and then kept, as impactFlash may
        // change while the effect runs. An effect first seen at age 0.05 or later gets 0. This
        // comes before effectSprites(), which reads the entry.
        if (st.first != e->plays()) st = {e->plays(), e->age() < 0.05f ? pres.impactFlash : 0.f};
        const size_t from = sprites.size();
        effectSprites(*e, right, up, ground, q, sprites, banners);
        if (e->kind == EffectKind::Aura || e->kind == EffectKind::Glow || e->kind == EffectKind::Ring) blooms(from);
    }
    if (effectStrength_.size() > 256) {
        // Forget effects no longer drawn (their objects may be gone).
        std::map<const Effect*, std::pair<int, float>> keep;
        // The effects of this frame keep their entries, playing or not, so their strength does not
        // change half way.
        for (Effect* e : g.effects)
            if (auto it = effectStrength_.find(e); it != effectStrength_.end()) keep.insert(*it);
        effectStrength_.swap(keep);
    }

}

// Draws into the framebuffer that is bound on entry and leaves it bound. It does not restore the
// other GL state: the depth test, for one, is off on return, so later drawing must set what it
// needs.
void SceneRenderer::draw(Engine& engine, int width, int height, const QualitySettings& q) {
    ++frame_;
    GLint targetFbo = 0;
    // Remembered because the shadow and bloom passes bind framebuffers of their own before the
    // picture is drawn.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &targetFbo);
    Scene& scene = engine.scene();
    Camera* cam = engine.rendering().mainCamera();
    Color bg = cam ? cam->background : Color{0.1f, 0.1f, 0.15f, 1.f};
    glViewport(0, 0, width, height);
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    // The shadow step below draws only where the stencil is 0.
    glClearStencil(0);
    // Without a camera there is still a clean background.
    if (!cam || !cam->gameObject()) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        return;
    }

    FrameScratch& f = *scratch_;
    Gathered& g = f.g;
    g.clear();
    for (GameObject* root : scene.roots()) g.walk(root);

    // The order matters: lights, skins and shapes feed the sprites, and the sprites have to be
    // ready before the bloom pass.
    frameView(f, engine, *cam, width, height);
    frameLights(f);
    frameSkins(f, q);
    frameShapes(f);
    frameSprites(f, engine.rendering().presentation(), q);
    // What the passes below read of the frame.
    const Vec3 &camPos = f.camPos, &fwd = f.fwd, &up = f.up;
    const float fovY = f.fovY;
    const float* dirs = f.dirs;
    const float* cols = f.cols;
    const int nl = f.lightCount;
    const Vec3 keyDir(dirs[0], dirs[1], dirs[2]);
    const Color &ambSky = f.ambSky, &ambGround = f.ambGround;
    const std::span<const SkinDraw> skins(f.skins.data(), f.skinCount);
    std::vector<Shape*>& shapes = g.shapes;
    std::vector<Mat4>& models = f.models;
    std::vector<char>& floors = f.floors;
    const float ground = f.ground;
    std::vector<SpriteVertex>&sprites = f.sprites, &banners = f.banners, &skySprites = f.skySprites, &glow = f.glow;

    // Uniforms stay with their program, so what is the same for the whole frame is set once here.
    // Programs this quality level does not use are passed over: a map of 1024 takes Receiver, 2048
    // and up SoftReceiver, and none leaves out both and the depth passes.
    for (int k = 0; k < kPasses; ++k) {
        const bool used = (k != SkinOutline || q.outline) && (k != Receiver || (q.shadowMap > 0 && q.shadowMap < 2048)) &&
                          (k != SoftReceiver || q.shadowMap >= 2048) && ((k != Depth && k != SkinDepth) || q.shadowMap);
        if (!used) continue;
        Program& p = prog_[k];
        glUseProgram(p.program);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(p.lightDir, 4, dirs);
        glUniform3fv(p.lightCol, 4, cols);
        glUniform1i(p.lightCount, nl);
        glUniform3f(p.camPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(p.sky, ambSky.r, ambSky.g, ambSky.b);
        glUniform3f(p.ground, ambGround.r, ambGround.g, ambGround.b);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    int current = -1;
    const Program* pu = nullptr;
    // The lambdas below write uniforms through `pu`, so a pass has to be chosen before they are
    // called. Setting `current` to -1 forces a real change after other code has bound a program.
    auto use = [&](int pass) {
        if (pass == current) return;
        current = pass;
        glUseProgram(prog_[pass].program);
        pu = &prog_[pass];
    };
    auto flat = [](const Shape& s) { return s.kind == ShapeKind::Box || s.kind == ShapeKind::Plane; };
    // Sets only placement and size. Colour, normal matrix and the like depend on the pass, so the
    // caller sets them first.
    auto drawShape = [&](const Shape& s, const Mat4& model, bool patterned) {
        glUniformMatrix4fv(pu->model, 1, GL_FALSE, glm::value_ptr(model));
        glUniform3f(pu->offset, s.offset.x, s.offset.y, s.offset.z);
        const Mesh* mesh = &box_;
        switch (s.kind) {
            case ShapeKind::Capsule: {
                float r = std::max(s.size.x, 0.f);
                // size.y is the whole height with both caps: radius 0.5 and height 3 leave 1 of
                // cylinder on each side of the middle. A height below two radii gives 0, which is
                // a sphere.
                glUniform4f(pu->shape, r, std::max(s.size.y * 0.5f - r, 0.f), 1.f, 0.f);
                mesh = &capsule_;
                break;
            }
            case ShapeKind::Sphere:
                glUniform4f(pu->shape, s.size.x, 0.f, 1.f, 0.f);
                mesh = &sphere_;
                break;
            case ShapeKind::Box:
                glUniform4f(pu->shape, 0.f, 0.f, 0.f, 0.f);
                glUniform3f(pu->scale, s.size.x, s.size.y, s.size.z);
                break;
            case ShapeKind::Plane:
                glUniform4f(pu->shape, 0.f, 0.f, 0.f, 0.f);
                glUniform3f(pu->scale, s.size.x, 1.f, s.size.z);
                // The fine grid is only worth its triangles when fog is worked out per vertex, as
                // in the pattern pass.
                mesh = patterned ? &grid_ : &plane_;
                break;
        }
        mesh->draw();
    };
    // Needed again after each change of pass, since each skinned program has its own copy of the
    // bones.
    auto bonesOf = [&](const SkinDraw& d) {
        glUniformMatrix4fv(pu->bones, kMaxBones, GL_FALSE, glm::value_ptr(d.bones[0]));
    };
    auto drawSkin = [&](const SkinDraw& d) {
        glBindVertexArray(d.vao);
        glDrawElements(GL_TRIANGLES, d.count, GL_UNSIGNED_INT, nullptr);
    };
    auto drawShadowSkin = [&](const SkinDraw& d) {
        glBindVertexArray(d.coarseVao);
        glDrawElements(GL_TRIANGLES, d.coarseCount, GL_UNSIGNED_INT, nullptr);
    };

    // Shadow map first: the rasteriser works on it while the picture is
    // still being sent, and it is done by the time the ground reads it.
    Vec3 castDir = q.shadowAlongLight ? keyDir : Vec3(0.f, -1.f, 0.f);
    // Keeps a low light from throwing endless shadows. After normalising, y is still about -0.41
    // or lower, so the divisions by it stay tame.
    if (castDir.y > -0.45f) castDir = glm::normalize(Vec3(castDir.x, -0.45f, castDir.z));
    bool mapped = false;
    Mat4 lightVp(1.f);
    Vec3 centre(0.f);
    const float half = 13.f;
    if (q.shadowMap > 0 && !skins.empty()) {
        for (const SkinDraw& d : skins) centre += Vec3(d.bones[1][3]);  // the hips
        centre /= static_cast<float>(skins.size());
        // The map follows the fighters: a square 26 wide round the middle of their hips, which at
        // 2048 is about 0.013 for a texel.
        centre.y = ground + 3.5f;
        Vec3 eye = centre - castDir * 40.f;
        // A view matrix cannot use an up vector parallel to its direction, so a nearly vertical
        // light takes z as up.
        Vec3 lup = std::abs(castDir.y) > 0.95f ? Vec3(0.f, 0.f, 1.f) : Vec3(0.f, 1.f, 0.f);
        lightVp = glm::ortho(-half, half, -half, half, 1.f, 90.f) * glm::lookAt(eye, centre, lup);
        ensureShadowMap(q.shadowMap);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
        use(SkinDepth);
        glUniformMatrix4fv(pu->lightVp, 1, GL_FALSE, glm::value_ptr(lightVp));
        for (const SkinDraw& d : skins) {
            if (!d.mesh->castShadow) continue;
            bonesOf(d);
            drawShadowSkin(d);
        }
        // Only round, non-emissive casters go into the map. The planar pass further down skips
        // exactly these, so the two conditions have to change together or a shape loses its shadow
        // or gets two.
        use(Depth);
        glUniformMatrix4fv(pu->lightVp, 1, GL_FALSE, glm::value_ptr(lightVp));
        for (size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i]->castShadow && !floors[i] && !shapes[i]->emissive && !flat(*shapes[i]))
                drawShape(*shapes[i], models[i], false);
        mapped = true;
    }

    if (q.bloom) bloomPass(glow, width, height, targetFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(targetFbo));
    // The shadow map and the bloom both changed the viewport.
    glViewport(0, 0, width, height);
    // (The bloom pass cleared with its own colour.)
    const Color clearTo = g.sky ? g.sky->ground : bg;
    glClearColor(clearTo.r, clearTo.g, clearTo.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (g.sky) drawSkyBands(*g.sky, fwd, up, fovY);
    // The bloom pass switches the depth test off, and drawSkyBands() turns it on again only when
    // it draws something.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // bloomPass() and drawSkyBands() may have bound their own programs.
    current = -1;

    // Opaque pass: the fighters (near the camera) first so that depth
    // testing spares the stage behind them, then round shapes, then flat ones.
    use(SkinPixel);
    for (const SkinDraw& d : skins) {
        bonesOf(d);
        drawSkin(d);
    }
    if (q.outline && !skins.empty()) {
        // Ink: the mesh pushed out along its normals, back faces only.
        glEnable(GL_CULL_FACE);
        // With the front faces gone, the swollen mesh shows only its far side. The body drawn
        // before hides that except at the rim, where it forms the line.
        glCullFace(GL_FRONT);
        use(SkinOutline);
        glUniform1f(pu->outline, 0.055f);
        for (const SkinDraw& d : skins) {
            bonesOf(d);
            drawSkin(d);
        }
        glDisable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    const Sky* sky = g.sky;
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        // The transparent pass below uses the opposite test with the same limit, so each shape is
        // drawn by exactly one of the two.
        if (s->color.a < 0.999f) continue;  // drawn with the transparent ones
        const bool patterned = s->pattern != SurfacePattern::None && flat(*s);
        use(patterned ? Pattern : flat(*s) ? Vertex : Pixel);
        // The inverse transpose keeps normals at right angles to the surface when an object is
        // scaled unevenly.
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(models[i]));
        glUniformMatrix3fv(pu->normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(pu->color, patterned ? 1.f : s->color.r, patterned ? 1.f : s->color.g,
                    patterned ? 1.f : s->color.b, 1.f);
        glUniform1f(pu->emissive, s->emissive ? 1.f : 0.f);
        if (patterned) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, patternTexture(*s));
            // Repeats per world unit: a patternScale of 2 gives 0.5. The lower limit of 0.05
            // avoids a division by zero.
            float k = 1.f / std::max(0.05f, s->patternScale);
            glUniform2f(pu->texScale, k, k);
            const Color fc = sky ? sky->ground : bg;
            // Without a sky the fog starts so far out that it does not show. With start 20 and end
            // 70 the second value is 0.02, so a point 45 away is half fogged.
            const float f0 = sky ? sky->fogStart : 1e6f, f1 = sky ? sky->fogEnd : 2e6f;
            glUniform2f(pu->fog, f0, 1.f / std::max(1.f, f1 - f0));
            glUniform3f(pu->fogColor, fc.r, fc.g, fc.b);
        }
        drawShape(*s, models[i], patterned);
    }

    // Without a shadow map, hand the opaque picture to the rasteriser now:
    // it draws it while the rest of the frame is still being sent, rather
    // than all at the end. (With one, the map already gave it a head start,
    // and splitting the picture too only costs.)
    if (!mapped) glFlush();

    // What stands on the horizon, and the sky's lights, after the opaque
    // scene: only the pixels nothing covers get painted.
    if (g.sky) {
        drawSkyline(*g.sky);
        skyLights(*g.sky, camPos, fwd, up, skySprites);
        flushSprites(skySprites, true);
        // The skyline and the sprites used programs of their own.
        current = -1;
    }

    // Shadows. With a shadow map (drawn above): read back on the ground
    // beneath the fighters. Without: every caster squashed onto the ground
    // (along the light, or straight down at the lowest level), each pixel
    // darkened once.
    if (mapped) {
        // The ground beneath the fighters reads the map, only where their
        // shadows can fall: round their feet, stretched along the light.
        use(q.shadowMap >= 2048 ? SoftReceiver : Receiver);
        glUniformMatrix4fv(pu->lightVp, 1, GL_FALSE, glm::value_ptr(lightVp));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        // Back to unit 0, because later code binds its textures to the active unit.
        glActiveTexture(GL_TEXTURE0);
        Vec2 lo(1e9f), hi(-1e9f);
        for (const SkinDraw& d : skins) {
            Vec2 p(d.bones[1][3].x, d.bones[1][3].z);
            // A square of 4.5 to each side of the hips, grown until it holds all fighters.
            lo = glm::min(lo, p - Vec2(4.5f)), hi = glm::max(hi, p + Vec2(4.5f));
        }
        const float reach = std::min(14.f, 7.5f / std::max(0.2f, -castDir.y));
        const Vec2 along = Vec2(castDir.x, castDir.z) * reach;
        // Only the side the shadow falls to is stretched. For one fighter at x = 0 and a direction
        // of (0.6, -0.8, 0) the reach is 7.5 / 0.8 = 9.375, so x runs from -4.5 to 4.5 + 5.625 =
        // 10.125.
        lo = glm::min(lo, lo + along), hi = glm::max(hi, hi + along);
        // Cut to the area the map covers; beyond it a lookup would only repeat the edge.
        lo = glm::max(lo, Vec2(centre.x, centre.z) - Vec2(half)), hi = glm::min(hi, Vec2(centre.x, centre.z) + Vec2(half));
        Shape receiver;
        receiver.kind = ShapeKind::Plane;
        receiver.size = {std::max(0.1f, hi.x - lo.x), 0.f, std::max(0.1f, hi.y - lo.y)};
        // Raised 0.02 so it wins the depth test against the floor it lies on.
        Mat4 at = glm::translate(Mat4(1.f), Vec3((lo.x + hi.x) * 0.5f, ground + 0.02f, (lo.y + hi.y) * 0.5f));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        drawShape(receiver, at, false);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    // The first shadow to reach a pixel raises the stencil from 0 and darkens it; further ones
    // fail the test there. Fighters and shapes share the stencil, so overlapping shadows do not
    // add up.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!mapped) {
        use(SkinPlanar);
        glUniform4f(pu->flatten, castDir.x, castDir.y, castDir.z, ground);
        for (const SkinDraw& d : skins) {
            if (!d.mesh->castShadow) continue;
            bonesOf(d);
            drawShadowSkin(d);
        }
    }
    use(Planar);
    // castDir and the ground height go to both planar programs, so the shadows of fighters and
    // props fall the same way.
    glUniform4f(pu->flatten, castDir.x, castDir.y, castDir.z, ground);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        // With a map the fighters' shadows are done; props keep their planar ones.
        if (!s->castShadow || floors[i] || (mapped && !flat(*s) && !s->emissive)) continue;
        drawShape(*s, models[i], false);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);

    // Transparent shapes after the shadows, blended.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Taken in list order, not sorted by distance, and with depth writing still on. Patterns are
    // not used here: a flat shape gets its plain colour.
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        if (s->color.a >= 0.999f) continue;
        use(flat(*s) ? Vertex : Pixel);
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(models[i]));
        glUniformMatrix3fv(pu->normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(pu->color, s->color.r, s->color.g, s->color.b, s->color.a);
        glUniform1f(pu->emissive, s->emissive ? 1.f : 0.f);
        drawShape(*s, models[i], false);
    }
    glDisable(GL_BLEND);

    // Additive sprites (glows, beams, effects), then the blended ones.
    flushSprites(sprites, true);
    flushSprites(banners, false);
    // The composite covers the screen at no particular depth, so it must not be tested against the
    // scene.
    glDisable(GL_DEPTH_TEST);
    bloomComposite();

    // GPU copies of meshes nobody drew for a while go.
    if (frame_ % 300 == 0)
        for (auto it = skins_.begin(); it != skins_.end();) {
            if (frame_ - it->second.lastUsed > 600 || it->second.source.expired()) {
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                glDeleteVertexArrays(1, &it->second.vao);
                // erase() hands back the next entry, so the loop steps forward by hand only in the
                // other branch.
                it = skins_.erase(it);
            } else {
                ++it;
            }
        }
}

}  // namespace vk::sdl
