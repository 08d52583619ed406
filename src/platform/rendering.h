#pragma once
// Rendering settings (quality level, target frame rate), cameras with a
// field of view, the shapes that make up what is drawn, and the hook to a
// renderer (none headless).
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;

class Camera : public ComponentOf<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500.f;
    int depth = 0;  // the active camera with the highest depth draws
    bool enabled = true;
    Color background{0.1f, 0.1f, 0.15f, 1.f};
    // Live cameras are known to Rendering from attach to detach.
    void attached() override;
    void detached() override;
};

enum class ShapeKind { Capsule, Sphere, Box, Plane };

// A lit, shaded primitive drawn at its object's world placement. A capsule
// runs along the object's local +y over `size.y`, with radius `size.x`.
class Shape : public ComponentOf<Shape> {
public:
    static constexpr const char* kTypeName = "Shape";
    ShapeKind kind = ShapeKind::Box;
    Vec3 size{1.f};
    Vec3 offset{0.f};  // local
    Color color{0.8f, 0.8f, 0.8f, 1.f};
    bool castShadow = true;
    bool emissive = false;
};

class Light : public ComponentOf<Light> {
public:
    static constexpr const char* kTypeName = "Light";
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;  // directional, along the object's forward
};

// Wire shapes drawn over the scene in a last pass, for tools that show
// what the game cannot (the training overlays' hit volumes, a replay
// viewer). The renderer asks every source for its shapes only when it draws
// a frame: a run without a renderer (headless) never asks, so sources cost
// nothing there.
struct WireSphere {
    Vec3 center{0.f};  // world
    float radius = 0.5f;
    Color color{1.f, 1.f, 1.f, 1.f};
};

class DebugDraw {
public:
    void sphere(const Vec3& center, float radius, const Color& color) { spheres_.push_back({center, radius, color}); }
    void clear() { spheres_.clear(); }
    const std::vector<WireSphere>& spheres() const { return spheres_; }

private:
    std::vector<WireSphere> spheres_;
};

class DebugDrawSource {
public:
    virtual ~DebugDrawSource() = default;
    // Adds this frame's shapes.
    virtual void drawDebug(DebugDraw& out) = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Engine& engine) = 0;
};

class Rendering {
public:
    explicit Rendering(Engine& engine) : engine_(engine) {}
    Engine& engine() const { return engine_; }

    // Quality level 0 (fastest) to 5 (best).
    int qualityLevel() const { return quality_; }
    void setQualityLevel(int q) { quality_ = q < 0 ? 0 : (q > 5 ? 5 : q); }
    // Frames per second the main loop aims at; -1 means as fast as possible.
    int targetFrameRate() const { return targetFps_; }
    void setTargetFrameRate(int fps) { targetFps_ = fps; }

    // The camera that draws: the enabled Camera on an object active in the
    // hierarchy with the highest depth (the first attached among equals).
    Camera* mainCamera() const;
    const std::vector<Camera*>& cameras() const { return cameras_; }
    void add(Camera* c);
    void remove(Camera* c);

    void setRenderer(Renderer* r) { renderer_ = r; }
    bool hasRenderer() const { return renderer_ != nullptr; }
    void present();

    // Debug-draw sources register while they have something to show.
    void addDebugSource(DebugDrawSource* s);
    void removeDebugSource(DebugDrawSource* s);
    // The renderer's last pass: the list cleared, then filled by every source.
    const DebugDraw& gatherDebugDraw();

private:
    Engine& engine_;
    int quality_ = 3;
    int targetFps_ = 60;
    Renderer* renderer_ = nullptr;
    std::vector<Camera*> cameras_;
    std::vector<DebugDrawSource*> debugSources_;
    DebugDraw debugDraw_;
};

}  // namespace vk
