// The combo list window (opened from the main menu and the pause screen;
// the settings screen shows the same lines in place of a tab). Its lines
// are content: data/screens/combo_list.json.
#include <fstream>
#include <nlohmann/json.hpp>

#include "flow/key_words.h"
#include "flow/screens/screens.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace vk::screens {

namespace {
std::vector<std::string> builtInLines() {
    return {"Walk ahead + low kick ({Horizontal+}, {LowKick}): sweeping kick",
            "Walk ahead + high kick ({Horizontal+}, {HighKick}): flying kick",
            "Low kick + jump ({LowKick}, {Vertical+}): jump kick",
            "Walk ahead + low punch ({Horizontal+}, {LowPunch}): rush punch",
            "Walk ahead + high punch ({Horizontal+}, {HighPunch}): rising uppercut",
            "Power ({Power}): charge and throw a ball"};
}
}  // namespace

// Returns either the file's list or the whole built-in list, not a mix of both. Each way of
// failing goes through fallBack, so the log names the path and the reason while the window still
// has lines to show.
std::vector<std::string> comboLines(Engine& engine) {
    const std::string path = engine.config().contentDir + "/screens/combo_list.json";
    auto fallBack = [&](const std::string& why) {
        engine.log().line("combo list " + path + ": " + why + "; showing the built-in list");
        return builtInLines();
    };
    std::ifstream in(path);
    if (!in) return fallBack("the file is missing or unreadable");
    // The last argument turns parse exceptions off: broken JSON gives a discarded value, which the
    // next line tests.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) return fallBack("is not valid JSON");
    // The order matters: the key is looked up only on an object, and doc["lines"] is read only
    // once contains has found it, because operator[] on a non-const object would insert a missing
    // key.
    if (!doc.is_object() || !doc.contains("lines") || !doc["lines"].is_array()) return fallBack("has no \"lines\" list");
    std::vector<std::string> out;
    // The note is optional, and one that is not a string is passed over. It goes in first because
    // fillComboList picks the note's style by position.
    if (doc.contains("note") && doc["note"].is_string()) out.push_back(doc["note"].get<std::string>());
    for (const auto& l : doc["lines"]) {
        // One entry of another type drops everything gathered so far, the note included.
        if (!l.is_string()) return fallBack("a line is not a text");
        out.push_back(l.get<std::string>());
    }
    // Reached with nothing only when "lines" is an empty array and there is no note; a note alone
    // counts as a list.
    if (out.empty()) return fallBack("is empty");
    return out;
}

void fillComboList(GameScene& g, GameObject* parent) {
    const std::vector<std::string> lines = comboLines(g.scene.engine());
    // Twelve lines fit; a longer list is cut rather than drawn off the window.
    const size_t shown = std::min<size_t>(lines.size(), 12);
    // Row height. Row i is centred at 15 + 30 * i below the parent's top, so the twelfth (i = 11)
    // is centred at 345 and ends at 360.
    const float h = 30.f;
    for (size_t i = 0; i < shown; ++i) {
        const bool note = i == 0 && lines.size() > 1;
        // The lines name the keys (or pad buttons) bound now: "{LowKick}".
        followBindings(g.kit.text("ComboLine" + std::to_string(i), parent,
                                  kit::at({0.5f, 0.f}, {680.f, h}, {0.f, h * 0.5f + static_cast<float>(i) * h}), "",
                                  note ? 16.f : 20.f, note ? kit::kMuted : kit::kText, TextAlign::Left),
                       lines[i]);
    }
}

void buildComboList(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("ComboList", {0.f, 0.f, 0.f, 0.6f}, 60);
    g.gc->comboList = screen;
    GameObject* box = k.panel("ComboListWindow", screen, kit::at({0.5f, 0.5f}, {760.f, 520.f}), kit::kPanel);
    // Makes the window itself take the pointer, so presses on it do not reach what lies behind.
    box->getComponent<Image>()->raycastTarget = true;
    k.text("ComboListTitle", box, kit::at({0.5f, 0.f}, {700.f, 44.f}, {0.f, 34.f}), "COMBO LIST", 34.f, kit::kTitle);
    GameObject* lines = k.panel("ComboLines", box, kit::fill(60.f), {0.f, 0.f, 0.f, 0.f});
    fillComboList(g, lines);
    k.button("ComboListClose", box, kit::at({0.5f, 1.f}, {200.f, 48.f}, {0.f, -36.f}), "Close", g.gcObject,
             "closeComboList");
}

}  // namespace vk::screens
