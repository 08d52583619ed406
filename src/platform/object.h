#pragma once
// Scene objects and the components attached to them.
//
// A GameObject has a name, a text tag, a physics layer (0-31), its own active
// flag and the derived active-in-hierarchy, ordered children and a local
// placement. Objects are owned by their Scene; game code holds them across
// frames only through Ref<>, a checked handle that turns null once the object
// is destroyed.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace vk {

class Scene;
class Engine;
class GameObject;
class Component;
struct OpArg;

using ObjectId = uint64_t;

// Checked handle to an object, or (for T a component type) to the first
// component of type T on that object. A handle remembers what it found
// until any object of the scene is freed (objects go only at the end of a
// frame), so following one every frame costs no look-up; components are
// never taken off a live object, and a new one goes after the others, so
// the first of a type stays the first.
template <class T = GameObject>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // NOLINT: handles are made from pointers all the time
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_ && scene_ == o.scene_; }
    ObjectId id() const { return id_; }
    Scene* scene() const { return scene_; }
    void reset() {
        scene_ = nullptr;
        id_ = 0;
        found_ = nullptr;
    }

private:
    friend class RefVisitor;
    T* look() const;  // the look-up itself, when nothing found is known good
    Scene* scene_ = nullptr;
    ObjectId id_ = 0;
    mutable T* found_ = nullptr;     // what get() found last
    mutable uint64_t foundAt_ = 0;   // the scene's free count when it did
};
using ObjRef = Ref<GameObject>;

// Lists the reference fields of a component so that instantiating a template
// can point references inside the copied hierarchy at the copies.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    template <class T>
    void operator()(Ref<T>& r) {
        visit(r.scene_, r.id_);
        r.found_ = nullptr;
    }
    template <class T>
    void operator()(std::vector<Ref<T>>& v) { for (auto& r : v) (*this)(r); }

protected:
    virtual void visit(Scene*& scene, ObjectId& id) = 0;
};

class Component {
public:
    Component() = default;
    Component(const Component&) {}  // the copy belongs to no object yet
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return object_; }
    Scene& scene() const;
    Engine& engine() const;

    virtual std::unique_ptr<Component> clone() const = 0;
    virtual void visitRefs(RefVisitor&) {}
    virtual const char* typeName() const = 0;
    virtual bool isBehaviour() const { return false; }

    // Called when the component joins a live object, and before it leaves
    // (object destroyed or scene cleared). Facilities register here.
    virtual void attached() {}
    virtual void detached() {}
    // Called when the object's active-in-hierarchy changes.
    virtual void activeChanged(bool /*active*/) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
};

// CRTP helper that supplies clone() and typeName() for a component class.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    const char* typeName() const override { return Derived::kTypeName; }
};

class FollowPlacement;

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    ObjectId id() const { return id_; }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = std::clamp(l, 0, 31); }

    Scene& scene() const { return *scene_; }
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Hides the object and shows it again: its appearance (an animation, an
    // effect, a banner's sound) plays anew.
    void showAgain() {
        setActive(false);
        setActive(true);
    }
    bool destroyed() const { return destroyPending_; }
    bool isTemplate() const { return template_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // keepWorld: keep the world placement (else the local one is kept).
    void setParent(GameObject* parent, bool keepWorld = false);
    GameObject* child(std::string_view name) const;  // direct child
    GameObject* findDescendant(std::string_view name) const;  // depth first, includes inactive
    GameObject* root();
    bool isDescendantOf(const GameObject* other) const;

    // Placement. Rotation and scale of parents apply to children. An object
    // with a FollowPlacement takes its target's world placement instead of
    // its own (its local fields are then unused).
    Vec3 localPosition{0.f};
    Quat localRotation{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale{1.f};
    Mat4 localMatrix() const;
    Mat4 worldMatrix() const;
    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 forward() const;  // world +z of the object
    Vec3 right() const;
    Vec3 up() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;

    // Components.
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attachComponent(std::move(c));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then descendants depth first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the named operation on every behaviour of this object that
    // declares it; when none does, logs a "missing receiver" line.
    bool sendMessage(std::string_view op, const OpArg& arg);
    bool sendMessage(std::string_view op);

private:
    friend class Scene;
    GameObject(Scene& scene, ObjectId id, std::string name);
    void attachComponent(std::unique_ptr<Component> c);
    void refreshActive(bool parentActive);
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }

    friend class FollowPlacement;
    GameObject* followed() const;
    // The world matrix, kept from the last time it was worked out and used
    // again while the object's local placement and its parent's world matrix
    // are the same to the bit: game code asks for placements many times a
    // frame, and each ask would otherwise multiply its way up the hierarchy.
    const Mat4& worldRef() const;
    const Mat4& inverseWorldRef() const;
    struct PlacementCache {
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 scale{1.f};
        Mat4 parentWorld{1.f};
        Mat4 world{1.f};
        Mat4 inverse{1.f};
        bool valid = false;
        bool hasParent = false;
        bool hasInverse = false;
    };
    mutable PlacementCache placement_;

    Scene* scene_;
    ObjectId id_;
    const FollowPlacement* follow_ = nullptr;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool everActive_ = false;
    bool destroyPending_ = false;
    bool template_ = false;
    bool live_ = false;  // in the scene's live set (not a template, not torn down)
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Gives its object the world placement of `target` (a bone, say). Meant for
// purely visual objects, such as the shapes of a look that ride on a
// fighter's bones: nothing is computed until the placement is read (by the
// renderer, say), so nothing is spent on them while nothing draws. Physics
// does not see it: colliders and bodies never sit on a following object.
// The target must not follow the object back.
class FollowPlacement : public ComponentOf<FollowPlacement> {
public:
    static constexpr const char* kTypeName = "FollowPlacement";
    ObjRef target;

    void attached() override;
    void detached() override;
    void visitRefs(RefVisitor& v) override { v(target); }
};

// Shows or hides what `o` holds, if anything; whether it is shown; and
// showAgain for a handle or a pointer that may be empty.
inline void show(const ObjRef& o, bool on);
inline bool shown(const ObjRef& o);
inline void showAgain(GameObject* g);
inline void showAgain(const ObjRef& o);

}  // namespace vk

// Ref's members need the whole Scene. Every file that sees a Ref sees them
// (scene.h includes this header first, so either order works): an optimised
// build may otherwise leave a file that calls Ref::get with no copy of it.
#include "platform/scene.h"

namespace vk {
inline void show(const ObjRef& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}
inline bool shown(const ObjRef& o) {
    const GameObject* g = o.get();
    return g && g->activeSelf();
}
inline void showAgain(GameObject* g) {
    if (g) g->showAgain();
}
inline void showAgain(const ObjRef& o) { showAgain(o.get()); }
}  // namespace vk
