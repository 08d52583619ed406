#pragma once
// Input: named hardware axes and keys, virtual axes, connected controllers.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class Input {
public:
    explicit Input(Engine& engine) : engine_(engine) {}
    void beginFrame();
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
