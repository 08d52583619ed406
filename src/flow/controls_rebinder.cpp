/*
 * Turns presses on the table's buttons into capture requests on the engine's Input and puts the
 * results into words. `listen` starts a capture for one cell, `update` polls for its outcome and
 * words it through `describe`, and `refresh` rewrites the button labels from the bindings Input
 * holds now. Two fields tie these together: `listening_`, the index of the cell being captured or
 * -1, and `shownVersion_`, the bindings version the labels were last written from. Code here that
 * ends a capture itself also takes its outcome, so that a later `update` doesn't report it.
 */
#include "flow/controls_rebinder.h"

#include <cctype>

#include "platform/engine.h"
#include "platform/scene.h"

namespace vk {

namespace {

std::string joined(const std::vector<std::string>& list, std::string (*label)(const std::string&)) {
    // An action with nothing bound still needs a readable button. Otherwise the labels keep the
    // list's order: "a" and "start" become "A / Start".
    if (list.empty()) return "(none)";
    std::string out;
    for (const std::string& c : list) out += (out.empty() ? "" : " / ") + label(c);
    return out;
}

// The name without the player suffix: "HighPunch2" -> "HighPunch".
std::string baseName(const ControlSlot& s) {
    std::string n = s.name;
    // Just one '2' goes, and only for player index 1, so a name of player index 0 is left whole.
    if (s.player == 1 && !n.empty() && n.back() == '2') n.pop_back();
    return n;
}

std::string controlLabel(ControlKind kind, const std::string& c) {
    return kind == ControlKind::Key ? ControlsRebinder::keyLabel(c) : ControlsRebinder::padLabel(c);
}

}  // namespace

const OpTable& ControlsRebinder::opTable() {
    static const OpTable t =
        OpTable().add("listen", &ControlsRebinder::listen).add("resetToDefaults", &ControlsRebinder::resetToDefaults);
    return t;
}

void ControlsRebinder::visitRefs(RefVisitor& v) {
    for (Cell& c : cells) v(c.button);
    v(message);
}

std::string ControlsRebinder::actionName(const ControlSlot& s) {
    const std::string base = baseName(s);
    // Both directions of an axis share one name, so the sign of `direction` tells them apart; zero
    // reads as "Right" or "Up".
    if (base == "Horizontal") return s.direction < 0 ? "Left" : "Right";
    if (base == "Vertical") return s.direction < 0 ? "Down" : "Up";
    if (base == "HighPunch") return "High punch";
    if (base == "LowPunch") return "Low punch";
    if (base == "HighKick") return "High kick";
    if (base == "LowKick") return "Low kick";
    if (base == "SuperCharge") return "Super charge";
    if (base == "Submit") return "Menu select";
    if (base == "Cancel") return "Menu back";
    return base;  // "Power", "Block", "Taunt"
}

std::string ControlsRebinder::playerName(const ControlSlot& s) { return "Player " + std::to_string(s.player + 1); }

std::string ControlsRebinder::keyLabel(const std::string& key) {
    // SDL's names in lower case: each word gets its capital back.
    std::string out = key;
    bool start = true;
    for (char& c : out) {
        // `toupper` is undefined for negative values, which a plain char can hold. The test below
        // leaves bytes from 0x80 up alone, so a multi-byte UTF-8 letter is not broken.
        const auto u = static_cast<unsigned char>(c);
        if (start && u < 0x80) c = static_cast<char>(std::toupper(u));
        // Only a space opens a new word: "left shift" becomes "Left Shift".
        start = c == ' ';
    }
    return out;
}

std::string ControlsRebinder::padLabel(const std::string& control) {
    static const std::pair<const char*, const char*> names[] = {
        {"a", "A"},
        {"b", "B"},
        {"x", "X"},
        {"y", "Y"},
        {"back", "Back"},
        {"guide", "Guide"},
        {"start", "Start"},
        {"leftstick", "Left stick"},
        {"rightstick", "Right stick"},
        {"leftshoulder", "Left shoulder"},
        {"rightshoulder", "Right shoulder"},
        {"dpup", "D-pad up"},
        {"dpdown", "D-pad down"},
        {"dpleft", "D-pad left"},
        {"dpright", "D-pad right"},
        {"misc1", "Misc"},
        {"paddle1", "Paddle 1"},
        {"paddle2", "Paddle 2"},
        {"paddle3", "Paddle 3"},
        {"paddle4", "Paddle 4"},
        {"touchpad", "Touchpad"},
        {"lefttrigger", "Left trigger"},
        {"righttrigger", "Right trigger"},
    };
    for (const auto& [name, label] : names)
        if (control == name) return label;
    // A control the table doesn't know is shown under its raw name rather than as a blank.
    return control;
}

std::string ControlsRebinder::describe(const CaptureOutcome& o) {
    if (!o.rebinding) return "Nothing changed";
    const Rebinding& r = *o.rebinding;
    std::string s = playerName(r.slot) + " " + actionName(r.slot) + ": " + controlLabel(r.kind, r.control);
    const std::string what = r.kind == ControlKind::Key ? " key" : " button";
    for (const Rebinding::Taken& t : r.conflicts) {
        // With Q taken from player 2, the line grows to "Player 1 Block: Q. Q was Player 2 Taunt's
        // key: it now has E". An empty `given` means that the other action got no replacement.
        s += ". " + controlLabel(r.kind, r.control) + " was " + playerName(t.slot) + " " + actionName(t.slot) + "'s" +
             what;
        s += t.given.empty() ? std::string(": it is now unbound") : ": it now has " + controlLabel(r.kind, t.given);
    }
    if (!r.saved) s += " (for this session only: it could not be saved)";
    return s;
}

void ControlsRebinder::onEnable() {
    listening_ = -1;
    if (Text* t = message.get()) t->text = "Choose a control to change it";
    refresh();
}

void ControlsRebinder::onDisable() {
    Input& in = engine().input();
    // Only a capture this panel started is cancelled. Its outcome is thrown away, or the panel
    // would report it when next shown.
    if (listening_ >= 0 && in.capturing()) {
        in.cancelCapture();
        in.takeCaptureOutcome();
    }
    listening_ = -1;
}

void ControlsRebinder::listen(int cell) {
    // The index comes from the button's binding, so one that doesn't match `cells` is ignored
    // before anything is captured.
    if (cell < 0 || cell >= static_cast<int>(cells.size())) return;
    const Cell& c = cells[static_cast<size_t>(cell)];
    Input& in = engine().input();
    in.beginCapture(c.slot, c.kind);
    // Set before `refresh`, which puts the prompt on this cell and gives a cell that was listening
    // before its bindings back.
    listening_ = cell;
    if (Text* t = message.get())
        t->text = std::string(c.kind == ControlKind::Key ? "Press a key" : "Press a pad button") + " for " +
                  playerName(c.slot) + " " + actionName(c.slot) + " (Esc cancels)";
    refresh();
}

void ControlsRebinder::resetToDefaults() {
    Input& in = engine().input();
    // False means that the defaults apply now but were not kept for later sessions; the message
    // differs accordingly.
    const bool kept = in.resetBindings();
    in.takeCaptureOutcome();  // a listen the reset ended says nothing more
    listening_ = -1;
    if (Text* t = message.get())
        t->text = kept ? "Controls reset to defaults" : "Controls reset to defaults for this session (see the log)";
    refresh();
}

void ControlsRebinder::update() {
    Input& in = engine().input();
    // The outcome is asked for first: a capture that has just finished is no longer capturing
    // either, and the branch below would drop the prompt without saying what changed.
    if (auto out = in.takeCaptureOutcome()) {
        listening_ = -1;
        if (Text* t = message.get()) t->text = describe(*out);
        refresh();
    } else if (listening_ >= 0 && !in.capturing()) {
        listening_ = -1;  // ended elsewhere
        refresh();
    }
    // Catches bindings changed by other code. `refresh` stores the version it shows, so the labels
    // are rewritten once per change and not every frame.
    if (in.bindingsVersion() != shownVersion_) refresh();
}

void ControlsRebinder::refresh() {
    Input& in = engine().input();
    shownVersion_ = in.bindingsVersion();
    for (size_t i = 0; i < cells.size(); ++i) {
        Button* b = cells[i].button.get();
        if (!b) continue;
        if (static_cast<int>(i) == listening_)
            b->label = cells[i].kind == ControlKind::Key ? "Press a key..." : "Press a button...";
        else if (cells[i].kind == ControlKind::Key)
            b->label = joined(in.keysOf(cells[i].slot), &ControlsRebinder::keyLabel);
        else
            b->label = joined(in.padControlsOf(cells[i].slot), &ControlsRebinder::padLabel);
    }
}

}  // namespace vk
