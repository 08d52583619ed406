/*
 * Fills the braced words of a pattern with the names of the controls bound now, and rewrites texts
 * when those change. followBindings puts a KeyWordsText beside a Text, whose refresh compares the
 * bindings version and the shown kind with those of its last write. When either differs, keyWords
 * scans the pattern and has controlWord look each word up among Input's slots, worded by
 * compactLabel or ControlsRebinder.
 */
#include "flow/key_words.h"

#include <span>
#include <utility>

#include "flow/controls_rebinder.h"
#include "platform/engine.h"
#include "platform/object.h"

namespace vk {

ControlKind shownControls(const Input& in) {
    return in.lastSource() == InputSource::Pad ? ControlKind::Pad : ControlKind::Key;
}

namespace {

// A hint bar has room for a short word per control.
std::string compactLabel(const std::string& control, ControlKind kind) {
    static const std::pair<const char*, const char*> keys[] = {
        {"left", "\u2190"}, {"right", "\u2192"}, {"up", "\u2191"}, {"down", "\u2193"},
        {"space", "Space"}, {"return", "Enter"}, {"escape", "Esc"}, {"backspace", "Bksp"}};
    static const std::pair<const char*, const char*> pad[] = {
        {"dpleft", "\u2190"}, {"dpright", "\u2192"}, {"dpup", "\u2191"},        {"dpdown", "\u2193"},
        {"leftshoulder", "LB"}, {"rightshoulder", "RB"}, {"lefttrigger", "LT"}, {"righttrigger", "RT"},
        {"leftstick", "LS"},  {"rightstick", "RS"}};
    for (const auto& [name, word] : kind == ControlKind::Key ? std::span<const std::pair<const char*, const char*>>(keys)
                                                               : std::span<const std::pair<const char*, const char*>>(pad))
        if (control == name) return word;
    // The prefix is seven characters with its space, so "keypad 1" becomes "KP1".
    if (kind == ControlKind::Key && control.rfind("keypad ", 0) == 0) return "KP" + control.substr(7);
    return kind == ControlKind::Key ? ControlsRebinder::keyLabel(control) : ControlsRebinder::padLabel(control);
}

// The controls bound to a slot now; empty when the word names no slot.
std::string controlWord(const Input& in, std::string_view word, ControlKind kind, KeyWordStyle style) {
    // A prefix overrides the kind and the rest is looked up afresh, so "key:pause" gives "Esc"
    // even while pad buttons are shown.
    if (word.rfind("key:", 0) == 0) return controlWord(in, word.substr(4), ControlKind::Key, style);
    if (word.rfind("pad:", 0) == 0) return controlWord(in, word.substr(4), ControlKind::Pad, style);
    if (word == "shown") return kind == ControlKind::Key ? "keys" : "pad buttons";
    if (word == "pause") return kind == ControlKind::Key ? "Esc" : "Start";
    ControlSlot asked;
    asked.name = std::string(word);
    // "Horizontal-" is looked up as the name "Horizontal" with direction -1; without a sign the
    // slot's default direction stays.
    if (!asked.name.empty() && (asked.name.back() == '+' || asked.name.back() == '-')) {
        asked.direction = asked.name.back() == '+' ? 1 : -1;
        asked.name.pop_back();
    }
    for (const ControlSlot& s : Input::controlSlots()) {
        if (!(s == asked)) continue;
        const std::vector<std::string> bound = kind == ControlKind::Key ? in.keysOf(s) : in.padControlsOf(s);
        // An empty result would mean an unknown word to keyWords, which would leave the braces on
        // screen, so an unbound slot needs a word of its own.
        if (bound.empty()) return "(none)";
        if (style == KeyWordStyle::Compact) return compactLabel(bound.front(), kind);
        std::string out;
        for (const std::string& c : bound) {
            if (!out.empty()) out += " / ";
            out += kind == ControlKind::Key ? ControlsRebinder::keyLabel(c) : ControlsRebinder::padLabel(c);
        }
        return out;
    }
    return {};
}

}  // namespace

std::string keyWords(const Input& in, std::string_view text, ControlKind kind, KeyWordStyle style) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        // With no opening brace left, close is npos as well, so the one test below covers both
        // plain text and an unclosed brace.
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        const std::string filled = controlWord(in, text.substr(open + 1, close - open - 1), kind, style);
        if (filled.empty())
            out.append(text.substr(open, close - open + 1));
        else
            out += filled;
        // Goes on in the pattern, not in the output, so a brace inside a control's label is not
        // taken for another word.
        i = close + 1;
    }
    return out;
}

void KeyWordsText::refresh(bool always) {
    const Input& in = engine().input();
    const ControlKind kind = keysOnly ? ControlKind::Key : shownControls(in);
    // Runs every frame step, so the text is built only on a change; a new pattern alone does not
    // count as one.
    if (!always && in.bindingsVersion() == shownVersion_ && kind == shownKind_) return;
    shownVersion_ = in.bindingsVersion();
    shownKind_ = kind;
    if (Text* t = gameObject()->getComponent<Text>()) t->text = keyWords(in, pattern, kind, style);
}

void followBindings(Text* t, std::string pattern, KeyWordStyle style, bool keysOnly) {
    if (!t) return;
    auto* k = t->gameObject()->addComponent<KeyWordsText>();
    k->pattern = std::move(pattern);
    k->style = style;
    k->keysOnly = keysOnly;
    // Fills the text from the fields just set, without waiting for the component's first refresh.
    const Input& in = t->engine().input();
    t->text = keyWords(in, k->pattern, keysOnly ? ControlKind::Key : shownControls(in), style);
}

}  // namespace vk
