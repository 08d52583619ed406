#pragma once
// Texts that name the controls name the ones bound now. A text written with
// words in braces ("{HighPunch} punch", "{Horizontal+} walk ahead") shows
// player 1's key for that control ("F"), or its pad button when the player
// last used a pad; a name with "2" after it is player 2's ("{HighPunch2}").
// "{Name+}" and "{Name-}" are the two ways of an axis ("Horizontal" right
// and left, "Vertical" up and down); "{key:Name}" and "{pad:Name}" name one
// kind whatever was used last; "{shown}" says which kind is shown ("keys",
// "pad buttons") and "{pause}" the pause control (Esc, Start). A rebinding
// or a change of what the player last pressed rewrites the text.
#include <string>
#include <string_view>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace vk {

// Full: every bound control in the controls panel's words ("Keypad 1",
// "Right shoulder"). Compact, for a one-line hint: the first one, short
// ("KP1", "RB", arrows).
enum class KeyWordStyle { Full, Compact };

// What the texts show: pad buttons after a pad press, keys otherwise.
ControlKind shownControls(const Input& in);
// `text` with each word in braces filled in (an unknown word stays as it is).
std::string keyWords(const Input& in, std::string_view text, ControlKind kind, KeyWordStyle style = KeyWordStyle::Full);

// Keeps its object's Text at `pattern` with the words filled in.
class KeyWordsText : public ComponentOf<KeyWordsText, Behaviour> {
public:
    static constexpr const char* kTypeName = "KeyWordsText";
    std::string pattern;
    KeyWordStyle style = KeyWordStyle::Full;
    bool keysOnly = false;  // a keyboard help: keys whatever was pressed last

    void onEnable() override { refresh(true); }
    void update() override { refresh(false); }

private:
    void refresh(bool always);
    int shownVersion_ = -1;
    ControlKind shownKind_ = ControlKind::Key;
};

// Makes `t` follow the bindings with `pattern` as its words.
void followBindings(Text* t, std::string pattern, KeyWordStyle style = KeyWordStyle::Full, bool keysOnly = false);

}  // namespace vk
