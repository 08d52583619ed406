#include "platform/rendering.h"

#include <algorithm>

#include "platform/engine.h"

namespace vk {

void Camera::attached() { engine().rendering().add(this); }
void Camera::detached() { engine().rendering().remove(this); }

void Rendering::add(Camera* c) {
    if (c && std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void Rendering::remove(Camera* c) { cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end()); }

Camera* Rendering::mainCamera() const {
    Camera* best = nullptr;
    for (Camera* c : cameras_) {
        GameObject* o = c->gameObject();
        if (!c->enabled || !o || !o->activeInHierarchy()) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

void Rendering::addDebugSource(DebugDrawSource* s) {
    if (s && std::find(debugSources_.begin(), debugSources_.end(), s) == debugSources_.end())
        debugSources_.push_back(s);
}

void Rendering::removeDebugSource(DebugDrawSource* s) {
    debugSources_.erase(std::remove(debugSources_.begin(), debugSources_.end(), s), debugSources_.end());
}

const DebugDraw& Rendering::gatherDebugDraw() {
    debugDraw_.clear();
    for (DebugDrawSource* s : debugSources_) s->drawDebug(debugDraw_);
    return debugDraw_;
}

// The end of the frame hands the picture to the renderer.
void Rendering::present() {
    if (renderer_) renderer_->render(engine_);
}

}  // namespace vk
