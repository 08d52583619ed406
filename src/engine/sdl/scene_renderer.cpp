#include "engine/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/sdl/ui_renderer.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk::sdl {

namespace {

// One source, three programs (PASS_PIXEL, PASS_VERTEX, PASS_SHADOW): a
// software rasteriser runs both sides of a branch, so each pass gets its
// own straight-line shader.
const char* kLitVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_nrm;
layout(location = 2) in float a_cap;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform mat3 u_normalMat;
uniform vec4 u_shape;   // x radius, y half cylinder, z 1 for round shapes
uniform vec3 u_scale;
uniform vec3 u_offset;
uniform vec4 u_flatten; // xyz direction the shadow is cast along, w ground height
out vec3 v_nrm;
out vec3 v_world;
out vec3 v_lit;
void main() {
    vec3 p = u_shape.z > 0.5 ? a_pos * u_shape.x + vec3(0.0, a_cap * u_shape.y, 0.0) : a_pos * u_scale;
    vec4 w = u_model * vec4(p + u_offset, 1.0);
#ifdef PASS_SHADOW
    float h = max(w.y - u_flatten.w, 0.0);
    w.xyz += u_flatten.xyz * (h / -u_flatten.y);
    w.y = u_flatten.w + 0.01;
#endif
    v_world = w.xyz;
    v_nrm = u_normalMat * a_nrm;
#ifdef PASS_VERTEX
    // Flat faces (boxes, floors) cover most of the screen: lit per vertex
    // they look the same at a fraction of the cost.
    v_lit = shade(normalize(v_nrm), w.xyz);
#else
    v_lit = vec3(0.0);
#endif
    gl_Position = u_viewProj * w;
}
)";

const char* kLighting = R"(
uniform vec4 u_color;
uniform float u_emissive;
uniform vec3 u_lightDir[4];
uniform vec3 u_lightCol[4];
uniform int u_lightCount;
uniform vec3 u_camPos;
uniform vec3 u_sky;
uniform vec3 u_ground;
vec3 shade(vec3 n, vec3 world) {
    vec3 v = normalize(u_camPos - world);
    // Hemisphere ambient keeps the unlit side readable.
    vec3 c = mix(u_ground, u_sky, n.y * 0.5 + 0.5) * u_color.rgb;
    for (int i = 0; i < u_lightCount; ++i) {
        vec3 l = -u_lightDir[i];
        float d = max(dot(n, l), 0.0);
        vec3 h = normalize(l + v);
        // Specular power 32 by squaring: far cheaper than pow() in software.
        float s = max(dot(n, h), 0.0);
        s *= s; s *= s; s *= s; s *= s; s *= s;
        s *= 0.25;
        c += u_lightCol[i] * (u_color.rgb * d + vec3(s));
    }
    // Rim light separates the fighters from the stage.
    float rim = 1.0 - max(dot(n, v), 0.0);
    rim = rim * rim * rim;
    c += rim * 0.25 * (u_color.rgb + vec3(0.2));
    // Emissive shapes shine in their own colour whatever the light.
    return mix(c, u_color.rgb * 1.2 + vec3(0.15), u_emissive);
}
)";

const char* kLitFs = R"(
in vec3 v_nrm;
in vec3 v_world;
in vec3 v_lit;
out vec4 o_color;
void main() {
#if defined(PASS_SHADOW)
    o_color = vec4(0.0, 0.0, 0.02, 0.5);
#elif defined(PASS_VERTEX)
    o_color = vec4(v_lit, u_color.a);
#else
    o_color = vec4(shade(normalize(v_nrm), v_world), u_color.a);
#endif
}
)";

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
// 4 shadow blob. Polynomials only: glows cover much of the screen, and a
// software rasteriser evaluates every branch for every pixel.
const char* kSpriteFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_col;
flat in int v_kind;
uniform float u_cover;
out vec4 o_color;
void main() {
    vec2 p = v_uv * 2.0 - 1.0;
    float r2 = dot(p, p);
    float disc = max(1.0 - r2, 0.0);
    disc *= disc;
    float t = (sqrt(r2) - 0.82) * 11.0;
    float ring = max(1.0 - t * t, 0.0);
    ring *= ring;
    float across = p.y * p.y;
    float beam = max(1.0 - across, 0.0);
    beam *= beam;
    float core = max(1.0 - across * 12.0, 0.0);
    vec2 edge = clamp((vec2(1.0) - abs(p)) * vec2(5.0, 2.5), 0.0, 1.0);
    float band = edge.x * edge.y;
    float bandCore = max(1.0 - across * 16.0, 0.0);
    float a = v_kind == 0 ? disc : v_kind == 1 ? ring : v_kind == 2 ? beam : v_kind == 3 ? band : max(1.0 - sqrt(r2), 0.0);
    float white = v_kind == 0 ? disc * disc * 0.35 : v_kind == 2 ? core : v_kind == 3 ? bandCore * 0.5 : 0.0;
    vec3 c = v_kind == 4 ? vec3(0.0) : mix(v_col.rgb, vec3(1.0), white);
    // Premultiplied: glows add their light but also cover part of what is
    // behind (u_cover), so they keep their colour over a bright sky.
    float k = a * v_col.a;
    o_color = vec4(c * k, k * u_cover);
}
)";

// A deterministic spread for particle directions: same effect, same pattern.
float hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}

float worldScale(const Mat4& m) { return glm::length(Vec3(m[0])); }

}  // namespace

QualitySettings qualitySettings(int level) {
    static const QualitySettings table[6] = {
        {0.5f, 0, 6, false}, {0.75f, 0, 10, false}, {1.f, 0, 14, true},
        {1.f, 0, 20, true},  {1.f, 2, 24, true},    {1.f, 4, 32, true},
    };
    return table[std::clamp(level, 0, 5)];
}

bool SceneRenderer::init(std::string& why) {
    const char* passes[3] = {"#define PASS_PIXEL\n", "#define PASS_VERTEX\n", "#define PASS_SHADOW\n"};
    for (int k = 0; k < 3; ++k) {
        std::string head = std::string("#version 330 core\n") + passes[k] + kLighting;
        std::string vs = head + kLitVs, fs = head + kLitFs;
        lit_[k].program = buildProgram(vs.c_str(), fs.c_str(), why);
        if (!lit_[k].program) return false;
        GLuint pr = lit_[k].program;
        auto u = [&](const char* n) { return glGetUniformLocation(pr, n); };
        lit_[k].u = {u("u_model"), u("u_viewProj"), u("u_normalMat"), u("u_shape"),    u("u_scale"),
                     u("u_offset"), u("u_color"),   u("u_emissive"),  u("u_lightDir"), u("u_lightCol"),
                     u("u_lightCount"), u("u_camPos"), u("u_sky"),    u("u_ground"),   u("u_flatten")};
    }
    spriteProgram_ = buildProgram(kSpriteVs, kSpriteFs, why);
    if (!spriteProgram_) return false;
    spriteViewProj_ = glGetUniformLocation(spriteProgram_, "u_viewProj");
    spriteCover_ = glGetUniformLocation(spriteProgram_, "u_cover");

    std::vector<MeshVertex> v;
    std::vector<unsigned short> idx;
    makeSphere(14, 10, false, v, idx);
    sphere_.upload(v, idx);
    v.clear(), idx.clear();
    makeSphere(12, 8, true, v, idx);
    capsule_.upload(v, idx);
    v.clear(), idx.clear();
    makeBox(v, idx);
    box_.upload(v, idx);
    v.clear(), idx.clear();
    makePlane(v, idx);
    plane_.upload(v, idx);

    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const GLsizei stride = sizeof(SpriteVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(9 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::release() {
    sphere_.release();
    capsule_.release();
    box_.release();
    plane_.release();
    if (spriteVbo_) glDeleteBuffers(1, &spriteVbo_);
    if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
    for (auto& l : lit_)
        if (l.program) glDeleteProgram(l.program), l.program = 0;
    if (spriteProgram_) glDeleteProgram(spriteProgram_);
    spriteVbo_ = spriteVao_ = spriteProgram_ = 0;
}

void SceneRenderer::quad(const Vec3& c, const Vec3& ax, const Vec3& ay, const Color& col, float alpha, float kind,
                         std::vector<SpriteVertex>& out) {
    if (alpha <= 0.002f) return;
    Vec3 p[4] = {c - ax - ay, c + ax - ay, c + ax + ay, c - ax + ay};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        out.push_back({p[i].x, p[i].y, p[i].z, uv[i][0], uv[i][1], col.r, col.g, col.b, col.a * alpha, kind});
}

void SceneRenderer::flushSprites(std::vector<SpriteVertex>& sprites, bool additive) {
    if (sprites.empty()) return;
    glUseProgram(spriteProgram_);
    glUniformMatrix4fv(spriteViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj_));
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteVertex)), sprites.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(spriteCover_, additive ? 0.45f : 1.f);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    lastSprites_ += static_cast<int>(sprites.size() / 6);
    sprites.clear();
}

void SceneRenderer::draw(Engine& engine, int width, int height, const QualitySettings& q) {
    lastShapes_ = lastSprites_ = 0;
    Scene& scene = engine.scene();
    Camera* cam = engine.rendering().mainCamera();
    Color bg = cam ? cam->background : Color{0.1f, 0.1f, 0.15f, 1.f};
    glViewport(0, 0, width, height);
    glClearColor(bg.r, bg.g, bg.b, 1.f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (!cam || !cam->gameObject()) return;

    // Everything active in the scene, gathered once.
    std::vector<Shape*> shapes;
    std::vector<Light*> lights;
    std::vector<Effect*> effects;
    std::vector<VolumetricLine*> lines;
    for (GameObject* root : scene.roots()) {
        if (!root->activeInHierarchy()) continue;
        auto s = root->getComponentsInChildren<Shape>();
        shapes.insert(shapes.end(), s.begin(), s.end());
        auto l = root->getComponentsInChildren<Light>();
        lights.insert(lights.end(), l.begin(), l.end());
        auto e = root->getComponentsInChildren<Effect>();
        effects.insert(effects.end(), e.begin(), e.end());
        auto v = root->getComponentsInChildren<VolumetricLine>();
        lines.insert(lines.end(), v.begin(), v.end());
    }

    GameObject* camObj = cam->gameObject();
    Vec3 camPos = camObj->position();
    Vec3 fwd = camObj->forward();
    Vec3 camUp = camObj->up();
    Mat4 view = glm::lookAt(camPos, camPos + fwd, camUp);
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.f;
    Mat4 proj = glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 1.f, 179.f)), aspect,
                                 std::max(cam->nearClip, 0.001f), std::max(cam->farClip, cam->nearClip + 0.01f));
    viewProj_ = proj * view;
    Vec3 right = glm::normalize(glm::cross(fwd, camUp));
    Vec3 up = glm::cross(right, fwd);

    // Lights: directional along each light object's forward; a default key
    // light when the scene has none, so a scene never renders black.
    float dirs[12] = {}, cols[12] = {};
    int nl = 0;
    for (Light* l : lights) {
        if (nl == 4) break;
        Vec3 d = glm::normalize(l->gameObject()->forward());
        dirs[nl * 3] = d.x, dirs[nl * 3 + 1] = d.y, dirs[nl * 3 + 2] = d.z;
        cols[nl * 3] = l->color.r * l->intensity, cols[nl * 3 + 1] = l->color.g * l->intensity,
                  cols[nl * 3 + 2] = l->color.b * l->intensity;
        ++nl;
    }
    if (nl == 0) {
        Vec3 d = glm::normalize(Vec3(-0.4f, -1.f, 0.3f));
        dirs[0] = d.x, dirs[1] = d.y, dirs[2] = d.z;
        cols[0] = cols[1] = cols[2] = 0.9f;
        nl = 1;
    }
    Vec3 keyDir(dirs[0], dirs[1], dirs[2]);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    for (auto& l : lit_) {
        glUseProgram(l.program);
        glUniformMatrix4fv(l.u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(l.u.lightDir, 4, dirs);
        glUniform3fv(l.u.lightCol, 4, cols);
        glUniform1i(l.u.lightCount, nl);
        glUniform3f(l.u.camPos, camPos.x, camPos.y, camPos.z);
        glUniform3f(l.u.sky, 0.42f, 0.45f, 0.55f);
        glUniform3f(l.u.ground, 0.2f, 0.17f, 0.15f);
    }
    int current = -1;
    const LitUniforms* lu = nullptr;
    auto use = [&](int pass) {
        if (pass == current) return;
        current = pass;
        glUseProgram(lit_[pass].program);
        lu = &lit_[pass].u;
    };

    auto flat = [](const Shape& s) { return s.kind == ShapeKind::Box || s.kind == ShapeKind::Plane; };
    auto drawShape = [&](const Shape& s, const Mat4& model) {
        glUniformMatrix4fv(lu->model, 1, GL_FALSE, glm::value_ptr(model));
        glUniform3f(lu->offset, s.offset.x, s.offset.y, s.offset.z);
        const Mesh* mesh = &box_;
        switch (s.kind) {
            case ShapeKind::Capsule: {
                float r = std::max(s.size.x, 0.f);
                glUniform4f(lu->shape, r, std::max(s.size.y * 0.5f - r, 0.f), 1.f, 0.f);
                mesh = &capsule_;
                break;
            }
            case ShapeKind::Sphere:
                glUniform4f(lu->shape, s.size.x, 0.f, 1.f, 0.f);
                mesh = &sphere_;
                break;
            case ShapeKind::Box:
                glUniform4f(lu->shape, 0.f, 0.f, 0.f, 0.f);
                glUniform3f(lu->scale, s.size.x, s.size.y, s.size.z);
                break;
            case ShapeKind::Plane:
                glUniform4f(lu->shape, 0.f, 0.f, 0.f, 0.f);
                glUniform3f(lu->scale, s.size.x, 1.f, s.size.z);
                mesh = &plane_;
                break;
        }
        mesh->draw();
    };

    // Opaque pass: round shapes (the fighters, near the camera) first so that
    // depth testing spares the stage behind them; the ground is the highest
    // floor (0 when there is none).
    std::stable_partition(shapes.begin(), shapes.end(), [](const Shape* s) {
        return s->kind == ShapeKind::Capsule || s->kind == ShapeKind::Sphere;
    });
    float ground = 0.f;
    bool haveGround = false;
    std::vector<Mat4> models(shapes.size());
    std::vector<char> floors(shapes.size(), 0);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        models[i] = s->gameObject()->worldMatrix();
        // Floors: planes, and low flat boxes (a ring, a platform) that shadows land on.
        float floorY = 0.f;
        bool isFloor = false;
        if (s->kind == ShapeKind::Plane) {
            floorY = Vec3(models[i] * glm::vec4(s->offset, 1.f)).y;
            isFloor = true;
        } else if (s->kind == ShapeKind::Box && !s->emissive) {
            Vec3 c = Vec3(models[i] * glm::vec4(s->offset, 1.f));
            float h = s->size.y * glm::length(Vec3(models[i][1]));
            float wide = std::min(s->size.x * glm::length(Vec3(models[i][0])), s->size.z * glm::length(Vec3(models[i][2])));
            if (h < 0.3f && c.y + h * 0.5f < 0.5f && wide > 1.f) {
                floorY = c.y + h * 0.5f;
                isFloor = true;
            }
        }
        if (isFloor) {
            floors[i] = 1;
            ground = haveGround ? std::max(ground, floorY) : floorY;
            haveGround = true;
        }
        if (s->color.a < 0.999f) continue;  // drawn with the transparent ones
        use(flat(*s) ? 1 : 0);
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(models[i]));
        glUniformMatrix3fv(lu->normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(lu->color, s->color.r, s->color.g, s->color.b, 1.f);
        glUniform1f(lu->emissive, s->emissive ? 1.f : 0.f);
        drawShape(*s, models[i]);
        ++lastShapes_;
    }

    // Planar shadows: every caster squashed onto the ground along the key
    // light (or straight down at low quality), each pixel darkened once.
    Vec3 castDir = q.shadowAlongLight ? keyDir : Vec3(0.f, -1.f, 0.f);
    if (castDir.y > -0.45f) castDir = glm::normalize(Vec3(castDir.x, -0.45f, castDir.z));
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    use(2);
    glUniform4f(lu->flatten, castDir.x, castDir.y, castDir.z, ground);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        if (!s->castShadow || floors[i]) continue;
        drawShape(*s, models[i]);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);

    // Transparent shapes after the shadows, blended.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        if (s->color.a >= 0.999f) continue;
        use(flat(*s) ? 1 : 0);
        glm::mat3 nm = glm::inverseTranspose(glm::mat3(models[i]));
        glUniformMatrix3fv(lu->normalMat, 1, GL_FALSE, glm::value_ptr(nm));
        glUniform4f(lu->color, s->color.r, s->color.g, s->color.b, s->color.a);
        glUniform1f(lu->emissive, s->emissive ? 1.f : 0.f);
        drawShape(*s, models[i]);
        ++lastShapes_;
    }
    glDisable(GL_BLEND);

    // Additive sprites: glows of emissive shapes, beams, effects.
    std::vector<SpriteVertex> sprites;
    sprites.reserve(1024);
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape* s = shapes[i];
        if (!s->emissive || s->kind == ShapeKind::Plane) continue;
        Vec3 c = Vec3(models[i] * glm::vec4(s->offset, 1.f));
        float sc = worldScale(models[i]);
        float r = (s->kind == ShapeKind::Box ? glm::length(s->size) * 0.5f : std::max(s->size.x, s->size.y * 0.5f)) * sc;
        float rr = r * 2.6f;
        quad(c, right * rr, up * rr, s->color, 0.55f, 0.f, sprites);
    }
    for (VolumetricLine* l : lines) {
        GameObject* o = l->gameObject();
        Vec3 a = o->transformPoint(l->startPos), b = o->transformPoint(l->endPos);
        Vec3 d = b - a;
        float len = glm::length(d);
        if (len < 1e-4f) continue;
        Vec3 dir = d / len;
        float w = std::max(l->lineWidth, 0.01f) * worldScale(o->worldMatrix());
        Vec3 toCam = camPos - (a + b) * 0.5f;
        Vec3 side = glm::cross(dir, toCam);
        if (glm::length(side) < 1e-5f) side = right;
        side = glm::normalize(side);
        Vec3 mid = (a + b) * 0.5f;
        // Outer glow, then the bright core; the ends reach past the points by half a width.
        quad(mid, dir * (len * 0.5f + w * 0.5f), side * w, l->color, 0.8f, 2.f, sprites);
        quad(mid, dir * (len * 0.5f + w * 0.25f), side * (w * 0.4f), l->color, 1.f, 2.f, sprites);
        quad(a, right * w * 1.2f, up * w * 1.2f, l->color, 0.9f, 0.f, sprites);
        quad(b, right * w * 1.4f, up * w * 1.4f, l->color, 0.9f, 0.f, sprites);
    }
    const float pi = 3.14159265f;
    std::vector<SpriteVertex> banners;  // alpha-blended, drawn last
    for (Effect* e : effects) {
        if (!e->playing() || isPanelEffect(*e)) continue;  // the UI draws those
        GameObject* o = e->gameObject();
        Vec3 c = o->position();
        float size = std::max(e->size, 0.01f) * worldScale(o->worldMatrix());
        float dur = std::max(e->duration, 0.01f);
        float t = e->loop ? std::fmod(e->age(), dur) / dur : std::clamp(e->age() / dur, 0.f, 1.f);
        auto seed = static_cast<uint32_t>(o->id() * 2654435761u);
        switch (e->kind) {
            case EffectKind::Burst: {
                // Sparks fly out and slow down; a flash at the start.
                float ease = 1.f - (1.f - t) * (1.f - t);
                for (int i = 0; i < q.particles; ++i) {
                    float th = hash01(seed + i * 3) * 2.f * pi, ph = std::acos(2.f * hash01(seed + i * 3 + 1) - 1.f);
                    float speed = 0.6f + 0.8f * hash01(seed + i * 3 + 2);
                    Vec3 d(std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th));
                    Vec3 p = c + d * size * speed * ease;
                    float r = size * 0.16f * (1.f - 0.6f * t);
                    quad(p, right * r, up * r, e->color, 1.f - t, 0.f, sprites);
                }
                float fr = size * (0.5f + 0.5f * t);
                quad(c, right * fr, up * fr, e->color, std::max(0.f, 1.f - t * 3.f), 0.f, sprites);
                break;
            }
            case EffectKind::Glow: {
                float pulse = 1.f + 0.08f * std::sin(e->age() * 9.f);
                float fade = std::min(1.f, e->age() * 8.f) * (e->loop ? 1.f : 1.f - t * t);
                float r = size * pulse;
                quad(c, right * r, up * r, e->color, 0.85f * fade, 0.f, sprites);
                break;
            }
            case EffectKind::Ring: {
                float r = size * (0.2f + 1.1f * t);
                quad(c, right * r, up * r, e->color, 1.f - t, 1.f, sprites);
                break;
            }
            case EffectKind::Aura: {
                // Flames rising around the object, plus a soft body glow.
                int n = std::max(4, q.particles / 2);
                float age = e->age();
                for (int i = 0; i < n; ++i) {
                    float ph = std::fmod(age * 1.4f + hash01(seed + i) , 1.f);
                    float ang = 2.f * pi * i / n + age * 0.7f;
                    Vec3 p = c + Vec3(std::cos(ang), 0.f, std::sin(ang)) * size * 0.45f + Vec3(0, ph * size * 1.8f, 0);
                    float r = size * 0.2f * (1.f - ph * 0.5f);
                    quad(p, right * r, up * r * 1.5f, e->color, std::sin(ph * pi) * 0.5f, 0.f, sprites);
                }
                float gr = size * 0.9f;
                quad(c + Vec3(0, size * 0.5f, 0), right * gr * 0.7f, up * gr * 1.2f, e->color, 0.22f, 0.f, sprites);
                break;
            }
            case EffectKind::Wave: {
                // A shock ring along the ground.
                float r = size * (0.3f + 2.f * t);
                Vec3 gc(c.x, std::max(ground, c.y - 0.f) + 0.03f, c.z);
                quad(gc, Vec3(r, 0, 0), Vec3(0, 0, r), e->color, 1.f - t, 1.f, sprites);
                quad(gc, Vec3(r * 0.8f, 0, 0), Vec3(0, 0, r * 0.8f), e->color, (1.f - t) * 0.35f, 0.f, sprites);
                break;
            }
            case EffectKind::Banner: {
                // A band that sweeps open, holds, then fades.
                float open = std::min(1.f, t * 5.f);
                float fade = t > 0.7f ? (1.f - t) / 0.3f : 1.f;
                quad(c, right * size * 2.f * open, up * size * 0.35f, e->color, fade * 0.9f, 3.f, banners);
                break;
            }
        }
    }
    flushSprites(sprites, true);
    flushSprites(banners, false);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace vk::sdl
