/*
 * Shows the recorded fights a page at a time and carries out what the buttons on each row ask.
 * refresh() takes a new snapshot of the library into entries_ and repaints the rows from it;
 * keeping, deleting and paging all end by calling it. Watching is different: watch() only leaves a
 * path with ReplayDesk, and update() later collects how that went. buildReplaysScreen() creates
 * the widgets and gives each button an operation name and its row number, which at() turns into an
 * entry on the current page.
 */
#include "replay/replay_screen.h"

#include <ctime>
#include <utility>

#include "flow/game_scene.h"
#include "flow/screen_kit.h"
#include "match/game_controller.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"
#include "replay/replay_setup.h"

namespace vk {

// The strings here are the ones buildReplaysScreen() gives its buttons, so renaming an operation
// means changing both places.
const OpTable& ReplayScreen::opTable() {
    static const OpTable t = OpTable()
                                 .add("refresh", &ReplayScreen::refresh)
                                 .add("watch", &ReplayScreen::watch)
                                 .add("keep", &ReplayScreen::keep)
                                 .add("remove", &ReplayScreen::remove)
                                 .add("showNextPage", &ReplayScreen::showNextPage)
                                 .add("showPreviousPage", &ReplayScreen::showPreviousPage);
    return t;
}

// A Ref added to Row or to the screen has to be passed on here as well, or the visitor never sees
// it.
void ReplayScreen::visitRefs(RefVisitor& v) {
    for (Row& r : rows) {
        v(r.label);
        v(r.watch);
        v(r.keep);
        v(r.remove);
    }
    v(status);
    v(pageText);
    v(previousPage);
    v(nextPage);
}

std::string replayListLine(const ReplayEntry& e) {
    // Returns before the header is touched: an unreadable entry has only its name and the problem
    // to show.
    if (!e.readable) return e.name + "   cannot be read: " + e.problem;
    const ReplayHeader& h = e.header;
    const std::time_t t = static_cast<std::time_t>(h.getInt("date"));
    std::tm tm{};
    localtime_r(&t, &tm);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
    // Rounds to the nearest second before splitting: 132.6 becomes 133, shown as 2:13.
    const int secs = static_cast<int>(h.getDouble("seconds") + 0.5);
    char length[16];
    std::snprintf(length, sizeof length, "%d:%02d", secs / 60, secs % 60);
    std::string line = std::string(date) + "   " + ReplaySetup::fighters(h) + "   " + ReplaySetup::winnerName(h);
    if (h.getInt("decided", 0) != 0)
        line += " " + std::to_string(h.getInt("wins1")) + "-" + std::to_string(h.getInt("wins2"));
    line += "   " + std::string(length);
    if (e.kept) line += "   (kept)";
    return line;
}

void ReplayScreen::say(const std::string& s) {
    if (Text* t = status.get()) t->text = s;
}

// Row 3 of the second page (page_ 1) is entry 1 * 8 + 3 = 11. Gives null past the end of the list.
// The pointer goes into entries_, so it must not be used after refresh() has replaced the list.
const ReplayEntry* ReplayScreen::at(int row) const {
    const size_t i = static_cast<size_t>(page_ * kRows + row);
    return row >= 0 && row < kRows && i < entries_.size() ? &entries_[i] : nullptr;
}

void ReplayScreen::refresh() {
    ReplayLibrary& lib = ReplayDesk::of(engine()).library();
    entries_ = lib.list();
    // Rounds up: 17 entries make (17 + 7) / 8 = 3 pages. An empty list still counts as one page,
    // which keeps the clamp's upper bound at 0 or more.
    const int pages = std::max(1, (static_cast<int>(entries_.size()) + kRows - 1) / kRows);
    // The list may have shrunk, or a page operation may have stepped past either end. Deleting the
    // ninth of nine replays on page_ 1 leaves one page, so page_ falls back to 0.
    page_ = std::clamp(page_, 0, pages - 1);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ReplayEntry* e = at(r);
        Row& row = rows[static_cast<size_t>(r)];
        if (Text* t = row.label.get()) {
            t->gameObject()->setActive(e != nullptr);
            if (e) t->text = replayListLine(*e);
        }
        // Comparing addresses singles out the Delete button, which stays usable for an entry that
        // cannot be read.
        for (const Ref<Button>* b : {&row.watch, &row.keep, &row.remove})
            if (Button* x = b->get()) {
                x->gameObject()->setActive(e != nullptr);
                x->interactable = e && (e->readable || b == &row.remove);
            }
        // Has to follow the loop, which has just enabled Keep for every readable entry, kept ones
        // included.
        if (Button* k = row.keep.get()) k->interactable = e && e->readable && !e->kept;
        if (Button* d = row.remove.get()) d->label = e && e->path == armedDelete_ ? "Sure?" : "Delete";
    }
    if (Text* t = pageText.get())
        t->text = entries_.empty() ? std::string()
                                   : "Page " + std::to_string(page_ + 1) + " of " + std::to_string(pages);
    if (Button* b = previousPage.get()) b->gameObject()->setActive(page_ > 0);
    if (Button* b = nextPage.get()) b->gameObject()->setActive(page_ + 1 < pages);
    // Writes the status line only when the list is empty, so what keep() or remove() has just said
    // otherwise stays visible.
    if (entries_.empty())
        say(lib.enabled() ? "No replays yet: every fight you play is kept here (the last " +
                                std::to_string(ReplayLibrary::kKeepLast) + ")."
                          : "Replays are not kept in this game (it has no data folder).");
}

void ReplayScreen::watch(int row) {
    const ReplayEntry* e = at(row);
    if (!e || !e->readable) return;
    ReplayDesk::of(engine()).watchRequest = e->path;
    armedDelete_.clear();
    say("Opening " + ReplaySetup::fighters(e->header) + " ...");
}

// Exchanging with nullopt takes the result away, so it is reported once and does not overwrite
// later messages. An empty string means there is no error to show.
void ReplayScreen::update() {
    // Back from watching: "Opening ..." is over, or says why it never opened.
    if (auto ended = std::exchange(ReplayDesk::of(engine()).watchEnded, std::nullopt))
        say(ended->empty() ? std::string() : "Could not play it: " + *ended);
}

void ReplayScreen::keep(int row) {
    const ReplayEntry* e = at(row);
    if (!e) return;
    std::string why;
    const std::string name = ReplaySetup::fighters(e->header);
    armedDelete_.clear();
    if (ReplayDesk::of(engine()).library().keep(e->path, &why))
        say("Kept: " + name + " stays until you delete it.");
    else
        say("Could not keep it: " + why);
    // Runs after a failure too, so the rows match what the library now holds. From here on e no
    // longer points to a valid entry.
    refresh();
}

void ReplayScreen::remove(int row) {
    const ReplayEntry* e = at(row);
    if (!e) return;
    // A first press asks; the second on the same replay deletes it.
    if (armedDelete_ != e->path) {
        // Remembers the path, not the row, so the question stays with the replay if the list
        // moves. Pressing Delete on another row asks about that one instead.
        armedDelete_ = e->path;
        say("Press Delete again to delete " + (e->readable ? ReplaySetup::fighters(e->header) : e->name) + ".");
        refresh();
        return;
    }
    // Disarmed before the attempt, so a delete that fails takes two presses again.
    armedDelete_.clear();
    std::string why;
    if (ReplayDesk::of(engine()).library().remove(e->path, &why))
        say("Deleted.");
    else
        say("Could not delete it: " + why);
    refresh();
}

// May step past the last page; refresh() clamps it. Disarming keeps a pending delete from
// outliving the page change.
void ReplayScreen::showNextPage() {
    ++page_;
    armedDelete_.clear();
    refresh();
}

void ReplayScreen::showPreviousPage() {
    --page_;
    armedDelete_.clear();
    refresh();
}

void buildReplaysScreen(GameScene& g) {
    kit::Kit& k = g.kit;
    GameObject* screen = k.screen("ReplaysScreen", kit::kScrim);
    g.gc->replaysScreen = screen;
    k.title(screen, "REPLAYS");
    k.panel("ReplaysBacking", screen, kit::at({0.5f, 0.f}, {1180.f, 470.f}, {0.f, 345.f}), {0.02f, 0.03f, 0.06f, 0.7f});
    auto* rs = screen->addComponent<ReplayScreen>();
    GameObject* self = screen;
    for (int r = 0; r < ReplayScreen::kRows; ++r) {
        // Rows are 54 apart and 44 high, which leaves a gap of 10; row 7 sits at 140 + 378 = 518.
        const float y = 140.f + 54.f * static_cast<float>(r);
        ReplayScreen::Row row;
        row.label = k.text("ReplayRow" + std::to_string(r), screen, kit::at({0.f, 0.f}, {820.f, 44.f}, {470.f, y}), "",
                           19.f, kit::kText, TextAlign::Left);
        const Vec2 size{110.f, 44.f};
        row.watch = k.button("ReplayWatch" + std::to_string(r), screen, kit::at({0.f, 0.f}, size, {945.f, y}), "Watch",
                             self, "watch", r);
        row.keep = k.button("ReplayKeep" + std::to_string(r), screen, kit::at({0.f, 0.f}, size, {1062.f, y}), "Keep",
                            self, "keep", r);
        row.remove = k.button("ReplayDelete" + std::to_string(r), screen, kit::at({0.f, 0.f}, size, {1179.f, y}),
                              "Delete", self, "remove", r);
        // Rows are pushed in the order of r, so rows[r] and the number its buttons pass mean the
        // same line.
        rs->rows.push_back(row);
    }
    rs->status = k.text("ReplaysStatus", screen, kit::at({0.5f, 1.f}, {1100.f, 30.f}, {0.f, -110.f}), "", 20.f, kit::kTitle);
    rs->pageText = k.text("ReplaysPage", screen, kit::at({0.5f, 1.f}, {300.f, 30.f}, {0.f, -50.f}), "", 18.f, kit::kMuted);
    // The list runs newest first, so the previous page holds the newer fights.
    rs->previousPage = k.button("ReplaysPreviousPage", screen, kit::at({0.5f, 1.f}, {160.f, 46.f}, {-250.f, -50.f}),
                                "Newer", self, "showPreviousPage");
    rs->nextPage = k.button("ReplaysNextPage", screen, kit::at({0.5f, 1.f}, {160.f, 46.f}, {250.f, -50.f}), "Older", self,
                            "showNextPage");
    k.button("ReplaysBack", screen, kit::at({0.f, 1.f}, {180.f, 50.f}, {120.f, -50.f}), "Back", g.gcObject,
             "goToMainMenu");
}

}  // namespace vk
