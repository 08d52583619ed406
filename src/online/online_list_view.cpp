/*
 * Lays out and pages the list afresh on every late update, from the children it finds at that
 * moment. The paging operations only move firstRow; the next update brings it into range, places
 * the visible rows, switches the page buttons and picks the status text. Active flags and label
 * texts are written only when they differ.
 */
#include "online/online_list_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "camera/camera_control.h"
#include "platform/scene.h"

namespace vk {

namespace {
void setActive(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
void setText(const Ref<Text>& t, const char* s) {
    if (Text* x = t.get(); x && x->text != s) x->text = s;
}
}  // namespace

const OpTable& OnlineListView::opTable() {
    static const OpTable t = OpTable()
                                 .add("showEarlierRows", &OnlineListView::showEarlierRows)
                                 .add("showLaterRows", &OnlineListView::showLaterRows);
    return t;
}

void OnlineListView::showEarlierRows() { firstRow = std::max(0, firstRow - rowsPerPage); }
// May step past the end: lateUpdate clamps firstRow before using it.
void OnlineListView::showLaterRows() { firstRow += rowsPerPage; }

void OnlineListView::lateUpdate() {
    CameraControl* cc = camera.get();
    // The rows: the list's children after the fixed two, without the ones
    // a rebuild has removed (they go at the end of the frame).
    std::vector<GameObject*> rows;
    const std::vector<GameObject*>& kids = gameObject()->children();
    for (size_t i = 2; i < kids.size(); ++i)
        if (!kids[i]->destroyed()) rows.push_back(kids[i]);

    const int n = static_cast<int>(rows.size());
    // Only the first row is compared, so rows added behind it keep the current page.
    if (rows.empty() || rows.front() != shownFirst_.get()) firstRow = 0;
    shownFirst_ = rows.empty() ? nullptr : rows.front();
    const int page = std::max(1, rowsPerPage);
    // The highest start is the last page's: 20 rows at 8 a page give 19 / 8 * 8 = 16. An empty
    // list gives 0.
    firstRow = std::clamp(firstRow, 0, std::max(0, (n - 1) / page * page));

    const bool waitForOwnRecord = cc && cc->ownRecordLoading();
    for (int i = 0; i < n; ++i) {
        GameObject* row = rows[static_cast<size_t>(i)];
        const bool onPage = i >= firstRow && i < firstRow + page;
        setActive(row, onPage);
        if (!onPage) continue;
        if (auto* w = row->getComponent<Widget>()) {
            // Counted from the page's first row: with a top of 44 and a height of 46, the third
            // visible row starts at 136.
            const float y = firstRowTop + rowHeight * static_cast<float>(i - firstRow);
            w->rect.anchorMin = {0.f, 0.f};
            w->rect.anchorMax = {1.f, 0.f};
            w->rect.offsetMin = {8.f, y};
            w->rect.offsetMax = {-8.f, y + rowHeight - 6.f};
        }
        if (auto* b = row->getComponent<Button>()) b->interactable = !waitForOwnRecord;
    }
    setActive(pageUp.get(), firstRow > 0);
    setActive(pageDown.get(), firstRow + page < n);

    // Loading comes before the other messages; a list without rows that is neither loading nor
    // reported empty leaves the line blank.
    if (cc && cc->listLoading()) {
        setText(status, kLoading);
    } else if (n == 0 && cc && cc->listEmpty()) {
        setText(status, kNobody);
    } else if (n > page) {
        // Which rows of how many, when they take more than a page.
        const std::string where = std::to_string(firstRow + 1) + "-" + std::to_string(std::min(n, firstRow + page)) +
                                  " of " + std::to_string(n);
        setText(status, where.c_str());
    } else {
        setText(status, "");
    }
    setText(ownStatus, waitForOwnRecord ? kLoading : "");
}

}  // namespace vk
