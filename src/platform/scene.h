#pragma once
// The scene: owner of every live object, the object templates loaded by
// name, and the scenes registered by build index.
//
// Destruction and scene loads asked for during a frame take effect at the
// end of that frame, so nothing iterating the scene sees an object vanish.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"

namespace vk {

// Declared here too: object.h includes this header at its end, which can
// bring it in before behaviour.h has finished.
class Behaviour;

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }

    // A new live object (active) under parent, or at the root.
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    GameObject* find(ObjectId id) const;
    // Active objects only, in creation order, as game code expects of a look-up.
    GameObject* findByName(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    std::vector<GameObject*> roots() const;
    size_t liveObjectCount() const;
    // Grows whenever an object is freed: a Ref that found its target at the
    // same count may use it again without a look-up.
    uint64_t freedCount() const { return freedCount_; }

    // Destroys the object and its descendants at the end of this frame, or
    // at the end of the first frame at least `delay` scaled seconds later.
    void destroy(GameObject* object, float delay = 0.f);

    // Deep copy of a template or live object under `parent`: components are
    // cloned and references to objects inside the copied hierarchy point at
    // the copies. The copy is live; its behaviours wake as it activates.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);

    // Templates are objects outside the live scene: not found by look-ups,
    // never active, their behaviours never called.
    using TemplateLoader = std::function<GameObject*(Scene&, std::string_view name)>;
    void addTemplateLoader(TemplateLoader loader);
    // The template of that name, built once by the first loader that knows
    // it and kept until the scene is destroyed; null (and a log line) if no
    // loader knows it.
    GameObject* loadTemplate(std::string_view name);
    GameObject* createTemplateObject(std::string name, GameObject* parent = nullptr);
    void registerTemplate(std::string name, GameObject* root);

    // Scenes by build index: a builder fills an empty scene.
    using SceneBuilder = std::function<void(Scene&)>;
    void registerScene(int buildIndex, SceneBuilder builder);
    // Discards every live object and all pending calls at the end of the
    // frame, then runs the builder of that index.
    void loadScene(int buildIndex);
    int currentSceneIndex() const { return currentScene_; }
    // Immediate forms, for start-up and tests.
    void loadSceneNow(int buildIndex);
    void clear();

    // Engine side.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
    void runStarts();
    void endOfFrame();

private:
    friend class GameObject;
    GameObject* newObject(std::string name, GameObject* parent, bool asTemplate);
    GameObject* copyTree(const GameObject& src, GameObject* parent, std::unordered_map<ObjectId, ObjectId>& map);
    void componentAttached(Component& c);
    void teardown(GameObject* obj);
    void teardownSubtree(GameObject* obj);
    void eraseObject(GameObject* obj);
    void destroyNow(GameObject* obj);
    void compactBehaviours();

    Engine& engine_;
    ObjectId nextId_ = 1;
    uint64_t freedCount_ = 0;
    std::unordered_map<ObjectId, std::unique_ptr<GameObject>> objects_;
    std::vector<ObjectId> creationOrder_;  // live objects, for ordered look-ups
    std::vector<Behaviour*> behaviours_;   // live behaviours in attach order
    std::vector<Behaviour*> unstarted_;    // those not started yet, same order (null: torn down)
    uint64_t clears_ = 0;                  // times the scene was cleared
    bool behavioursDirty_ = false;
    std::vector<ObjectId> pendingDestroy_;
    std::multimap<double, ObjectId> delayedDestroy_;
    std::vector<TemplateLoader> loaders_;
    std::map<std::string, ObjectId, std::less<>> templates_;
    std::map<int, SceneBuilder> builders_;
    int currentScene_ = -1;
    int pendingScene_ = -1;
    bool clearing_ = false;
};

template <class T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    if constexpr (std::is_same_v<T, GameObject>) {
        scene_ = &p->scene();
        id_ = p->id();
    } else {
        GameObject* o = p->gameObject();
        if (!o) return;
        scene_ = &o->scene();
        id_ = o->id();
    }
}

template <class T>
T* Ref<T>::get() const {
    if (found_ && foundAt_ == scene_->freedCount()) return found_;
    return look();
}

template <class T>
[[gnu::noinline]] T* Ref<T>::look() const {
    if (!scene_ || !id_) return nullptr;
    GameObject* o = scene_->find(id_);
    if (!o) return nullptr;
    T* t;
    if constexpr (std::is_same_v<T, GameObject>)
        t = o;
    else
        t = o->template getComponent<T>();
    // Nothing found is not kept: the component may be added later.
    found_ = t;
    foundAt_ = scene_->freedCount();
    return t;
}

}  // namespace vk
