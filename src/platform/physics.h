#pragma once
// 3D physics: rigid bodies, sphere colliders, trigger contacts and
// collisions, a collision switch per layer pair, constant forces, instant
// velocity changes, the kinematic switch and collision detection modes.
//
// Each physics step (PhysicsWorld::step, called by the engine after the
// behaviours' fixedUpdate):
//   1. integrate the bodies: velocity += (forces / mass + gravity) * dt, then
//      the body's object moves by velocity * dt in world space;
//   2. find the collider pairs that start to overlap this step (not touching
//      at the end of the previous step); a continuous body is swept over the
//      step, so a fast ball cannot jump over a small volume;
//   3. push apart overlapping solid pairs that involve a dynamic body: no
//      bounce, only the approaching part of the velocity goes; a lasting
//      contact that is pressed together holds (the two keep their places
//      relative to each other and share one speed), so two balls pushed at
//      each other press together and the stronger push wins;
//   4. call, on the behaviours of both colliders' objects, onTriggerEnter
//      (when either collider is a trigger) or onCollisionEnter (both solid,
//      at least one on a dynamic body) once per start of contact.
// Pairs are visited in collider registration order, so the same inputs give
// the same contacts in the same order. Callbacks may deactivate objects,
// destroy them or disable colliders: a collider switched off, hidden or
// marked for destruction by a callback gives no further callbacks in that
// step. A body's motion is swept; a move by placement (a teleport) is not.
#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace vk {

class Engine;
class Rigidbody;
class SphereCollider;

// Discrete tests the placement at the end of the step only. Continuous and
// ContinuousDynamic both sweep the body's motion over the step against every
// other collider.
enum class CollisionDetection { Discrete, Continuous, ContinuousDynamic };

class Collider : public Component {
public:
    bool isTrigger = false;
    bool enabled = true;
    // Prefer this to writing `enabled`: switching off here ends the
    // collider's contacts at once, so off and on again before the next step
    // still counts as a new contact (hiding and showing the object does the
    // same by itself).
    void setEnabled(bool e);
    // The body that moves this collider: on its own object or the nearest parent.
    Rigidbody* attachedRigidbody() const;
    void attached() override;
    void detached() override;
    void activeChanged(bool active) override;

private:
    friend class PhysicsWorld;
    uint64_t contactId_ = 0;  // renewed whenever the collider goes off; pairs are keyed by it
    bool registered_ = false;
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
    // A kinematic body is moved only by its object's placement; its
    // colliders still find contacts. It keeps no velocity.
    bool isKinematic = false;
    bool useGravity = false;
    CollisionDetection collisionDetectionMode = CollisionDetection::Discrete;
    // Switching to kinematic also stops the body, so kinematic and back
    // leaves it at rest.
    void setKinematic(bool kinematic);
    // An instant change of velocity, whatever the mass (world axes).
    void addVelocityChange(const Vec3& dv) { velocity += dv; }
    // A force for the next step only (world axes), in newtons.
    void addForce(const Vec3& f) { pendingForce_ += f; }
    void attached() override;
    void detached() override;

private:
    friend class PhysicsWorld;
    Vec3 pendingForce_{0.f};
    bool registered_ = false;
};

// A force applied every physics step to the body on the same object, as
// force / mass acceleration; relativeForce is in the body's own axes.
class ConstantForce : public ComponentOf<ConstantForce> {
public:
    static constexpr const char* kTypeName = "ConstantForce";
    Vec3 force{0.f};
    Vec3 relativeForce{0.f};
};

struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // its object
    Rigidbody* rigidbody = nullptr;    // its body, if any
    Vec3 point{0.f};                   // where the two spheres meet (world)
    Vec3 relativeVelocity{0.f};        // the other body's velocity minus this one's
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    Engine& engine() const { return engine_; }

    void step(float dt);

    // Symmetric switch per layer pair (layers 0-31; others are ignored).
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;
    Vec3 gravity{0.f, -9.81f, 0.f};

    // Registration (colliders and bodies do this themselves).
    void add(Collider* c);
    void remove(Collider* c);
    void add(Rigidbody* b);
    void remove(Rigidbody* b);
    size_t colliderCount() const { return colliderCount_; }
    size_t bodyCount() const { return bodies_.size(); }
    // Pairs touching at the end of the last step.
    size_t touchingCount() const { return touching_.size(); }

    // A fresh contact key for a collider that went off.
    uint64_t newContactId() { return nextContactId_++; }

private:
    // One collider taking part in this step.
    struct Entry {
        Collider* collider;
        const SphereCollider* sphere;
        GameObject* object;
        Rigidbody* body;  // null for a static collider
        uint64_t contactId;
        uint32_t mask;    // layers this collider's layer meets
        int index;        // slot in colliders_
        int bodyIndex;    // slot in stepBodies_, or -1
        int layer;
        bool trigger;
        bool dynamic;     // on a non-kinematic body
        bool swept;       // continuous body that moved this step
        Vec3 start;       // world centre before the step's motion
        Vec3 end;         // world centre after it
        float radius;
    };
    struct Contact {
        int a, b;  // entries, a before b in registration order
        float toi;  // fraction of the step at which they met
        bool trigger;
        bool enter;
    };
    struct StepBody {
        Rigidbody* body;
        GameObject* object;
        bool dynamic;
        bool swept;
        Vec3 delta;       // this step's motion (world)
        Vec3 velocity;    // after integration, before contacts changed it
        Vec3 correction;  // separation moves gathered this step
    };

    // An object met while placing this step's colliders: its world matrix,
    // the nearest body at or above it and whether it is about to go.
    struct Node {
        const GameObject* object;
        Mat4 world;
        int bodyIndex;
        bool doomed;
    };
    // What the pair loop reads first, packed apart from the rest of an
    // entry: a sphere around the collider's whole path over the step.
    struct Hot {
        Vec3 mid;
        float bound;
        uint32_t mask;
        int layer;
    };

    void integrateVelocities(float dt);
    int node(const GameObject* o);
    void gatherEntries();
    void findContacts();
    void separate();
    void dispatch();
    bool stillLive(const Entry& e) const;
    void compact();

    Engine& engine_;
    std::vector<Collider*> colliders_;  // registration order; null slots only while a step dispatches
    std::vector<const SphereCollider*> spheres_;  // beside colliders_; null for other shapes
    std::vector<Rigidbody*> bodies_;
    size_t colliderCount_ = 0;
    std::bitset<32 * 32> ignore_;
    uint32_t meets_[32];
    // Pairs (by contact id, smaller first) touching at the end of the last step, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> touching_;
    uint64_t nextContactId_ = 1;
    bool stepping_ = false;
    bool slotsDirty_ = false;
    // Scratch of one step, kept to avoid allocating every step.
    std::vector<Entry> entries_;
    std::vector<StepBody> stepBodies_;
    std::vector<Contact> contacts_;
    std::vector<std::pair<uint64_t, uint64_t>> nextTouching_;
    std::vector<std::pair<const GameObject*, int>> bodyLookup_;
    std::vector<Node> nodes_;
    std::vector<int> nodeTable_;  // open addressing into nodes_, -1 for free
    std::vector<Hot> hot_;
};

}  // namespace vk
