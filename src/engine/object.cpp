/*
 * Keeps scene objects in a tree, where activity passes down from parent to child and placement is
 * built up from the ancestors. World matrices are worked out on request and cached beside the
 * inputs they came from, so moving an object needs no notice to its children. A follow component
 * can replace an object's own placement with its target's. Changes of activity drive the awake,
 * enable and disable callbacks, which may change the tree while it is being walked.
 */
#include "platform/object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }

GameObject::GameObject(Scene& scene, ObjectId id, std::string name) : scene_(&scene), id_(id), name_(std::move(name)) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// An object is active when its own flag is set, its parent is active, it is live and no
// destruction is pending. The new state is stored before the callbacks run, so they see it and a
// nested change can be noticed.
void GameObject::refreshActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && live_ && !destroyPending_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        if (now) everActive_ = true;
        // Callbacks may add components or children: walk by index and over a copy.
        for (size_t i = 0; i < components_.size(); ++i) {
            // A callback flipped the object back (awake deactivating its own
            // object, say): that nested change already told the rest.
            if (activeInHierarchy_ != now) return;
            Component* c = components_[i].get();
            c->activeChanged(now);
            if (!c->isBehaviour()) continue;
            auto* b = static_cast<Behaviour*>(c);
            if (now) {
                // Marked before the call, so a refresh started from within awake does not run
                // awake again.
                if (!b->awoken_) {
                    b->awoken_ = true;
                    b->awake();
                }
                // Tested after awake, which may have disabled the behaviour or its object.
                // enabledState_ records that onEnable was delivered, which keeps onEnable and
                // onDisable paired.
                if (b->enabled_ && !b->enabledState_ && activeInHierarchy_) {
                    b->enabledState_ = true;
                    b->onEnable();
                }
            } else {
                if (b->enabledState_) {
                    b->enabledState_ = false;
                    b->onDisable();
                }
                // Outside the test above, so a disabled behaviour's tasks stop as well.
                b->stopAllTasks();
            }
        }
    }
    // Walks a copy because a callback may reparent a child. The member is passed instead of `now`,
    // since callbacks may have changed it.
    auto kids = children_;
    for (auto* ch : kids) ch->refreshActive(activeInHierarchy_);
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
    // Hanging an object below itself or its own descendant would close a loop, and the walks up
    // the parents would not end.
    if (parent == parent_ || parent == this || (parent && parent->isDescendantOf(this))) return;
    // The world pose has to be read while the old parent is still in place. Scale is not
    // preserved.
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

GameObject* GameObject::child(std::string_view name) const {
    for (auto* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Depth first: a match deep below the first child wins over the second child itself.
GameObject* GameObject::findDescendant(std::string_view name) const {
    for (auto* c : children_) {
        if (c->name_ == name) return c;
        if (auto* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

bool GameObject::isDescendantOf(const GameObject* other) const {
    for (auto* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

// Scale applies first, then rotation, then translation: with scale 2 and position (1,0,0), the
// local point (1,0,0) lands on (3,0,0).
Mat4 GameObject::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1.f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

// May be null even with a follow component set; callers then fall back to the object's own
// placement.
GameObject* GameObject::followed() const { return follow_ ? follow_->target.get() : nullptr; }

namespace {
// Compares bits, so a NaN matches itself and does not force a rebuild at each call. 0 and -0
// differ, which costs one needless rebuild.
template <class T>
bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// The local fields can be written directly, so nothing marks the cache stale. Each call compares
// the inputs with those of the last build instead, after asking the parents up to the root to do
// the same.
const Mat4& GameObject::worldRef() const {
    if (follow_)
        if (GameObject* t = followed()) return t->worldRef();
    PlacementCache& c = placement_;
    const Mat4* parentWorld = parent_ ? &parent_->worldRef() : nullptr;
    if (c.valid && c.hasParent == (parentWorld != nullptr) && sameBits(c.position, localPosition) &&
        sameBits(c.rotation, localRotation) && sameBits(c.scale, localScale) &&
        (!parentWorld || sameBits(c.parentWorld, *parentWorld)))
        return c.world;
    c.world = parentWorld ? *parentWorld * localMatrix() : localMatrix();
    c.position = localPosition;
    c.rotation = localRotation;
    c.scale = localScale;
    c.hasParent = parentWorld != nullptr;
    if (parentWorld) c.parentWorld = *parentWorld;
    c.valid = true;
    // The stored inverse belongs to the old matrix; inverseWorldRef builds a new one when asked.
    c.hasInverse = false;
    return c.world;
}

const Mat4& GameObject::inverseWorldRef() const {
    // Has to come first: it refreshes the cache and drops an outdated inverse before hasInverse is
    // tested below.
    const Mat4& w = worldRef();
    if (follow_ && followed()) return followed()->inverseWorldRef();
    if (!placement_.hasInverse) {
        placement_.inverse = glm::inverse(w);
        placement_.hasInverse = true;
    }
    return placement_.inverse;
}

Mat4 GameObject::worldMatrix() const { return worldRef(); }

Vec3 GameObject::position() const {
    if (follow_)
        if (GameObject* t = followed()) return t->position();
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

void GameObject::setPosition(const Vec3& world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

Quat GameObject::rotation() const {
    if (follow_)
        if (GameObject* t = followed()) return t->rotation();
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void GameObject::setRotation(const Quat& world) {
    // Normalised so that rounding does not build up over repeated sets.
    localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

Vec3 GameObject::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 GameObject::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 GameObject::up() const { return rotation() * Vec3(0, 1, 0); }

Vec3 GameObject::transformPoint(const Vec3& local) const {
    return Vec3(worldRef() * Vec4(local, 1.f));
}

Vec3 GameObject::inverseTransformPoint(const Vec3& world) const {
    return Vec3(inverseWorldRef() * Vec4(world, 1.f));
}

void GameObject::attachComponent(std::unique_ptr<Component> c) {
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // An object that is not yet live does not report the component to the scene here.
    if (live_) scene_->componentAttached(*raw);
}

void FollowPlacement::attached() { gameObject()->follow_ = this; }

void FollowPlacement::detached() {
    // Another follow component may have taken over since, and its link must stay.
    if (gameObject()->follow_ == this) gameObject()->follow_ = nullptr;
}

bool GameObject::sendMessage(std::string_view op) { return sendMessage(op, OpArg{}); }

// Walks by index because an operation may add components; those added at the end are reached in
// the same call. Neither the enabled flag nor the object's activity is looked at here. The result
// tells whether any behaviour knew the operation.
bool GameObject::sendMessage(std::string_view op, const OpArg& arg) {
    bool any = false;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c);
        if (!b->hasOp(op)) continue;
        any = true;
        b->call(op, arg);
    }
    if (!any) engine().log().line("missing receiver: no operation \"" + std::string(op) + "\" on object \"" + name_ + "\"");
    return any;
}

}  // namespace vk
