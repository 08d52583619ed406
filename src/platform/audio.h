#pragma once
// Audio: sound clips by name and sound sources with volume and one-shot playback.
// (Skeleton: the facility issue fills this in behind the same names.)

namespace vk {

class Engine;

class Audio {
public:
    explicit Audio(Engine& engine) : engine_(engine) {}
    
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
};

}  // namespace vk
