/*
 * Offers appendCharacter as a named operation, which edits a copy of the field's text and writes
 * it back only when the edit is allowed.
 */
#include "flow/enter_text_field.h"
#include "platform/scene.h"
#include "platform/text.h"

namespace vk {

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
        text.erase(utf8LastStart(text));
    } else {
        // Counted in characters, not bytes, and refused whole: at a limit of 8, 7 plus 2 adds
        // nothing. A limit of 0 means none.
        if (f->characterLimit > 0 && static_cast<int>(utf8Count(text) + utf8Count(s)) > f->characterLimit) return;
        text += s;
    }
    f->text = text;
    f->gameObject()->showAgain();
}

}  // namespace vk
