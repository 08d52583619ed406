#include "engine/sdl/debug_draw_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/sdl/gl_util.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "platform/rendering.h"

namespace vk::sdl {

namespace {

const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec4 a_col;
out vec4 v_col;
void main() {
    v_col = a_col;
    gl_Position = vec4(a_pos, 0.0, 1.0);
}
)";

const char* kFs = R"(#version 330 core
in vec4 v_col;
out vec4 o_col;
void main() { o_col = v_col; }
)";

constexpr int kSegments = 48;
constexpr float kOutlinePx = 3.f;
constexpr float kHaloPx = 6.f;  // a dark edge under each outline: it reads on light and dark stages alike
constexpr Color kHalo{0.f, 0.f, 0.f, 1.f};
constexpr float kHaloAlpha = 0.45f;
constexpr float kRingPx = 1.5f;
constexpr float kRingAlpha = 0.7f;
constexpr float kFillAlpha = 0.12f;
constexpr float kPi = 3.14159265f;

struct View {
    Mat4 viewProj;
    float w, h;
    // Pixel position (y down) of a world point; false behind the camera.
    bool pixel(const Vec3& p, Vec2& out) const {
        const Vec4 c = viewProj * Vec4(p, 1.f);
        if (c.w <= 1e-4f) return false;
        out = {(c.x / c.w * 0.5f + 0.5f) * w, (0.5f - c.y / c.w * 0.5f) * h};
        return true;
    }
    void vertex(std::vector<float>& out, const Vec2& px, const Color& c, float alpha) const {
        out.insert(out.end(), {px.x / w * 2.f - 1.f, 1.f - px.y / h * 2.f, c.r, c.g, c.b, c.a * alpha});
    }
};

// A closed line through `pts` (pixels), `width` pixels wide, as triangles.
void loop(const View& v, const std::vector<Vec2>& pts, float width, const Color& c, float alpha,
          std::vector<float>& out) {
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len < 1e-4f) continue;
        d /= len;
        // Each piece reaches half a width past its ends, so the joints close.
        const Vec2 along = d * (width * 0.5f), across = Vec2(-d.y, d.x) * (width * 0.5f);
        const Vec2 q[4] = {a - along - across, a - along + across, b + along + across, b + along - across};
        for (int k : {0, 1, 2, 0, 2, 3}) v.vertex(out, q[k], c, alpha);
    }
}

// The points of a circle of radius r about c in the plane of axes u and w.
bool ring(const View& v, const Vec3& c, float r, const Vec3& u, const Vec3& w, std::vector<Vec2>& pts) {
    pts.clear();
    for (int i = 0; i < kSegments; ++i) {
        const float t = 2.f * kPi * static_cast<float>(i) / kSegments;
        Vec2 p;
        if (!v.pixel(c + (u * std::cos(t) + w * std::sin(t)) * r, p)) return false;
        pts.push_back(p);
    }
    return true;
}

}  // namespace

bool DebugDrawRenderer::init(std::string& why) {
    program_ = buildProgram(kVs, kFs, why);
    if (!program_) return false;
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = 6 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void DebugDrawRenderer::release() {
    if (vbo_) glDeleteBuffers(1, &vbo_), vbo_ = 0;
    if (vao_) glDeleteVertexArrays(1, &vao_), vao_ = 0;
    if (program_) glDeleteProgram(program_), program_ = 0;
}

void DebugDrawRenderer::draw(Engine& engine, const Mat4& viewProj, int width, int height) {
    const DebugDraw& list = engine.rendering().gatherDebugDraw();
    Camera* cam = engine.rendering().mainCamera();
    if (list.spheres().empty() || !cam || !cam->gameObject() || !program_ || width <= 0 || height <= 0) return;

    const View v{viewProj, static_cast<float>(width), static_cast<float>(height)};
    // The camera's axes as that view has them: a perspective view-projection
    // is the projection's scale times the view's rows, and its w row is the
    // eye's distance along the forward axis (glm's lookAt and perspective).
    auto row = [&](int r) { return Vec3(viewProj[0][r], viewProj[1][r], viewProj[2][r]); };
    if (glm::length(row(3)) < 1e-6f || glm::length(row(0)) < 1e-6f || glm::length(row(1)) < 1e-6f) return;
    const Vec3 fwd = glm::normalize(row(3));
    const Vec3 right = glm::normalize(row(0));
    const Vec3 up = glm::normalize(row(1));
    // The equator and a meridian turned toward the camera, so neither is seen edge on.
    Vec3 flatFwd(fwd.x, 0.f, fwd.z);
    flatFwd = glm::length(flatFwd) > 1e-4f ? glm::normalize(flatFwd) : Vec3(0.f, 0.f, 1.f);
    const Vec3 flatRight = glm::normalize(glm::cross(flatFwd, Vec3(0.f, 1.f, 0.f)));
    const Vec3 tiltedUp = glm::normalize(Vec3(0.f, 1.f, 0.f) + flatFwd * 0.6f);
    const Vec3 turned = glm::normalize(flatFwd + flatRight * 0.8f);

    fills_.clear();
    rings_.clear();
    outlines_.clear();
    std::vector<Vec2>& pts = pts_;
    int drawn = 0;
    for (const WireSphere& s : list.spheres()) {
        if (!(s.radius > 0.f)) continue;
        if (!ring(v, s.center, s.radius, right, up, pts)) continue;
        ++drawn;
        // The fill: a fan from the centre.
        Vec2 mid;
        if (v.pixel(s.center, mid))
            for (size_t i = 0; i < pts.size(); ++i) {
                v.vertex(fills_, mid, s.color, kFillAlpha);
                v.vertex(fills_, pts[i], s.color, kFillAlpha);
                v.vertex(fills_, pts[(i + 1) % pts.size()], s.color, kFillAlpha);
            }
        loop(v, pts, kHaloPx, kHalo, kHaloAlpha, fills_);
        loop(v, pts, kOutlinePx, s.color, 1.f, outlines_);
        if (ring(v, s.center, s.radius, flatRight, tiltedUp, pts)) loop(v, pts, kRingPx, s.color, kRingAlpha, rings_);
        if (ring(v, s.center, s.radius, turned, Vec3(0.f, 1.f, 0.f), pts))
            loop(v, pts, kRingPx, s.color, kRingAlpha, rings_);
    }
    if (drawn == 0) return;
    // Fills under rings under outlines; among outlines, the list's order
    // (later shapes on top).
    all_.clear();
    all_.insert(all_.end(), fills_.begin(), fills_.end());
    all_.insert(all_.end(), rings_.begin(), rings_.end());
    all_.insert(all_.end(), outlines_.begin(), outlines_.end());

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all_.size() * sizeof(float)), all_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(all_.size() / 6));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace vk::sdl
