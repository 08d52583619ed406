#pragma once
// The replay list of the menus (main menu, "Replays"): the recorded fights
// of the data folder, newest first, eight to a page, each with its date,
// fighters, winner and length, and Watch, Keep and Delete. Watch hands the
// replay to the window (ReplayDesk::watchRequest), which opens the viewer;
// Keep moves it out of the rotation; Delete asks once more, then deletes.
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/ui.h"
#include "replay/replay_library.h"

namespace vk {

struct GameScene;

class ReplayScreen : public ComponentOf<ReplayScreen, Behaviour> {
public:
    static constexpr const char* kTypeName = "ReplayScreen";
    VK_DECLARE_OPS

    static constexpr int kRows = 8;
    struct Row {
        Ref<Text> label;
        Ref<Button> watch, keep, remove;
    };
    std::vector<Row> rows;
    Ref<Text> status, pageText;
    Ref<Button> previousPage, nextPage;

    void onEnable() override { refresh(); }
    void update() override;
    void visitRefs(RefVisitor& v) override;

    void refresh();
    void watch(int row);
    void keep(int row);
    void remove(int row);
    void showNextPage();
    void showPreviousPage();

    const std::vector<ReplayEntry>& entries() const { return entries_; }
    int page() const { return page_; }

private:
    const ReplayEntry* at(int row) const;
    void say(const std::string& s);

    std::vector<ReplayEntry> entries_;
    int page_ = 0;
    std::string armedDelete_;  // the replay a first Delete pressed on
};

// The screen's builder (the game scene runs it with the game's own screens).
void buildReplaysScreen(GameScene& g);

// "2027-01-05 14:22   Arden Vale vs Bryn Halloway   Arden Vale wins 2-1   2:13"
std::string replayListLine(const ReplayEntry& e);

}  // namespace vk
