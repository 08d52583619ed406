#pragma once
// Skeletal animation state machines (Animator components) and their clips.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    void update(float dt);
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
