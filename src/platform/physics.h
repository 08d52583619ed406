#pragma once
// 3D physics: rigid bodies, sphere colliders, contacts, layer collision switches.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine) : engine_(engine) {}
    void step(float dt);
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
