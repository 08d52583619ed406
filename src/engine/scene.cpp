/*
 * Owns the scene's game objects, live ones and templates alike, in one map keyed by id, and takes
 * their behaviours through awake, enable, start and destruction. Live objects are also listed in
 * creation order, which searches and clearing follow. Attaching or instantiating registers
 * behaviours, runStarts starts those that are active, and destroy only queues. endOfFrame then
 * carries out the removals, and a requested scene change last. Callbacks may create or destroy
 * objects at almost any point, so loops run by index or over batches, and dead behaviours are
 * nulled first and compacted later.
 */
#include "platform/scene.h"

#include <algorithm>

#include "engine/scheduler.h"
#include "platform/engine.h"

namespace vk {

Scene::Scene(Engine& engine) : engine_(engine) {}

Scene::~Scene() {
    clearing_ = true;
    // Live objects first (their behaviours get onDestroy), then templates.
    clear();
    objects_.clear();
}

GameObject* Scene::newObject(std::string name, GameObject* parent, bool asTemplate) {
    // Ids only count up, even across clear, so an id kept after its object is gone finds nothing
    // instead of a newer object.
    ObjectId id = nextId_++;
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, id, std::move(name)));
    GameObject* raw = obj.get();
    raw->template_ = asTemplate;
    raw->live_ = !asTemplate;
    objects_.emplace(id, std::move(obj));
    // Templates never enter this list, which keeps them out of name and tag searches, roots and
    // the live count.
    if (!asTemplate) creationOrder_.push_back(id);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    return raw;
}

GameObject* Scene::createObject(std::string name, GameObject* parent) {
    // A child of a template becomes a template too, so it is never activated.
    if (parent && parent->template_) return createTemplateObject(std::move(name), parent);
    GameObject* o = newObject(std::move(name), parent, false);
    o->refreshActive(parent ? parent->activeInHierarchy_ : true);
    return o;
}

GameObject* Scene::createTemplateObject(std::string name, GameObject* parent) {
    return newObject(std::move(name), parent, true);
}


GameObject* Scene::find(ObjectId id) const {
    auto it = objects_.find(id);
    return it == objects_.end() ? nullptr : it->second.get();
}

GameObject* Scene::findByName(std::string_view name) const {
    for (ObjectId id : creationOrder_) {
        GameObject* o = find(id);
        if (o && o->activeInHierarchy_ && o->name_ == name) return o;
    }
    return nullptr;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (ObjectId id : creationOrder_) {
        GameObject* o = find(id);
        if (o && o->activeInHierarchy_ && o->tag_ == tag) return o;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (ObjectId id : creationOrder_) {
        GameObject* o = find(id);
        if (o && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o);
    }
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (ObjectId id : creationOrder_) {
        GameObject* o = find(id);
        if (o && !o->parent_) out.push_back(o);
    }
    return out;
}

size_t Scene::liveObjectCount() const { return creationOrder_.size(); }

// Nothing is torn down inside this call. Templates and objects already torn down are ignored, and
// a second undelayed request changes nothing.
void Scene::destroy(GameObject* object, float delay) {
    if (!object || object->template_ || !object->live_) return;
    if (delay > 0.f) {
        // Holds the id, not the pointer, because the object may be gone before the delay runs out.
        delayedDestroy_.emplace(engine_.time().time() + delay, object->id_);
        return;
    }
    if (object->destroyPending_) return;
    object->destroyPending_ = true;
    pendingDestroy_.push_back(object->id_);
}

void Scene::componentAttached(Component& c) {
    if (c.isBehaviour()) {
        behaviours_.push_back(static_cast<Behaviour*>(&c));
        unstarted_.push_back(static_cast<Behaviour*>(&c));
    }
    c.attached();
    GameObject* o = c.gameObject();
    // On an inactive object the component is only registered and attached; awake and onEnable do
    // not run here.
    if (o->activeInHierarchy_) {
        c.activeChanged(true);
        if (c.isBehaviour()) {
            auto& b = static_cast<Behaviour&>(c);
            if (!b.awoken_) {
                b.awoken_ = true;
                b.awake();
            }
            // Checked afresh because awake may have disabled the behaviour, switched the object
            // off or already caused onEnable.
            if (b.enabled_ && !b.enabledState_ && o->activeInHierarchy_) {
                b.enabledState_ = true;
                b.onEnable();
            }
        }
    }
}

// Copies the data of a whole subtree without running awake or activating anything. The map
// collects source id to copy id, which instantiate needs once all the copies exist.
GameObject* Scene::copyTree(const GameObject& src, GameObject* parent, std::unordered_map<ObjectId, ObjectId>& map) {
    GameObject* copy = newObject(src.name_, parent, false);
    copy->tag_ = src.tag_;
    copy->layer_ = src.layer_;
    copy->activeSelf_ = src.activeSelf_;
    copy->localPosition = src.localPosition;
    copy->localRotation = src.localRotation;
    copy->localScale = src.localScale;
    map[src.id_] = copy->id_;
    for (auto& c : src.components_) {
        auto cl = c->clone();
        cl->object_ = copy;
        copy->components_.push_back(std::move(cl));
    }
    for (auto* ch : src.children_) copyTree(*ch, copy, map);
    return copy;
}

namespace {
class Remap : public RefVisitor {
public:
    Remap(Scene& s, const std::unordered_map<ObjectId, ObjectId>& m) : scene_(s), map_(m) {}

protected:
    void visit(Scene*& scene, ObjectId& id) override {
        auto it = map_.find(id);
        // Only references into the copied tree are redirected: if object 5 was copied as 12, a
        // reference to 5 becomes 12. One to an object outside the tree has no map entry and still
        // points there.
        if (it != map_.end() && (scene == &scene_ || scene == nullptr)) {
            id = it->second;
            scene = &scene_;
        }
    }

private:
    Scene& scene_;
    const std::unordered_map<ObjectId, ObjectId>& map_;
};

void collect(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (auto* c : o->children()) collect(c, out);
}
}  // namespace

GameObject* Scene::instantiate(const GameObject& original, GameObject* parent) {
    std::unordered_map<ObjectId, ObjectId> map;
    // Copied without a parent and linked only near the end. If the parent were the original
    // itself, linking now would put the copy into the child list being walked, and the copying
    // would never end.
    GameObject* copy = copyTree(original, nullptr, map);
    std::vector<GameObject*> all;
    collect(copy, all);
    Remap remap(*this, map);
    for (auto* o : all)
        for (auto& c : o->components_) c->visitRefs(remap);
    // Register before waking, so that awake already finds every component.
    for (auto* o : all)
        for (auto& c : o->components_) {
            if (c->isBehaviour()) {
                behaviours_.push_back(static_cast<Behaviour*>(c.get()));
                unstarted_.push_back(static_cast<Behaviour*>(c.get()));
            }
            c->attached();
        }
    if (parent) {
        copy->parent_ = parent;
        parent->children_.push_back(copy);
    }
    // Activation comes last, when references, registration and the parent link are all in place.
    copy->refreshActive(parent ? parent->activeInHierarchy_ : true);
    return copy;
}

void Scene::addTemplateLoader(TemplateLoader loader) { loaders_.push_back(std::move(loader)); }

void Scene::registerTemplate(std::string name, GameObject* root) {
    if (root) templates_[std::move(name)] = root->id_;
}

GameObject* Scene::loadTemplate(std::string_view name) {
    auto it = templates_.find(name);
    // A registered name never reaches the loaders, even if its object no longer exists and the
    // result is null.
    if (it != templates_.end()) return find(it->second);
    for (auto& l : loaders_) {
        if (GameObject* t = l(*this, name)) {
            // The first loader to answer wins, and its result is remembered by id, so later
            // requests for the name skip the loaders.
            templates_[std::string(name)] = t->id_;
            return t;
        }
    }
    engine_.log().line("missing template: no object template named \"" + std::string(name) + "\"");
    return nullptr;
}

void Scene::registerScene(int buildIndex, SceneBuilder builder) { builders_[buildIndex] = std::move(builder); }

// Only notes the request for endOfFrame, so the running callbacks keep their objects. A later call
// in the same frame replaces it, and a negative index means none.
void Scene::loadScene(int buildIndex) { pendingScene_ = buildIndex; }

void Scene::loadSceneNow(int buildIndex) {
    auto it = builders_.find(buildIndex);
    // An unknown index leaves the current scene untouched, since this check comes before clear.
    if (it == builders_.end()) {
        engine_.log().line("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    clear();
    currentScene_ = buildIndex;
    it->second(*this);
}

void Scene::teardown(GameObject* obj) {
    // Children first, so a parent's onDestroy still sees a consistent (empty) subtree.
    auto kids = obj->children_;
    // Walks a copy of the child list, because callbacks may change the real one.
    for (auto* ch : kids)
        if (ch->live_) teardown(ch);
    // By index: onDisable or onDestroy may add a component to this object,
    // which then gets its own onDestroy here too.
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (!c->isBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c);
        // Callbacks mirror what happened in life: onDisable only for a behaviour now enabled,
        // onDestroy only for one that awoke. An object that was never active goes without either.
        if (b->enabledState_) {
            b->enabledState_ = false;
            b->onDisable();
        }
        if (b->awoken_) b->onDestroy();
        // Comes after the callbacks, so that work they scheduled for this behaviour is covered
        // too.
        engine_.scheduler().cancelAll(*b);
        // Nulled, not erased, because a loop such as the one in runStarts may be walking by index,
        // and erasing would shift its entries.
        std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        if (!b->started_) std::replace(unstarted_.begin(), unstarted_.end(), b, static_cast<Behaviour*>(nullptr));
        behavioursDirty_ = true;
    }
    // A separate pass, so every behaviour on the object has had its callbacks before any component
    // detaches.
    for (size_t i = 0; i < obj->components_.size(); ++i) obj->components_[i]->detached();
    obj->live_ = false;
    obj->activeInHierarchy_ = false;
}

void Scene::teardownSubtree(GameObject* obj) {
    // onDestroy may create children under an object being torn down (or
    // under one of its children): sweep until nothing in the subtree is live,
    // so no freed object leaves a behaviour behind.
    for (bool again = true; again;) {
        again = false;
        std::vector<GameObject*> all;
        collect(obj, all);
        for (auto* o : all)
            if (o->live_) {
                teardown(o);
                again = true;
            }
    }
}

void Scene::eraseObject(GameObject* o) {
    auto it = std::find(creationOrder_.begin(), creationOrder_.end(), o->id_);
    if (it != creationOrder_.end()) creationOrder_.erase(it);
    objects_.erase(o->id_);  // frees o: nothing below may touch it
    ++freedCount_;
}

void Scene::destroyNow(GameObject* obj) {
    // Covers an id that was queued but whose object already went with its parent: find gives null
    // for it.
    if (!obj || !obj->live_) return;
    teardownSubtree(obj);
    if (obj->parent_) {
        auto& sib = obj->parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
        obj->parent_ = nullptr;
    }
    std::vector<GameObject*> all;
    // Collected only after teardown, so objects that the callbacks added to the subtree are freed
    // as well.
    collect(obj, all);
    for (auto* o : all) eraseObject(o);
}

void Scene::clear() {
    pendingDestroy_.clear();
    delayedDestroy_.clear();
    pendingScene_ = -1;
    // Roots in creation order first, then anything their callbacks made.
    for (bool again = true; again;) {
        again = false;
        // Callbacks may append to the list during the sweep, hence the index and the repeat until
        // a pass finds nothing live.
        for (size_t i = 0; i < creationOrder_.size(); ++i) {
            GameObject* o = find(creationOrder_[i]);
            if (o && o->live_) {
                teardownSubtree(o->root());
                again = true;
            }
        }
    }
    // A live object put under a template keeps no dangling child entry there.
    auto ids = std::move(creationOrder_);
    creationOrder_.clear();
    for (ObjectId id : ids) {
        GameObject* o = find(id);
        if (o && o->parent_ && o->parent_->template_) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
        }
    }
    // Only the listed live objects are freed. Templates stay in the map, ready for the next scene
    // to instantiate.
    for (ObjectId id : ids) objects_.erase(id);
    ++freedCount_;
    behaviours_.clear();
    unstarted_.clear();
    // Lets runStarts notice that its list was emptied while it was looping.
    ++clears_;
    behavioursDirty_ = false;
    // What the callbacks asked for goes with the scene.
    pendingDestroy_.clear();
    delayedDestroy_.clear();
    pendingScene_ = -1;
    engine_.scheduler().clear();
}

void Scene::runStarts() {
    // Only the behaviours not started yet, in attach order; those still off
    // stay for a later frame. Index loop: a start may create objects, whose
    // behaviours start here too.
    size_t kept = 0;
    for (size_t i = 0; i < unstarted_.size(); ++i) {
        Behaviour* b = unstarted_[i];
        if (!b || b->started_) continue;
        if (!b->isActiveAndEnabled()) {
            // Compacts in place: the kept count never passes the read index. With A off, B started
            // and C off, the list ends as A, C.
            unstarted_[kept++] = b;
            continue;
        }
        b->started_ = true;
        const uint64_t clears = clears_;
        b->start();
        // That start cleared the scene (a scene loaded at once): the list
        // now holds only what was built since, all of it still to start.
        if (clears_ != clears) return;
    }
    unstarted_.resize(kept);
}

void Scene::compactBehaviours() {
    if (!behavioursDirty_) return;
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    behavioursDirty_ = false;
}

void Scene::endOfFrame() {
    double now = engine_.time().time();
    // The small tolerance keeps rounding from pushing a delay that ends on this frame to the next
    // one.
    while (!delayedDestroy_.empty() && delayedDestroy_.begin()->first <= now + 1e-9) {
        ObjectId id = delayedDestroy_.begin()->second;
        delayedDestroy_.erase(delayedDestroy_.begin());
        // Goes through the pending queue, so it is torn down by the loop below in this same call.
        if (GameObject* o = find(id)) destroy(o);
    }
    // onDestroy may ask for more destruction: keep going until none is left.
    while (!pendingDestroy_.empty()) {
        // The batch is moved out first, because callbacks append to the pending list while it is
        // processed.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (ObjectId id : batch) destroyNow(find(id));
    }
    compactBehaviours();
    if (pendingScene_ >= 0) {
        int idx = pendingScene_;
        // Reset before loading: a scene requested by the builder then survives until the next
        // endOfFrame, and an unknown index is not tried again every frame.
        pendingScene_ = -1;
        loadSceneNow(idx);
    }
}

}  // namespace vk
