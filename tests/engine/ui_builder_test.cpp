// The widget builder every screen uses: where its rectangles land, that its
// panels and labels let presses through to the button under them, that a
// bar's backing draws beneath the bar, and which buttons it binds.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "platform/ui_builder.h"

namespace {

// Serves as the target of button bindings and keeps a record of the calls: take stores its
// argument, plain stores -1, so the list shows which operation ran and in what order.
class Counter : public vk::ComponentOf<Counter, vk::Behaviour> {
public:
    static constexpr const char* kTypeName = "BuilderCounter";
    VK_DECLARE_OPS
    std::vector<int> calls;
    void take(int v) { calls.push_back(v); }
    void plain() { calls.push_back(-1); }
};

// These names are the strings a button is bound by, so they must match the ones given to
// build.button in the tests. The table is built once, on the first call.
const vk::OpTable& Counter::opTable() {
    static const vk::OpTable t = vk::OpTable().add("take", &Counter::take).add("plain", &Counter::plain);
    return t;
}

class UiBuilderTest : public ::testing::Test {
protected:
    // The lambda is called on the spot, so that a changed configuration can be passed to the
    // engine in a member initialiser. The references below depend on the engine being declared
    // first.
    vk::Engine engine{[] {
        vk::EngineConfig c;
        c.logToStderr = false;
        return c;
    }()};
    vk::Scene& scene = engine.scene();
    vk::Ui& ui = engine.ui();
    vk::UiBuilder build{scene};
    vk::GameObject* canvas = nullptr;
    Counter* counter = nullptr;

    void SetUp() override {
        canvas = scene.createObject("Canvas");
        canvas->setTag(vk::Ui::kPanelTag);
        // The counter sits on the canvas itself, which is why the tests pass the canvas as the
        // target of their buttons.
        counter = canvas->addComponent<Counter>();
    }
    // One full press: the same pointer goes down and up at the same point.
    void press(vk::Vec2 at) {
        ui.pointerDown(1, at);
        ui.pointerUp(1, at);
    }
};

TEST_F(UiBuilderTest, PanelsAndLabelsSitByTheirAnchorsAndLetPressesThroughToTheButtonBelow) {
    // A window centred 100 px right of the screen's centre, a button in its
    // bottom right corner, a caption laid over the button (the window's, not
    // the button's child), a veil over everything.
    vk::GameObject* window =
        build.panel("Window", canvas, vk::rectAt({0.5f, 0.5f}, {400.f, 200.f}, {100.f, 0.f}), {0.f, 0.f, 0.f, 1.f});
    // The expected numbers put the screen's centre at (640, 360). The window's centre is then
    // (740, 360), and half of 400 by 200 on each side gives 540 to 940 and 260 to 460.
    EXPECT_EQ(ui.screenRect(*window->getComponent<vk::Image>()), vk::Vec4(540, 260, 940, 460));
    vk::Button* ok =
        build.button("Ok", window, vk::rectAt({1.f, 1.f}, {100.f, 40.f}, {-60.f, -30.f}), "OK", canvas, "take", 7);
    // The window's bottom right corner (940, 460) plus the offset (-60, -30) gives the centre
    // (880, 430), and half of 100 by 40 around it gives this rectangle.
    EXPECT_EQ(ui.screenRect(*ok), vk::Vec4(830, 410, 930, 450));
    vk::GameObject* corner =
        build.panel("Corner", window, vk::rectAt({1.f, 1.f}, {110.f, 50.f}, {-60.f, -30.f}), {0.f, 0.f, 0.f, 0.f});
    // The box is 110 by 50 around the button's centre, so a margin of 5 on each side leaves
    // exactly the button's rectangle and the caption covers all of it.
    vk::Text* caption = build.text("OkCaption", corner, vk::fillRect(5.f), "press me", 18.f);
    EXPECT_EQ(ui.screenRect(*caption), vk::Vec4(830, 410, 930, 450)) << "the parent inset by the margin";
    EXPECT_EQ(caption->color, (vk::Color{1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(caption->align, vk::TextAlign::Center);
    build.panel("Veil", canvas, vk::fillRect(), {0.f, 0.f, 0.f, 0.3f});

    // The centre of the button, where the caption, its box and the veil all lie over it. The 7
    // shows that the bound argument reached the operation.
    press({880, 430});
    EXPECT_EQ(counter->calls, (std::vector<int>{7})) << "the caption, its box and the veil take no presses";
    // Inside the window but away from the button, so the list must not grow.
    press({600, 300});
    EXPECT_EQ(counter->calls, (std::vector<int>{7})) << "nor does the window";
}

TEST_F(UiBuilderTest, ABarDrawsOverItsBackingAndHiddenPartsAreOff) {
    vk::Image* health =
        build.bar("Health", canvas, vk::rectAt({0.f, 0.f}, {440.f, 28.f}, {260.f, 40.f}), {0.2f, 0.85f, 0.3f, 1.f});
    EXPECT_EQ(health->gameObject()->name(), "Health");
    // The builder makes the backing as an object of its own, named after the bar with "Back"
    // added.
    vk::GameObject* back = scene.findByName("HealthBack");
    ASSERT_NE(back, nullptr);
    auto* backImage = back->getComponent<vk::Image>();
    EXPECT_EQ(ui.screenRect(*backImage), ui.screenRect(*health));
    const std::vector<vk::Widget*> order = ui.drawOrder();
    // Turns a widget into its place in the draw order. Earlier entries are drawn first and so lie
    // beneath later ones.
    const auto pos = [&](vk::Widget* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_LT(pos(backImage), pos(health)) << "the backing shows where the bar has emptied";

    // vk::hidden deactivates the text's object and returns the same text, so it can wrap a build
    // call.
    vk::Text* banner =
        vk::hidden(build.text("Banner", canvas, vk::rectAt({0.5f, 0.5f}, {400.f, 80.f}), "FIGHT!", 64.f));
    EXPECT_FALSE(banner->gameObject()->activeSelf());
    // The order is fetched again because the earlier list was taken before the banner existed.
    const std::vector<vk::Widget*> shown = ui.drawOrder();
    EXPECT_EQ(std::find(shown.begin(), shown.end(), banner), shown.end()) << "not drawn";
}

TEST_F(UiBuilderTest, AButtonIsBoundOnlyWithBothATargetAndAnOperation) {
    // Without a target the button is still built, with an empty list of bindings.
    EXPECT_TRUE(build.button("Look", canvas, vk::rectAt({0.f, 0.f}, {10.f, 10.f}), "Look")->bindings().empty());
    EXPECT_TRUE(
        build.button("NoOp", canvas, vk::rectAt({0.f, 0.f}, {10.f, 10.f}), "x", canvas, "")->bindings().empty());
    vk::Button* plain = build.button("Plain", canvas, vk::rectAt({0.f, 0.f}, {10.f, 10.f}), "Go", canvas, "plain");
    ASSERT_EQ(plain->bindings().size(), 1u);
    EXPECT_EQ(plain->label, "Go");
    // Calls the button directly, with no pointer or rectangle involved, so only the binding is
    // tested. The -1 below is the mark of plain.
    plain->click();
    EXPECT_EQ(counter->calls, (std::vector<int>{-1}));
}

}  // namespace
