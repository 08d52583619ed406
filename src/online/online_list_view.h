#pragma once
// How the online screen presents its list (listOfPlayers): the rows the
// list rebuild adds after the list's two fixed children (the column heads
// and a status line) are laid out one under the other, a page at a time;
// the status line says "loading..." while the list request is out, and
// when the registry offered nobody; the own fighter panel says
// "loading..." while its record is out; and the rows' buttons take no
// press until the own record has come in (or failed), since the pick
// uploads the own fighter with the counters that record brings.
#include "platform/behaviour.h"
#include "platform/ui.h"

namespace vk {

class CameraControl;

class OnlineListView : public ComponentOf<OnlineListView, Behaviour> {
public:
    static constexpr const char* kTypeName = "OnlineListView";
    VK_DECLARE_OPS

    Ref<CameraControl> camera;
    Ref<Text> status;     // the list's status line (its second fixed child)
    Ref<Text> ownStatus;  // under the own fighter panel
    ObjRef pageUp, pageDown;
    float firstRowTop = 44.f;  // reference pixels below the list's top edge
    float rowHeight = 46.f;
    int rowsPerPage = 9;
    int firstRow = 0;  // index among the rows of the first one shown

    void lateUpdate() override;
    void showEarlierRows();
    void showLaterRows();
    void visitRefs(RefVisitor& v) override {
        v(camera);
        v(status);
        v(ownStatus);
        v(pageUp);
        v(pageDown);
        v(shownFirst_);
    }

    static constexpr const char* kLoading = "loading...";
    static constexpr const char* kNobody = "Nobody to fight right now. Try Refresh in a while.";

private:
    ObjRef shownFirst_;  // the first row of the list last laid out: a new list starts at its top
};

}  // namespace vk
