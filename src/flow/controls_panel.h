#pragma once
// The controls panel: a table of every action with both players' keys and
// pad buttons, each an ordinary button (mouse, keyboard and pad menus reach
// them) that listens for a new control when pressed, a line saying what is
// asked for and what changed, and a "Reset to defaults" button. Its
// behaviour is ControlsRebinder.
//
// The settings screen mounts it in its controls tab:
//     buildControlsPanel(scene, controlsWindow);
// With no parent it stands alone on a full-screen panel of its own, tagged
// "Canvas" so that the controller menu navigation finds its buttons.
namespace vk {

class Scene;
class GameObject;

// How tight the table's rows sit (reference pixels): the settings screen
// packs them closer to fit its controls tab.
struct ControlsPanelLayout {
    float rowStep = 34.f;
    float rowHeight = 28.f;
};

// Returns the panel's root ("ControlsPanel"), which carries ControlsRebinder.
GameObject* buildControlsPanel(Scene& scene, GameObject* parent = nullptr, ControlsPanelLayout layout = {});

}  // namespace vk
