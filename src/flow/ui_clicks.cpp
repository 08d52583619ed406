#include "flow/ui_clicks.h"

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk {

namespace {
constexpr int kPointer = 90;  // a pointer id of its own, apart from the mouse and fingers

Vec2 centreOf(Engine& e, const Widget& w) {
    const Vec4 r = e.ui().screenRect(w);
    return {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
}

}  // namespace

GameObject* reachableByName(Engine& e, std::string_view name) {
    GameObject* o = e.scene().findByName(name);
    if (!o || !o->activeInHierarchy()) return nullptr;
    Widget* w = o->getComponent<Widget>();
    if (!w) return nullptr;
    return e.ui().receiverAt(centreOf(e, *w)) == o ? o : nullptr;
}

bool clickByName(Engine& e, std::string_view name, std::string* why) {
    GameObject* o = reachableByName(e, name);
    if (!o) {
        if (why) {
            // Appended piece by piece: g++ 12's -O3 warns (wrongly) about a
            // chain of + on a string made from a view.
            std::string said = "\"";
            said.append(name);
            said += e.scene().findByName(name) ? "\" is covered or takes no presses" : "\" is not shown";
            *why = std::move(said);
        }
        return false;
    }
    const Vec2 p = centreOf(e, *o->getComponent<Widget>());
    e.ui().pointerDown(kPointer, p);
    e.ui().pointerUp(kPointer, p);
    e.ui().pointerLeave(kPointer);
    return true;
}

bool dragSliderByName(Engine& e, std::string_view name, float fraction) {
    GameObject* o = reachableByName(e, name);
    Slider* s = o ? o->getComponent<Slider>() : nullptr;
    if (!s) return false;
    const Vec4 r = e.ui().screenRect(*s);
    const Vec2 p{r.x + (r.z - r.x) * fraction, (r.y + r.w) * 0.5f};
    e.ui().pointerDown(kPointer, p);
    e.ui().pointerUp(kPointer, p);
    e.ui().pointerLeave(kPointer);
    return true;
}

}  // namespace vk
