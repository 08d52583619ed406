// The windowed front end in a fight: this test binary runs itself again
// under a virtual display, where the real front end plays a few seconds of a
// fight with a fixed seed and saves its screenshot; the picture must then
// show both fighters where the main camera sees them, in their own colours,
// and both health bars where the HUD puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "app/options.h"
#include "app/windowed.h"
#include "engine/sdl/frontend.h"
#include "engine/sdl/ui_renderer.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/display_run.h"
#include "support/pixels.h"

namespace fs = std::filesystem;

namespace vk {
namespace {

using test::Picture;

// Same hue and saturation as `c` whatever the lighting did to its brightness.
bool sameChroma(const uint8_t* p, const Color& c) {
    float s = static_cast<float>(p[0] + p[1] + p[2]);
    float cs = c.r + c.g + c.b;
    if (s < 60.f || cs <= 0.f) return false;
    float d = std::abs(p[0] / s - c.r / cs) + std::abs(p[1] / s - c.g / cs) + std::abs(p[2] / s - c.b / cs);
    return d < 0.09f;
}

float chroma(const Color& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Runs under the virtual display only (started by the test below).
TEST(WindowedFightUnderDisplay, DISABLED_Inner) {
    const char* dir = std::getenv(test::kFrontendDirVariable);
    ASSERT_TRUE(dir && *dir);
    app::Options o;
    o.fight = true;
    o.p1 = 0;
    o.p2 = 1;
    o.difficulty = 2;
    o.seed = 5;
    o.seedGiven = true;
    o.frames = 120;
    o.dataDir = std::string(dir) + "/data";
    o.screenshot = std::string(dir) + "/fight.png";
    auto engine = app::makeEngine(o);
    engine->log().setEcho(false);
    sdl::Frontend fe(*engine);
    std::string why;
    ASSERT_TRUE(fe.open(sdl::FrontendOptions{}, why)) << why;
    ASSERT_TRUE(app::buildWindowedFight(*engine, o)) << "no fighters to fight with";
    ASSERT_EQ(app::windowedLoop(*engine, fe, o), 0);

    Picture p;
    ASSERT_TRUE(test::readPicture(o.screenshot, p, why)) << why;
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);

    // Where the last frame's view puts each fighter, and how much of the
    // picture there has the colour of the fighter's most colourful region.
    const Mat4 vp = fe.scene().lastViewProj();
    auto project = [&](Vec3 w) {
        Vec4 c = vp * Vec4(w, 1.f);
        return Vec2((c.x / c.w * 0.5f + 0.5f) * 1280.f, (0.5f - c.y / c.w * 0.5f) * 720.f);
    };
    float centreX[2] = {0, 0};
    for (int side = 0; side < 2; ++side) {
        GameObject* anchor = engine->scene().findByName(side ? "Fighter2" : "Fighter1");
        ASSERT_NE(anchor, nullptr);
        std::vector<SkinnedMesh*> looks = anchor->getComponentsInChildren<SkinnedMesh>();
        ASSERT_EQ(looks.size(), 1u) << "fighter " << side + 1 << " draws one look";
        auto data = looks[0]->data();
        ASSERT_TRUE(data && !data->vertices.empty());
        Vec2 lo(1e9f), hi(-1e9f);
        Color vivid = data->vertices.front().color;
        for (size_t i = 0; i < data->vertices.size(); i += 5) {
            Vec2 q = project(looks[0]->skinnedPosition(i));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
            if (chroma(data->vertices[i].color) > chroma(vivid)) vivid = data->vertices[i].color;
        }
        centreX[side] = (lo.x + hi.x) * 0.5f;
        int x0 = std::max(0, static_cast<int>(lo.x) - 40), x1 = std::min(1280, static_cast<int>(hi.x) + 40);
        int y0 = std::max(0, static_cast<int>(lo.y) - 40), y1 = std::min(720, static_cast<int>(hi.y) + 40);
        int hits = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (sameChroma(p.at(x, y), vivid)) ++hits;
        EXPECT_GT(hits, 400) << "fighter " << side + 1 << " colour (" << vivid.r << ", " << vivid.g << ", "
                             << vivid.b << ") barely seen in " << x0 << ".." << x1 << " x " << y0 << ".." << y1;
    }
    // Each fighter in the half of the picture of its own health bar: fighter 1 left, fighter 2 right.
    EXPECT_LT(centreX[0], 640.f);
    EXPECT_GT(centreX[1], 640.f);

    // Health bars: unlit UI, so their own colour exactly, over their filled part.
    sdl::UiFrame frame = sdl::UiFrame::forWindow(1280, 720);
    for (const char* name : {"HealthBarPlayer1", "HealthBarPlayer2"}) {
        GameObject* bar = engine->scene().findByName(name);
        ASSERT_NE(bar, nullptr) << name;
        auto* img = bar->getComponent<Image>();
        ASSERT_NE(img, nullptr) << name;
        ASSERT_GT(img->fillAmount, 0.5f) << name << " after two seconds of fight";
        Vec4 r = engine->ui().screenRect(*img);
        int x0 = static_cast<int>(frame.offsetX + r.x * frame.scale) + 2;
        int x1 = static_cast<int>(frame.offsetX + (r.x + (r.z - r.x) * img->fillAmount) * frame.scale) - 2;
        int y0 = static_cast<int>(frame.offsetY + r.y * frame.scale) + 2;
        int y1 = static_cast<int>(frame.offsetY + r.w * frame.scale) - 2;
        int match = 0, total = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                ++total;
                match += test::near(p.at(x, y), img->color, 12.f);
            }
        ASSERT_GT(total, 500) << name << " is too small to see";
        // Along the top edge, fighter 1's on the left and fighter 2's on the right.
        EXPECT_LT(y1, 120) << name << " not at the top of the screen";
        if (std::string(name) == "HealthBarPlayer1")
            EXPECT_LT(x1, 640) << name;
        else
            EXPECT_GT(x0, 640) << name;
        EXPECT_GT(match, total * 8 / 10) << name << " not drawn in its colour over its filled part";
    }
}


// Widgets as the menus use them, drawn in their states; also under the display.
TEST(WindowedFightUnderDisplay, DISABLED_WidgetGallery) {
    const char* dir = std::getenv(test::kFrontendDirVariable);
    ASSERT_TRUE(dir && *dir);
    Engine engine(EngineConfig{1, VK_SOURCE_DIR "/data", false});
    sdl::Frontend fe(engine);
    sdl::FrontendOptions fo;
    fo.sound = false;
    std::string why;
    ASSERT_TRUE(fe.open(fo, why)) << why;
    Scene& sc = engine.scene();
    sc.createObject("Camera")->addComponent<Camera>()->background = {0.f, 0.f, 0.f, 1.f};
    GameObject* canvas = sc.createObject("Menu");
    canvas->setTag(Ui::kPanelTag);
    auto place = [&](auto* w, float x0, float y0, float x1, float y1) {
        w->rect = {{0.f, 0.f}, {0.f, 0.f}, {x0, y0}, {x1, y1}};
        return w;
    };
    auto* normal = place(sc.createObject("Normal", canvas)->addComponent<Button>(), 100, 100, 400, 160);
    normal->label = "Arcade";
    auto* pressed = place(sc.createObject("Pressed", canvas)->addComponent<Button>(), 100, 200, 400, 260);
    pressed->label = "Survival";
    pressed->pressed = true;
    auto* selected = place(sc.createObject("Selected", canvas)->addComponent<Button>(), 100, 300, 400, 360);
    selected->label = "<b>Online</b>";
    engine.ui().setSelected(selected->gameObject());
    auto* slider = place(sc.createObject("Music", canvas)->addComponent<Slider>(), 600, 100, 1000, 140);
    slider->setValueWithoutNotify(0.5f);
    auto* drop = place(sc.createObject("Quality", canvas)->addComponent<Dropdown>(), 600, 200, 900, 250);
    drop->options = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    drop->setValueWithoutNotify(3);
    drop->expanded = true;
    auto* field = place(sc.createObject("Alias", canvas)->addComponent<InputField>(), 100, 500, 500, 550);
    field->placeholder = "Enter your name";
    auto* fill = place(sc.createObject("Bar", canvas)->addComponent<Image>(), 100, 600, 500, 640);
    fill->color = {0.f, 0.f, 1.f, 1.f};
    fill->fillAmount = 0.25f;
    // An effect under a panel glows on the screen, centred on its widget.
    auto* holder = place(sc.createObject("Holder", canvas)->addComponent<Image>(), 1000, 500, 1100, 600);
    holder->color = {0.f, 0.f, 0.f, 0.f};
    GameObject* glowObj = sc.createObject("Glow", holder->gameObject());
    auto* glow = glowObj->addComponent<Effect>();
    glow->kind = EffectKind::Glow;
    glow->color = {1.f, 0.f, 0.f, 1.f};
    glow->size = 0.5f;
    glow->loop = true;
    // A label in markup that the window must read as the engine does: twice
    // the size, in green, and no tag drawn as text.
    auto* rich = place(sc.createObject("Rich", canvas)->addComponent<Text>(), 920, 260, 1270, 460);
    rich->rich = true;
    rich->fontSize = 30.f;
    rich->text = "<size=200%><color=\"lime\">WW</color></size>";
    engine.runFrames(10);

    Picture p;
    ASSERT_TRUE(fe.readFrame(p.w, p.h, p.px));
    std::string png = std::string(dir) + "/widgets.png";
    ASSERT_TRUE(test::writePicture(png, p, why)) << why;
    auto near = [&](int x, int y, Color c) { return test::near(p.at(x, y), c, 14.f); };
    // Each button in the colour of its state (a spot clear of the label, below the sheen).
    EXPECT_TRUE(near(110, 150, normal->normalColor));
    EXPECT_TRUE(near(110, 250, pressed->pressedColor));
    EXPECT_TRUE(near(110, 350, selected->selectedColor));
    // The slider is filled up to its value and not beyond.
    const Color fillColor{0.9f, 0.6f, 0.1f, 1.f};
    EXPECT_TRUE(near(650, 120, fillColor));
    EXPECT_FALSE(near(950, 120, fillColor));
    // The open drop-down lists its options below itself, the chosen one marked.
    Vec4 row3 = engine.ui().optionRect(*drop, 3), row0 = engine.ui().optionRect(*drop, 0);
    EXPECT_TRUE(near(static_cast<int>(row3.x) + 4, static_cast<int>(row3.y) + 4, fillColor));
    EXPECT_FALSE(near(static_cast<int>(row0.x) + 4, static_cast<int>(row0.y) + 4, fillColor));
    // The field's box; an image filled a quarter from the left.
    EXPECT_TRUE(near(490, 525, Color{0.95f, 0.95f, 0.97f, 1.f}));
    EXPECT_TRUE(near(150, 620, fill->color));
    EXPECT_FALSE(near(300, 620, fill->color));
    const uint8_t* g = p.at(1050, 550);
    EXPECT_GT(g[0], 150);
    EXPECT_LT(g[1], 40);
    EXPECT_LT(p.at(1050, 620)[0], 40);  // beyond its size: dark
    int green = 0, light = 0;
    for (int y = 260; y < 460; ++y)
        for (int x = 920; x < 1270; ++x) {
            const uint8_t* q = p.at(x, y);
            green += q[1] > 200 && q[0] < 60 && q[2] < 60;
            light += q[0] > 200 && q[1] > 200 && q[2] > 200;
        }
    EXPECT_GT(green, 1000) << "the label's runs: two large green letters (about 400 pixels at the base size)";
    EXPECT_EQ(light, 0) << "markup drawn as text";
    // Some text was drawn in the labels (white pixels on the normal button).
    int white = 0;
    for (int y = 110; y < 150; ++y)
        for (int x = 150; x < 350; ++x)
            if (p.at(x, y)[0] > 220 && p.at(x, y)[1] > 220 && p.at(x, y)[2] > 220) ++white;
    EXPECT_GT(white, 50);
}

class WindowedFight : public test::DisplayRunTest {};

// VK_FRONTEND_KEEP=<folder> keeps the two pictures for a look.
TEST_F(WindowedFight, ScreenshotShowsBothFightersAndTheirHealthBars) {
    test::expectInnerPassed(test::runInnerUnderDisplay("WindowedFightUnderDisplay.*", dir), 2);
    test::keepPictures(dir, {"fight.png", "widgets.png"});
}

// With no display to open the game says so in one line and runs headless.
TEST_F(WindowedFight, WithoutADisplayTheGameRunsHeadless) {
    fs::path exe = test::gameExe();
    if (!fs::exists(exe)) GTEST_SKIP() << "the game executable is not built next to the tests";
    fs::path log = dir / "nodisplay.log";
    std::string cmd = "SDL_VIDEODRIVER=no-such-driver SDL_AUDIODRIVER=dummy " + test::shellQuoted(exe) +
                      " --frames 5 --data-dir " + test::shellQuoted(dir / "data") + " >" + test::shellQuoted(log) + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::string out = test::slurp(log);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("no display ("), std::string::npos) << out;
    EXPECT_NE(out.find("running headless"), std::string::npos) << out;
}

}  // namespace
}  // namespace vk
