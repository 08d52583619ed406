#pragma once
// 3D physics: rigid bodies, sphere colliders, trigger contacts and
// collisions, a collision switch per layer pair, constant forces, instant
// velocity changes, the kinematic switch and collision detection modes.
//
// Each physics step (PhysicsWorld::step, called by the engine after the
// behaviours' fixedUpdate): integrate the bodies, then find the collider
// pairs that start to overlap this step and call, on the behaviours of both
// colliders' objects, onTriggerEnter (when either collider is a trigger) or
// onCollisionEnter (both solid, at least one on a moving body) once per start
// of contact. Pairs are visited in a fixed order, so the same inputs give the
// same contacts in the same order.
#include <bitset>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;
class Rigidbody;

enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic };

class Collider : public Component {
public:
    bool isTrigger = false;
    bool enabled = true;
    // The body that moves this collider: on its own object or the nearest parent.
    Rigidbody* attachedRigidbody() const;
    void attached() override;
    void detached() override;
};

class SphereCollider : public ComponentOf<SphereCollider, Collider> {
public:
    static constexpr const char* kTypeName = "SphereCollider";
    Vec3 center{0.f};  // local
    float radius = 0.5f;
    Vec3 worldCenter() const;
    // Radius scaled by the largest world scale axis.
    float worldRadius() const;
};

class Rigidbody : public ComponentOf<Rigidbody> {
public:
    static constexpr const char* kTypeName = "Rigidbody";
    float mass = 1.f;
    Vec3 velocity{0.f};  // world units per second
    bool isKinematic = false;
    bool useGravity = false;
    CollisionDetection collisionDetectionMode = CollisionDetection::Discrete;
    // An instant change of velocity, whatever the mass (world axes).
    void addVelocityChange(const Vec3& dv) { velocity += dv; }
    // A force for this step only (world axes), in newtons.
    void addForce(const Vec3& f) { pendingForce_ += f; }
    void attached() override;
    void detached() override;

private:
    friend class PhysicsWorld;
    Vec3 pendingForce_{0.f};
};

// A force applied every physics step; relativeForce is in the body's own axes.
class ConstantForce : public ComponentOf<ConstantForce> {
public:
    static constexpr const char* kTypeName = "ConstantForce";
    Vec3 force{0.f};
    Vec3 relativeForce{0.f};
};

struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr;  // its object
    Rigidbody* rigidbody = nullptr;    // its body, if any
    Vec3 point{0.f};
    Vec3 relativeVelocity{0.f};
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    Engine& engine() const { return engine_; }

    void step(float dt);

    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    Vec3 gravity{0.f, -9.81f, 0.f};

    // Registration (colliders and bodies do this themselves).
    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* b);
    void remove(Rigidbody* b);
    size_t colliderCount() const { return colliders_.size(); }

private:
    Engine& engine_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::bitset<32 * 32> ignore_;
    // Pairs overlapping at the end of the last step (by collider), for enter detection.
    std::vector<std::pair<const Collider*, const Collider*>> touching_;
};

}  // namespace vk
