/*
 * Builds the control binding table as UI objects: headings, one row per action, a message line and
 * a reset button. The rows come from Input::controlSlots(), where each slot of player 0 is paired
 * with its counterpart of player 1. Each cell's button sends "listen" to the root with an index
 * into the rebinder's cells, so buttons and cells have to be added in step. The rebinder is
 * refreshed once the cells and the message are in place.
 */
#include "flow/controls_panel.h"

#include <string>

#include "flow/controls_rebinder.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_builder.h"

namespace vk {

namespace {

// The table hangs from the panel's top centre: the action names, then
// player 1's key and pad, then player 2's. Reference pixels.
constexpr float kActionWidth = 200.f;
constexpr float kCellWidth = 160.f;
constexpr float kGap = 10.f;
constexpr float kFirstRow = 64.f;
// Half the table's width, to the left of the centre: 200 + 4 * (160 + 10) = 880, so -440.
constexpr float kLeft = -(kActionWidth + 4.f * (kCellWidth + kGap)) / 2.f;

// Both anchors are the same point, so the offsets alone set place and size, and the box does not
// stretch with its parent.
UiRect topCentre(float x, float y, float w, float h) {
    UiRect r;
    r.anchorMin = r.anchorMax = {0.5f, 0.f};
    r.offsetMin = {x, y};
    r.offsetMax = {x + w, y + h};
    return r;
}

// Column 0 starts at -440 + 200 + 10 = -230 and column 3 at 280; that one ends at 440, mirroring
// kLeft.
float cellX(int column) { return kLeft + kActionWidth + kGap + static_cast<float>(column) * (kCellWidth + kGap); }

// "HighPunch" for "HighPunch2"; the directions by their way.
std::string rowName(const ControlSlot& s) {
    if (s.name == "Horizontal") return s.direction < 0 ? "Left" : "Right";
    if (s.name == "Vertical") return s.direction < 0 ? "Down" : "Up";
    return s.name;
}

}  // namespace

GameObject* buildControlsPanel(Scene& scene, GameObject* parent, ControlsPanelLayout layout) {
    const float rowHeight = layout.rowHeight, rowStep = layout.rowStep;
    if (!parent) {
        parent = scene.createObject("ControlsCanvas");
        parent->setTag(Ui::kPanelTag);
    }
    UiBuilder ui(scene);
    // Fills the tab it is mounted in; on a canvas of its own, a box.
    const bool inTab = parent->getComponent<Image>() || parent->getComponent<Text>();
    // The box runs from -470 to 470, which leaves 30 pixels on either side of the 880 wide table.
    GameObject* root = ui.panel("ControlsPanel", parent, inTab ? fillRect() : topCentre(-470.f, 30.f, 940.f, 660.f),
                                {0.05f, 0.06f, 0.1f, 0.85f});

    auto* rebinder = root->addComponent<ControlsRebinder>();
    const Color heading{0.75f, 0.8f, 0.9f, 1.f};
    ui.text("ControlsTitle", root, topCentre(kLeft, 8.f, kActionWidth + 4.f * (kCellWidth + kGap), 30.f), "Controls",
            26.f);
    ui.text("ControlsHeadAction", root, topCentre(kLeft, 36.f, kActionWidth, 24.f), "Action", 18.f, heading,
            TextAlign::Left);
    const char* heads[] = {"Player 1 key", "Player 1 pad", "Player 2 key", "Player 2 pad"};
    for (int c = 0; c < 4; ++c)
        ui.text(std::string("ControlsHead") + std::to_string(c), root, topCentre(cellX(c), 36.f, kCellWidth, 24.f),
                heads[c], 18.f, heading);

    // One row per action: player 1's slot and player 2's of the same way.
    const std::vector<ControlSlot>& slots = Input::controlSlots();
    int row = 0;
    for (const ControlSlot& p1 : slots) {
        if (p1.player != 0) continue;
        // "HighPunch" pairs with "HighPunch2" of the same direction. With no such slot this stays
        // null, and the row gets only player 1's two cells.
        const ControlSlot* p2 = nullptr;
        for (const ControlSlot& s : slots)
            if (s.player == 1 && s.direction == p1.direction && s.name == p1.name + "2") p2 = &s;
        const float y = kFirstRow + static_cast<float>(row) * rowStep;
        const std::string base = rowName(p1);
        GameObject* line = scene.createObject("ControlsRow" + base, root);
        ui.text(base + "Name", line, topCentre(kLeft, y, kActionWidth, rowHeight), ControlsRebinder::actionName(p1),
                20.f, {1.f, 1.f, 1.f, 1.f}, TextAlign::Left);
        const ControlSlot* who[] = {&p1, &p1, p2, p2};
        for (int c = 0; c < 4; ++c) {
            if (!who[c]) continue;
            const ControlKind kind = c % 2 == 0 ? ControlKind::Key : ControlKind::Pad;
            const std::string name = base + (c < 2 ? "" : "2") + (kind == ControlKind::Key ? "Key" : "Pad");
            // The index is the size of `cells` before the push below, so the first button sends 0.
            // Skipped cells use up no number; pushing first would make every index one too high.
            Button* b = ui.button(name, line, topCentre(cellX(c), y, kCellWidth, rowHeight), "", root, "listen",
                                  OpArg(static_cast<int>(rebinder->cells.size())));
            rebinder->cells.push_back({*who[c], kind, b});
        }
        ++row;
    }

    // `row` now holds the number of rows, so the message starts 8 pixels below the space they
    // take, however many there are.
    const float below = kFirstRow + static_cast<float>(row) * rowStep + 8.f;
    rebinder->message =
        ui.text("ControlsMessage", root, topCentre(kLeft, below, kActionWidth + 4.f * (kCellWidth + kGap), 44.f), "",
                18.f, {1.f, 0.85f, 0.4f, 1.f});
    ui.button("ControlsReset", root, topCentre(-120.f, below + 52.f, 240.f, 36.f), "Reset to defaults", root,
              "resetToDefaults");
    rebinder->refresh();
    return root;
}

}  // namespace vk
