#pragma once
// Rendering settings (quality level, target frame rate), cameras with a
// field of view, the shapes that make up what is drawn, and the hook to a
// renderer (none headless).
#include <cstdint>
#include <functional>
#include <memory>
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

// A surface pattern the front end paints on a shape (floors above all), in
// its colour and `patternColor`, one repeat every `patternScale` world units.
enum class SurfacePattern { None, Tiles, Checker, Planks, Stone, Sand, Grid, Hex, Plates, Grass, Rings };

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
    bool visible = true;  // false: kept (a marker, a volume) but not drawn
    SurfacePattern pattern = SurfacePattern::None;
    Color patternColor{0.5f, 0.5f, 0.5f, 1.f};
    float patternScale = 2.f;
};

// One vertex of a skinned mesh in its bind pose, in the space of the object
// that owns the bones (a fighter's root): it follows bone[0] by `weight`
// and bone[1] by the rest, which is how the limbs blend at the joints.
struct SkinVertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    Color color{0.8f, 0.8f, 0.8f, 1.f};
    uint8_t bone[2]{0, 0};
    float weight = 1.f;
};

struct SkinMeshData {
    std::vector<SkinVertex> vertices;
    std::vector<uint32_t> indices;  // triangles
    // Per bone: from the bind space into the bone's own space.
    std::vector<Mat4> inverseBind;
};

// A mesh drawn over bones (skinned by the front end's vertex shader). The
// geometry is made on first use by the builder and shared with every copy
// of the component, so a run that draws nothing never makes it.
class SkinnedMesh : public ComponentOf<SkinnedMesh> {
public:
    static constexpr const char* kTypeName = "SkinnedMesh";
    std::vector<ObjRef> bones;  // index = SkinVertex::bone
    bool castShadow = true;

    // `make(detail)`: detail 0 is the mesh as seen, 1 a coarse one for
    // shadows and the fastest quality level (same bones, no small details).
    void setBuilder(std::function<SkinMeshData(int detail)> make);
    // The geometry (built now if it was not yet); null without a builder.
    std::shared_ptr<const SkinMeshData> data(int detail = 0) const;
    bool built() const { return lazy_ && (lazy_->data[0] || lazy_->data[1]); }
    // Per bone: its world placement times its inverse bind (missing bones
    // keep the bind pose of the mesh's parent).
    void skinMatrices(std::vector<Mat4>& out) const;
    // Where the front end draws vertex i now (world space).
    Vec3 skinnedPosition(size_t i) const;
    void visitRefs(RefVisitor& v) override { v(bones); }

private:
    struct Lazy {
        std::function<SkinMeshData(int)> make;
        std::shared_ptr<const SkinMeshData> data[2];
    };
    std::shared_ptr<Lazy> lazy_;
};

// What a stage shows beyond its floor: a sky gradient, a sun or moon,
// stars, and layers of distant silhouettes standing on the horizon.
enum class SkylineKind { Mountains, Hills, City, Spires, Trees, Crystals, Domes, Waves, Pagodas, Chimneys };

struct SkylineLayer {
    SkylineKind kind = SkylineKind::Mountains;
    Color color{0.2f, 0.22f, 0.3f, 1.f};
    float distance = 180.f;  // from the fighting line, world units
    float height = 30.f;     // tallest peaks
    uint32_t seed = 1;
};

class Sky : public ComponentOf<Sky> {
public:
    static constexpr const char* kTypeName = "Sky";
    Color zenith{0.25f, 0.4f, 0.7f, 1.f};
    Color horizon{0.75f, 0.8f, 0.85f, 1.f};
    Color ground{0.35f, 0.33f, 0.3f, 1.f};  // below the horizon, and what the floor fades to
    Vec3 sunDirection{0.f, 0.3f, 1.f};      // towards the sun, in this object's space
    Color sunColor{1.f, 0.95f, 0.8f, 1.f};
    float sunSize = 0.f;  // angular radius in degrees; 0: no sun
    float stars = 0.f;    // 0 to 1
    float fogStart = 60.f, fogEnd = 160.f;  // floor distance from the camera that fades to `ground`
    // Hemisphere ambient of lit surfaces.
    Color ambientSky{0.42f, 0.45f, 0.55f, 1.f};
    Color ambientGround{0.2f, 0.17f, 0.15f, 1.f};
    std::vector<SkylineLayer> layers;
};

// Presentation cues the game raises and only the picture follows: the
// simulation never reads them back, so a headless fight is the same fight.
struct PresentationState {
    float shake = 0.f;        // current strength (world units of camera jolt)
    float shakeTime = 0.f;    // seconds left
    float freeze = 0.f;       // seconds left of a held picture
    bool freezeStart = false; // the picture to hold is the next one
    float intro = 0.f;        // seconds left of the round-intro camera sweep
    float introLength = 0.f;
    float impactFlash = 0.f;  // strength of the last hit, for its sparks
    uint64_t impacts = 0;     // hits since start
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
    void add(Camera* c);
    void remove(Camera* c);

    void setRenderer(Renderer* r) { renderer_ = r; }
    void present();

    // A hit landed with this strength (the impact slow-motion factor: 1 a
    // first hit, 2 a heavy one, 4 a knock-out): heavy hits shake the view,
    // a knock-out holds the picture for a moment.
    void cueImpact(float strength);
    // A round begins: the camera sweeps in for `seconds`.
    void cueRoundIntro(float seconds = 1.6f);
    PresentationState& presentation() { return presentation_; }
    const PresentationState& presentation() const { return presentation_; }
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
    PresentationState presentation_;
    std::vector<DebugDrawSource*> debugSources_;
    DebugDraw debugDraw_;
};

// Raises the round intro when its object is shown (put on the "Round N"
// banner, which every round start shows anew).
class RoundIntroCue : public ComponentOf<RoundIntroCue> {
public:
    static constexpr const char* kTypeName = "RoundIntroCue";
    float seconds = 1.6f;
    void activeChanged(bool active) override;
};

}  // namespace vk
