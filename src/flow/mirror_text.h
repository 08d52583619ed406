#pragma once
// Shows another label's words (after a fixed prefix): a second place on
// screen for a name the flow writes into one label only.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class MirrorText : public ComponentOf<MirrorText, Behaviour> {
public:
    static constexpr const char* kTypeName = "MirrorText";
    Ref<Text> source;
    std::string prefix;
    void update() override;
    void visitRefs(RefVisitor& v) override { v(source); }
};

}  // namespace vk
