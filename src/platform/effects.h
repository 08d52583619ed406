#pragma once
// Volumetric lines and effect objects that replay when shown.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class Effects {
public:
    explicit Effects(Engine& engine) : engine_(engine) {}
    
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
