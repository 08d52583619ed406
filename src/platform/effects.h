#pragma once
// Volumetric lines (beams) and effect objects (particle bursts, glows,
// rings, banners) that play from their start each time their object is shown.
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;

// A glowing line from startPos to endPos in the object's local space.
class VolumetricLine : public ComponentOf<VolumetricLine> {
public:
    static constexpr const char* kTypeName = "VolumetricLine";
    float lineWidth = 1.f;
    Vec3 startPos{0.f};
    Vec3 endPos{0.f, 0.f, 1.f};
    Color color{0.4f, 0.8f, 1.f, 1.f};
};

// Shield: the flash of a guard that took a strike.
enum class EffectKind { Burst, Glow, Ring, Aura, Wave, Banner, Shield };

// Plays for `duration` seconds from its start each time its object becomes
// active in the hierarchy (looping effects start over too): hiding an object
// and showing it again replays its banner, impact or aura. A copy made from
// a template starts fresh.
class Effect : public ComponentOf<Effect> {
public:
    static constexpr const char* kTypeName = "Effect";
    EffectKind kind = EffectKind::Burst;
    Color color{1.f, 0.8f, 0.3f, 1.f};
    float size = 1.f;
    float duration = 0.5f;
    bool loop = false;
    // What an impact throws up, for the front end: sparks (1 the usual
    // count) and dust from the floor beneath it (0 none).
    float sparks = 1.f;
    float dust = 0.f;
    // Seconds since it last started (scaled time); plays counts the starts.
    float age() const { return age_; }
    int plays() const { return plays_; }
    bool playing() const { return loop || age_ < duration; }
    void activeChanged(bool active) override;
    void attached() override;
    void detached() override;

private:
    friend class Effects;
    float age_ = 0.f;
    int plays_ = 0;
};

class Effects {
public:
    explicit Effects(Engine& engine) : engine_(engine) {}
    // Ages every active effect (called by the engine's animation update).
    void update(float dt);
    void add(Effect* e);
    void remove(Effect* e);
    // Every live effect, active or not, in attach order (for drawing).
    const std::vector<Effect*>& all() const { return effects_; }
    Engine& engine() const { return engine_; }
    // An effect's object became active in the hierarchy, or stopped being.
    void activeChanged(Effect* e, bool active);

private:
    Engine& engine_;
    std::vector<Effect*> effects_;
    // Those on an active object: the only ones that age, and far fewer.
    std::vector<Effect*> active_;
};

}  // namespace vk
