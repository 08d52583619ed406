#pragma once
// One key of an on-screen keyboard: types its text into a field, or, for a
// key whose text contains "Del", removes the field's last character.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class EnterTextField : public ComponentOf<EnterTextField, Behaviour> {
public:
    static constexpr const char* kTypeName = "EnterTextField";
    VK_DECLARE_OPS

    Ref<InputField> inputBox;

    void appendCharacter(const std::string& s);
    void visitRefs(RefVisitor& v) override { v(inputBox); }
};

}  // namespace vk
