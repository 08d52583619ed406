#pragma once
// Rendering settings (quality, target frame rate), cameras with a field of view, and the hook to a renderer.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class Rendering {
public:
    explicit Rendering(Engine& engine) : engine_(engine) {}
    void present();
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
