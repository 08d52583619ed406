#include "flow/enter_text_field.h"
#include "platform/scene.h"

namespace vk {

namespace {
size_t characters(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}
}  // namespace

const OpTable& EnterTextField::opTable() {
    static const OpTable t = OpTable().add("appendCharacter", &EnterTextField::appendCharacter);
    return t;
}

void EnterTextField::appendCharacter(const std::string& s) {
    InputField* f = inputBox.get();
    if (!f) return;
    std::string text = f->text;
    if (s.find("Del") != std::string::npos) {
        if (text.empty()) return;
        // The last character, not the last byte: a name may hold accents.
        size_t i = text.size() - 1;
        while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
        text.erase(i);
    } else {
        if (f->characterLimit > 0 && static_cast<int>(characters(text) + characters(s)) > f->characterLimit) return;
        text += s;
    }
    f->text = text;
    GameObject* o = f->gameObject();
    o->setActive(false);
    o->setActive(true);
}

}  // namespace vk
