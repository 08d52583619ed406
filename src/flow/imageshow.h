#pragma once
// imageHide (from a button or an animation event) hides a picture.
#include "platform/behaviour.h"
#include "platform/scene.h"

namespace vk {

class imageshow : public ComponentOf<imageshow, Behaviour> {
public:
    static constexpr const char* kTypeName = "imageshow";
    VK_DECLARE_OPS

    ObjRef image;

    void imageHide() {
        if (GameObject* o = image.get()) o->setActive(false);
    }
    void visitRefs(RefVisitor& v) override { v(image); }
};

}  // namespace vk
