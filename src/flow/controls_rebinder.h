#pragma once
// The behaviour of the controls panel (buildControlsPanel): one button per
// action, player and kind (key or pad) shows what is bound; pressing one
// listens for the next key or pad press and binds it, a conflict is said in
// the panel's message, and the reset button brings the shipped bindings
// back. The bindings themselves live in the engine's Input, which writes the
// player's own bindings file.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace vk {

class ControlsRebinder : public ComponentOf<ControlsRebinder, Behaviour> {
public:
    static constexpr const char* kTypeName = "ControlsRebinder";
    VK_DECLARE_OPS

    struct Cell {
        ControlSlot slot;
        ControlKind kind = ControlKind::Key;
        Ref<Button> button;
    };
    std::vector<Cell> cells;  // the buttons pass their index here to `listen`
    Ref<Text> message;        // what is asked for, what changed, conflicts

    void onEnable() override;
    void onDisable() override;  // a listen ends with the panel
    void update() override;
    void visitRefs(RefVisitor& v) override;

    // Bound to the cells' buttons: listen for a new control for cell i.
    void listen(int cell);
    // Bound to the reset button.
    void resetToDefaults();
    // Every cell's label from the bindings now.
    void refresh();

    // Words the panel shows.
    static std::string actionName(const ControlSlot& slot);  // "High punch", "Left", "Menu select"
    static std::string playerName(const ControlSlot& slot);  // "Player 1"
    static std::string keyLabel(const std::string& key);      // "keypad 1" -> "Keypad 1"
    static std::string padLabel(const std::string& control);  // "rightshoulder" -> "Right shoulder"
    static std::string describe(const CaptureOutcome& outcome);

private:
    int listening_ = -1;  // the cell whose listen is on
    int shownVersion_ = -1;
};

}  // namespace vk
