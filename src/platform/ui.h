#pragma once
// User-interface widgets and the selection service.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class Ui {
public:
    explicit Ui(Engine& engine) : engine_(engine) {}
    
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
