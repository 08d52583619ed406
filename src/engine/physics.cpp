/*
 * Moves rigid bodies and finds touching spheres, one step at a time. A step turns forces into
 * velocities, records where each sphere starts and will end, moves the bodies, finds the touching
 * pairs, pushes solid pairs apart and then calls the enter callbacks. The phases share per-step
 * arrays that refer to each other by index, so their order matters. The sorted list of touching
 * pairs is carried over to the next step, and it decides which contacts are new. Callbacks run
 * last and may switch off or remove colliders, so each delivery checks its two sides again.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace vk {

namespace {

// A body lighter than this would turn a force into an unbounded speed.
constexpr float kMinMass = 1e-6f;

// Two spheres that touched stay touching while their gap is within this
// share of their radii: a pair pushed apart to exactly touching must not
// flicker out and in again through rounding.
float contactSlop(float radii) { return radii * 1e-3f + 1e-5f; }

bool pendingDestruction(const GameObject* o) {
    for (; o; o = o->parent())
        if (o->destroyed()) return true;
    return false;
}

// A sphere stays a sphere under uneven scale, so the largest axis counts: scale (1,3,2) turns a
// radius of 0.5 into 1.5. Squares are compared to need one square root.
float maxAxisScale(const Mat4& m) {
    float x = glm::dot(Vec3(m[0]), Vec3(m[0]));
    float y = glm::dot(Vec3(m[1]), Vec3(m[1]));
    float z = glm::dot(Vec3(m[2]), Vec3(m[2]));
    return std::sqrt(std::max({x, y, z}));
}

// First moment in [0, 1] at which two spheres whose centres move linearly
// from start to end over the step are within `radii` of each other; -1 if
// they never are.
float sweptContact(const Vec3& startA, const Vec3& endA, const Vec3& startB, const Vec3& endB, float radii) {
    const Vec3 d0 = startA - startB;
    const Vec3 m = (endA - endB) - d0;  // relative motion over the step
    const float r2 = radii * radii;
    const float c = glm::dot(d0, d0) - r2;
    // Already within reach at the start, so they meet at moment 0 whichever way they move.
    if (c <= 0.f) return 0.f;
    const float a = glm::dot(m, m);
    const float b = glm::dot(d0, m);
    if (a <= 0.f || b >= 0.f) return -1.f;  // no relative motion, or moving apart
    const float disc = b * b - a * c;
    if (disc < 0.f) return -1.f;
    // The smaller root of a·t² + 2b·t + c = 0, the moment of entering. With start offset (4,0,0),
    // motion (-8,0,0) and radii 2: c = 12, a = 64, b = -32, disc = 256, so t = (32 - 16) / 64 =
    // 0.25, where the gap between centres is 4 - 2 = 2.
    const float t = (-b - std::sqrt(disc)) / a;
    return t <= 1.f ? std::max(t, 0.f) : -1.f;
}

}  // namespace

// --- components ----------------------------------------------------------------------

void Collider::setEnabled(bool e) {
    // Contacts are remembered by id. With a new one, the old pairs no longer match, so a collider
    // switched on again while touching reports a fresh enter.
    if (enabled && !e && registered_) contactId_ = engine().physics().newContactId();
    enabled = e;
}

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object, so the nearest body upwards wins.
    for (GameObject* o = gameObject(); o; o = o->parent())
        if (auto* b = o->getComponent<Rigidbody>()) return b;
    return nullptr;
}

void Collider::attached() {
    registered_ = false;  // a clone carries its original's flag
    engine().physics().add(this);
}

void Collider::detached() { engine().physics().remove(this); }

void Collider::activeChanged(bool active) {
    // As in setEnabled: touching again after reactivation must count as a new contact.
    if (!active && registered_) contactId_ = engine().physics().newContactId();
}

Vec3 SphereCollider::worldCenter() const { return gameObject()->transformPoint(center); }

float SphereCollider::worldRadius() const { return radius * maxAxisScale(gameObject()->worldMatrix()); }

void Rigidbody::setKinematic(bool kinematic) {
    // A kinematic body is not driven by forces, so no speed or waiting force may survive to act
    // once it turns dynamic again.
    if (kinematic) {
        velocity = Vec3(0.f);
        pendingForce_ = Vec3(0.f);
    }
    isKinematic = kinematic;
}

void Rigidbody::attached() {
    registered_ = false;
    // A force waiting on the original must not act on a clone too.
    pendingForce_ = Vec3(0.f);
    engine().physics().add(this);
}

void Rigidbody::detached() { engine().physics().remove(this); }

// --- world ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) { std::fill(std::begin(meets_), std::end(meets_), ~0u); }

PhysicsWorld::~PhysicsWorld() = default;

// The same rule is kept in two forms, a table for queries and bit masks for the pair loop, and
// both are written for both orders. Ignoring layers 3 and 5 clears bit 5 of meets_[3] and bit 3 of
// meets_[5]. Layers outside 0 to 31 are left alone.
void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    ignore_[static_cast<size_t>(a * 32 + b)] = ignore;
    ignore_[static_cast<size_t>(b * 32 + a)] = ignore;
    if (ignore) {
        meets_[a] &= ~(1u << b);
        meets_[b] &= ~(1u << a);
    } else {
        meets_[a] |= 1u << b;
        meets_[b] |= 1u << a;
    }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return ignore_[static_cast<size_t>(a * 32 + b)];
}

void PhysicsWorld::add(Collider* c) {
    if (!c || c->registered_) return;
    c->registered_ = true;
    c->contactId_ = newContactId();
    colliders_.push_back(c);
    // A collider that is not a sphere gets a null here, and gatherEntries passes over such a slot.
    spheres_.push_back(dynamic_cast<const SphereCollider*>(c));
    ++colliderCount_;
}

void PhysicsWorld::remove(Collider* c) {
    if (!c || !c->registered_) return;
    c->registered_ = false;
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it == colliders_.end()) return;
    --colliderCount_;
    const auto at = it - colliders_.begin();
    // While callbacks run, slots keep their places: the step still refers to them.
    if (stepping_) {
        *it = nullptr;
        spheres_[static_cast<size_t>(at)] = nullptr;
        slotsDirty_ = true;
    } else {
        colliders_.erase(it);
        spheres_.erase(spheres_.begin() + at);
    }
}

void PhysicsWorld::add(Rigidbody* b) {
    if (!b || b->registered_) return;
    b->registered_ = true;
    bodies_.push_back(b);
}

void PhysicsWorld::remove(Rigidbody* b) {
    if (!b || !b->registered_) return;
    b->registered_ = false;
    // Erased at once even during callbacks, because dispatch reads the values copied into
    // stepBodies_ and not the body pointers held there.
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
}

void PhysicsWorld::compact() {
    if (!slotsDirty_) return;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), nullptr), colliders_.end());
    spheres_.erase(std::remove(spheres_.begin(), spheres_.end(), nullptr), spheres_.end());
    slotsDirty_ = false;
}

void PhysicsWorld::step(float dt) {
    // A negative dt, or a NaN, becomes 0: nothing moves by velocity then, but contacts are still
    // found and reported.
    integrateVelocities(dt > 0.f ? dt : 0.f);
    gatherEntries();
    // Move the bodies only now: every collider's start of step is known.
    for (auto& sb : stepBodies_)
        if (sb.dynamic && sb.delta != Vec3(0.f)) sb.object->setPosition(sb.object->position() + sb.delta);
    findContacts();
    // Has to come before dispatch, so that callbacks find the objects already pushed apart.
    separate();
    dispatch();
}

// Builds the step's list of active bodies with the distance each will cover, without moving
// anything yet. An inactive body is skipped before its force is cleared, so that force waits until
// the body is active.
void PhysicsWorld::integrateVelocities(float dt) {
    stepBodies_.clear();
    bodyLookup_.clear();
    for (Rigidbody* b : bodies_) {
        GameObject* o = b->gameObject();
        if (!o->activeInHierarchy()) continue;
        StepBody sb{b, o, !b->isKinematic, false, Vec3(0.f), Vec3(0.f), Vec3(0.f)};
        if (b->isKinematic) {
            b->velocity = Vec3(0.f);
        } else {
            Vec3 f = b->pendingForce_;
            if (auto* cf = o->getComponent<ConstantForce>()) f += cf->force + o->rotation() * cf->relativeForce;
            Vec3 acc = f / std::max(b->mass, kMinMass);
            if (b->useGravity) acc += gravity;
            // The velocity is updated first and the new value moves the body: from rest with an
            // acceleration of -10 and dt 0.1, the velocity becomes -1 and the move -0.1.
            b->velocity += acc * dt;
            // A copy from before separate changes the body's velocity; dispatch reports impact
            // speeds from it.
            sb.velocity = b->velocity;
            sb.delta = b->velocity * dt;
            sb.swept = b->collisionDetectionMode != CollisionDetection::Discrete && sb.delta != Vec3(0.f);
        }
        // A force acts for one step and has to be added again for the next.
        b->pendingForce_ = Vec3(0.f);
        bodyLookup_.emplace_back(o, static_cast<int>(stepBodies_.size()));
        stepBodies_.push_back(sb);
    }
    // Ordered by object for look-up only; the stable sort keeps the first
    // registered of two bodies on one object in front.
    std::stable_sort(bodyLookup_.begin(), bodyLookup_.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
}

namespace {

// Object addresses share their low bits through alignment, so the slot is taken from the upper
// half of a product that mixes the bits. The mask works because the table size is a power of two.
size_t slotOf(const GameObject* o, size_t mask) {
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(o)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & mask;
}

// translate * rotate * scale, without the general matrix product.
Mat4 localTrs(const GameObject& o) {
    Mat4 m(glm::mat3_cast(o.localRotation));
    m[0] *= o.localScale.x;
    m[1] *= o.localScale.y;
    m[2] *= o.localScale.z;
    m[3] = Vec4(o.localPosition, 1.f);
    return m;
}

}  // namespace

// Returns the index of the object's entry for this step, building it after its parents' entries on
// the first request. An entry holds the world matrix, the body that moves the object and whether
// the object or an ancestor is being destroyed.
int PhysicsWorld::node(const GameObject* o) {
    const size_t mask = nodeTable_.size() - 1;
    for (size_t s = slotOf(o, mask);; s = (s + 1) & mask) {
        const int i = nodeTable_[s];
        if (i < 0) break;
        if (nodes_[static_cast<size_t>(i)].object == o) return i;
    }
    // Colliders on one skeleton share their parents: each object is placed once per step.
    const int parent = o->parent() ? node(o->parent()) : -1;
    Node n{o, localTrs(*o), -1, o->destroyed()};
    if (parent >= 0) {
        // This reference has to be finished with before the push_back below, which may move the
        // array.
        const Node& p = nodes_[static_cast<size_t>(parent)];
        n.world = p.world * n.world;
        n.bodyIndex = p.bodyIndex;
        n.doomed = n.doomed || p.doomed;
    }
    if (!bodyLookup_.empty()) {
        auto it = std::lower_bound(bodyLookup_.begin(), bodyLookup_.end(), o,
                                   [](const auto& x, const GameObject* key) { return x.first < key; });
        // A body on the object itself replaces the one inherited from its parents, so the nearest
        // body upwards moves a collider. With two bodies on one object, the look-up finds the
        // first registered.
        if (it != bodyLookup_.end() && it->first == o) n.bodyIndex = it->second;
    }
    const int index = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    // At most half the slots are filled, because a probe stops only at an empty one. With 64
    // slots, the 33rd entry doubles the table to 128 and places all entries anew.
    if (nodes_.size() * 2 > nodeTable_.size()) {
        nodeTable_.assign(nodeTable_.size() * 2, -1);
        const size_t m2 = nodeTable_.size() - 1;
        for (size_t k = 0; k < nodes_.size(); ++k) {
            size_t s = slotOf(nodes_[k].object, m2);
            while (nodeTable_[s] >= 0) s = (s + 1) & m2;
            nodeTable_[s] = static_cast<int>(k);
        }
    } else {
        size_t s = slotOf(o, mask);
        while (nodeTable_[s] >= 0) s = (s + 1) & mask;
        nodeTable_[s] = index;
    }
    return index;
}

// Lists the spheres that take part in this step, with their places before and after the move. It
// has to run before the bodies are moved, since the matrices built here give the start positions.
void PhysicsWorld::gatherEntries() {
    entries_.clear();
    hot_.clear();
    nodes_.clear();
    // Starts with at least four slots per collider to make growth rare: 100 colliders get 512.
    size_t cap = 64;
    while (cap < colliders_.size() * 4) cap *= 2;
    nodeTable_.assign(cap, -1);
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        const SphereCollider* sphere = spheres_[i];
        if (!c || !sphere || !c->enabled) continue;
        GameObject* obj = c->gameObject();
        if (!obj->activeInHierarchy()) continue;
        const int ni = node(obj);
        const Node& nd = nodes_[static_cast<size_t>(ni)];
        if (nd.doomed) continue;
        Entry e{};
        e.collider = c;
        e.sphere = sphere;
        e.object = obj;
        e.contactId = c->contactId_;
        e.layer = obj->layer();
        e.mask = meets_[e.layer];
        e.index = static_cast<int>(i);
        e.bodyIndex = nd.bodyIndex;
        e.trigger = c->isTrigger;
        // The node's matrix already holds the parents' placement, so one product gives the centre
        // in the world.
        e.start = Vec3(nd.world * Vec4(sphere->center, 1.f));
        e.end = e.start;
        e.radius = sphere->radius * maxAxisScale(nd.world);
        if (nd.bodyIndex >= 0) {
            const StepBody& sb = stepBodies_[static_cast<size_t>(nd.bodyIndex)];
            e.body = sb.body;
            e.dynamic = sb.dynamic;
            e.swept = sb.swept;
            // The body only translates, so every point below it moves alike.
            e.end = e.start + sb.delta;
        }
        entries_.push_back(e);
        // The pair test allows a slop for the sum of both radii. Taking it here for twice the
        // sphere's own radius makes two bounds together cover that, so the quick rejection can't
        // drop a lasting contact.
        const float slop = contactSlop(2.f * e.radius);
        // A sphere around the whole path, kept small for the pair loop, at the same index as its
        // entry. A radius of 1 moving from x = 0 to x = 4 gives a middle of 2 and a bound of 3
        // plus the slop.
        hot_.push_back(Hot{(e.start + e.end) * 0.5f, e.radius + slop + 0.5f * glm::length(e.end - e.start), e.mask,
                           e.layer});
    }
}

// Tests each pair once and records those that touch. toi is the moment of meeting within the step:
// -1 for none, 1 for a plain overlap at the end, and a value from 0 to 1 when either side is
// swept.
void PhysicsWorld::findContacts() {
    contacts_.clear();
    nextTouching_.clear();
    const int n = static_cast<int>(hot_.size());
    for (int i = 0; i < n; ++i) {
        const Hot& ha = hot_[static_cast<size_t>(i)];
        for (int j = i + 1; j < n; ++j) {
            const Hot& hb = hot_[static_cast<size_t>(j)];
            // One side's mask is enough, because ignoreLayerCollision writes both.
            if (!((ha.mask >> hb.layer) & 1u)) continue;
            // Paths far apart: most pairs end here.
            const Vec3 dm = ha.mid - hb.mid;
            const float reach = ha.bound + hb.bound;
            if (glm::dot(dm, dm) > reach * reach) continue;
            const Entry& a = entries_[static_cast<size_t>(i)];
            const Entry& b = entries_[static_cast<size_t>(j)];
            const float radii = a.radius + b.radius;
            const Vec3 d = a.end - b.end;
            const float dist2 = glm::dot(d, d);
            const float keep = radii + contactSlop(radii);
            float toi = -1.f;
            if (a.swept || b.swept) {
                toi = sweptContact(a.start, a.end, b.start, b.end, radii);
            } else if (dist2 <= radii * radii) {
                toi = 1.f;
            }
            // A pair that no longer overlaps goes on while the gap is within the slop. With radii
            // adding up to 2, that reaches to 2.00201: at a distance of 2.001 an old contact
            // lasts, but a new one does not begin.
            if (toi < 0.f && dist2 > keep * keep) continue;
            // Colliders on one object or under one body do not meet each other. The null test
            // keeps two colliders without a body from counting as such a pair.
            if (a.object == b.object || (a.body && a.body == b.body)) continue;
            const bool trigger = a.trigger || b.trigger;
            // Solid pairs report only when a dynamic body takes part.
            if (!trigger && !a.dynamic && !b.dynamic) continue;
            // The smaller id goes first, so a pair has the same key whichever collider comes first
            // in the list.
            const std::pair<uint64_t, uint64_t> key = a.contactId < b.contactId ? std::pair(a.contactId, b.contactId)
                                                                                 : std::pair(b.contactId, a.contactId);
            // Looks in the previous step's pairs, which are sorted for this search.
            const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
            if (!was && toi < 0.f) continue;  // only within the slop: not a new contact
            nextTouching_.push_back(key);
            contacts_.push_back(Contact{i, j, toi < 0.f ? 1.f : toi, trigger, !was});
        }
    }
    // The next step's binary search needs this order. A pair missing from the new list is
    // forgotten, so its next touch is an enter.
    std::sort(nextTouching_.begin(), nextTouching_.end());
    touching_.swap(nextTouching_);
}

// Works through the solid contacts in order, adding up a correction for each body and changing
// velocities directly. Later contacts see the corrections of earlier ones, while the objects
// themselves are moved once, at the end.
void PhysicsWorld::separate() {
    bool moved = false;
    for (const Contact& c : contacts_) {
        if (c.trigger) continue;
        const Entry& a = entries_[static_cast<size_t>(c.a)];
        const Entry& b = entries_[static_cast<size_t>(c.b)];
        StepBody* ba = a.dynamic ? &stepBodies_[static_cast<size_t>(a.bodyIndex)] : nullptr;
        StepBody* bb = b.dynamic ? &stepBodies_[static_cast<size_t>(b.bodyIndex)] : nullptr;
        // The share is the inverse mass, so the lighter body gives way more: masses 1 and 3 give 1
        // and 1/3, and the first takes three quarters of the push. A side without a dynamic body
        // weighs 0 and stays put.
        const float wa = ba ? 1.f / std::max(ba->body->mass, kMinMass) : 0.f;
        const float wb = bb ? 1.f / std::max(bb->body->mass, kMinMass) : 0.f;
        const float w = wa + wb;
        if (w <= 0.f) continue;
        moved = true;
        // The place at the end of the step, including what earlier contacts have already
        // corrected.
        Vec3 ca = a.end + (ba ? ba->correction : Vec3(0.f));
        Vec3 cb = b.end + (bb ? bb->correction : Vec3(0.f));
        Vec3 va = ba ? ba->body->velocity : Vec3(0.f);
        Vec3 vb = bb ? bb->body->velocity : Vec3(0.f);
        const float radii = a.radius + b.radius;

        if (!c.enter) {
            // A lasting contact that is pressed together holds: the two keep
            // where they were relative to each other and share one speed, as
            // if friction held them. Without this, two balls pushed at each
            // other would slide off sideways at the first rounding error.
            const Vec3 s = a.start - b.start;
            const float sl = glm::length(s);
            const Vec3 n0 = sl > 1e-6f ? s / sl : Vec3(0.f, 1.f, 0.f);
            const Vec3 rv = va - vb;
            if (glm::dot(rv, n0) < 0.f) {
                // How far the offset between the two has changed since the start of the step. The
                // shares below add up to 1, so taking it back restores the old offset.
                Vec3 rel = (ca - a.start) - (cb - b.start);
                if (sl < radii) rel -= n0 * (radii - sl);  // and out of any overlap left
                if (ba) ba->correction -= rel * (wa / w);
                if (bb) bb->correction += rel * (wb / w);
                // After both lines the two velocities are equal. Against a side that has no
                // dynamic body, the moving one ends at rest.
                if (ba) ba->body->velocity -= rv * (wa / w);
                if (bb) bb->body->velocity += rv * (wb / w);
                continue;
            }
        }

        Vec3 d = ca - cb;
        // A sweep that went through: back to where the two met.
        if (c.enter && c.toi < 1.f && glm::dot(d, d) > radii * radii) {
            // Negative, to undo the part of the path after the meeting: toi 0.25 gives -0.75,
            // which takes back three quarters of the step's move.
            const float back = c.toi - 1.f;
            if (ba) {
                const Vec3 r = back * (a.end - a.start);
                ba->correction += r;
                ca += r;
            }
            if (bb) {
                const Vec3 r = back * (b.end - b.start);
                bb->correction += r;
                cb += r;
            }
            d = ca - cb;
        }
        const float dist = glm::length(d);
        Vec3 normal;
        if (dist > 1e-6f) {
            normal = d / dist;
        } else {
            const float rl = glm::length(va - vb);
            // With the centres on one spot there is no direction between them, so a is pushed back
            // against its motion relative to b, or upwards if there is none.
            normal = rl > 1e-6f ? (vb - va) / rl : Vec3(0.f, 1.f, 0.f);
        }
        const float depth = radii - dist;
        if (depth > 0.f) {
            // With radii adding up to 2 and centres 1.5 apart, the depth is 0.5, and two equal
            // masses move 0.25 each.
            if (ba) ba->correction += normal * (depth * wa / w);
            if (bb) bb->correction -= normal * (depth * wb / w);
        }
        // No bounce: only the approaching part of the speed goes.
        const float approach = glm::dot(va - vb, normal);
        if (approach < 0.f) {
            // Sized to bring the approach speed to exactly zero: with two masses of 1 and an
            // approach of -4, w is 2 and j is 2, so each velocity changes by 2. Motion across the
            // normal stays as it was.
            const float j = -approach / w;
            if (ba) ba->body->velocity += normal * (j * wa);
            if (bb) bb->body->velocity -= normal * (j * wb);
        }
    }
    if (!moved) return;
    for (auto& sb : stepBodies_)
        if (sb.correction != Vec3(0.f)) sb.object->setPosition(sb.object->position() + sb.correction);
}

bool PhysicsWorld::stillLive(const Entry& e) const {
    // The slot first: a collider removed by a callback may be gone already.
    if (colliders_[static_cast<size_t>(e.index)] != e.collider) return false;
    const Collider* c = e.collider;
    // The id catches a collider that a callback switched off and on again: it is enabled, but this
    // contact is no longer its own.
    return c->enabled && c->contactId_ == e.contactId && e.object->activeInHierarchy() &&
           !pendingDestruction(e.object);
}

// Reports new contacts only; lasting ones and those that ended cause no call.
void PhysicsWorld::dispatch() {
    bool any = false;
    for (const Contact& c : contacts_) any = any || c.enter;
    if (!any) return;
    // From here on, remove empties a slot instead of erasing it, so the indices held by the
    // entries stay good.
    stepping_ = true;
    // Whatever a callback does, even throwing, the slots are tidied after.
    struct Done {
        PhysicsWorld* w;
        ~Done() {
            w->stepping_ = false;
            w->compact();
        }
    } done{this};
    auto at = [this](const Entry& e) {
        // Worked out from the step's own figures, so objects moved by an earlier callback do not
        // shift the contact point.
        Vec3 p = e.end;
        if (e.dynamic) p += stepBodies_[static_cast<size_t>(e.bodyIndex)].correction;
        return p;
    };
    // The speeds the two met with, before the contact took the approach away.
    auto velocityOf = [this](const Entry& e) {
        return e.dynamic ? stepBodies_[static_cast<size_t>(e.bodyIndex)].velocity : Vec3(0.f);
    };
    // Gives one side of a contact to the enabled behaviours of its object;
    // stops as soon as a callback switches either collider off.
    auto deliver = [this](const Entry& self, const Entry& other, const auto& call) {
        GameObject* o = self.object;
        // Fixed before the calls, so a component added by a callback does not hear of this
        // contact. The size is tested again in the loop because a callback may also remove some.
        const size_t count = o->components().size();
        for (size_t k = 0; k < count; ++k) {
            if (!stillLive(self) || !stillLive(other)) return;
            if (k >= o->components().size()) return;
            Component* comp = o->components()[k].get();
            if (!comp->isBehaviour()) continue;
            auto* b = static_cast<Behaviour*>(comp);
            if (b->isActiveAndEnabled()) call(*b);
        }
    };
    for (const Contact& c : contacts_) {
        if (!c.enter) continue;
        const Entry& a = entries_[static_cast<size_t>(c.a)];
        const Entry& b = entries_[static_cast<size_t>(c.b)];
        // An earlier contact's callbacks may have switched off or removed either side.
        if (!stillLive(a) || !stillLive(b)) continue;
        if (c.trigger) {
            deliver(a, b, [&](Behaviour& h) { h.onTriggerEnter(*b.collider); });
            deliver(b, a, [&](Behaviour& h) { h.onTriggerEnter(*a.collider); });
            continue;
        }
        const Vec3 pa = at(a), pb = at(b);
        // Each centre is weighted by the other's radius, which puts the point where the surfaces
        // meet: centres at 0 and 3 with radii 1 and 2 give (0·2 + 3·1) / 3 = 1.
        const Vec3 point = (pa * b.radius + pb * a.radius) / (a.radius + b.radius);
        const Vec3 va = velocityOf(a), vb = velocityOf(b);
        deliver(a, b, [&](Behaviour& h) {
            // The velocity is the other side's as seen from the receiver, so the two deliveries
            // carry opposite signs.
            h.onCollisionEnter(Collision{b.collider, b.object, b.collider->attachedRigidbody(), point, vb - va});
        });
        deliver(b, a, [&](Behaviour& h) {
            h.onCollisionEnter(Collision{a.collider, a.object, a.collider->attachedRigidbody(), point, va - vb});
        });
    }
}

}  // namespace vk
