// Stage templates from data/stages and the fight scene's layout.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "camera/camera_control.h"
#include "match/stage_template.h"
#include "match_fixture.h"
#include "platform/log.h"
#include "platform/rendering.h"

namespace vk::test {
namespace {

// Checks stage loading and the fight scene that uses the result. The first test loads each listed
// stage as a template and looks for its basic parts. The BadStageData tests write faulty lists and
// stage files to a temporary directory, then start an engine on it and check both what was built
// and what was logged. The MatchTest cases use the fixture's ready scene: they check the anchors
// and the camera's view, calling startRound before they touch the fighters.
TEST(Stages, EveryListedStageBuildsWithFloorBackdropPropsAndLights) {
    Engine engine(testConfig());
    registerStageTemplates(engine.scene());
    const auto names = loadStageList(engine);
    ASSERT_GE(names.size(), 14u);
    for (const auto& n : names) {
        GameObject* t = engine.scene().loadTemplate(n);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_TRUE(t->isTemplate());
        GameObject* floor = t->child("Floor");
        ASSERT_NE(floor, nullptr) << n;
        EXPECT_EQ(floor->getComponent<Shape>()->kind, ShapeKind::Plane);
        EXPECT_NE(t->child("Backdrop"), nullptr) << n;
        // The floor and the backdrop account for two shapes, so a stage needs at least two more.
        EXPECT_GE(t->getComponentsInChildren<Shape>(true).size(), 4u) << n;
        EXPECT_GE(t->getComponentsInChildren<Light>(true).size(), 1u) << n;
    }
    EXPECT_FALSE(engine.log().contains("stage data"));
}

class BadStageData : public ::testing::Test {
protected:
    BadStageData() {
        dir = std::filesystem::temp_directory_path() / ("vk_stage_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "stages");
    }
    ~BadStageData() override { std::filesystem::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test goes on to build its engine.
    void write(const std::string& file, const std::string& text) { std::ofstream(dir / "stages" / file) << text; }
    // Only the content directory differs from the usual test setup. Tests write their files first
    // and pass this to the Engine afterwards.
    EngineConfig config() const {
        EngineConfig c = testConfig();
        c.contentDir = dir.string();
        return c;
    }
    std::filesystem::path dir;
};

TEST_F(BadStageData, MissingListIsReported) {
    Engine engine(config());
    // No stages.json has been written here: the directory exists but is empty, and the result is
    // an empty list plus a log line.
    EXPECT_TRUE(loadStageList(engine).empty());
    EXPECT_TRUE(engine.log().contains("stages.json"));
}

TEST_F(BadStageData, PathLikeNamesCutTheList) {
    write("stages.json", R"({"stages": ["Good", "../../etc/passwd", "Later"]})");
    Engine engine(config());
    // The list ends at the first bad name instead of skipping it: "Later" is a plain name, yet it
    // is dropped because it comes after the path.
    EXPECT_EQ(loadStageList(engine), (std::vector<std::string>{"Good"}));
    EXPECT_TRUE(engine.log().contains("not a plain stage name"));
}

TEST_F(BadStageData, MalformedStageFileGivesNoTemplateAndALogLine) {
    write("stages.json", R"({"stages": ["Broken", "Odd"]})");
    write("Broken.json", "{ floor: ");
    // Each section has a fault of its own: a size that is text, an unknown shape, a prop that is a
    // number, and lights that are not a list. Only the box survives from the props.
    write("Odd.json", R"({"floor": {"size": "wide"}, "props": [{"shape": "cone"}, 3, {"shape": "box"}], "lights": 5})");
    Engine engine(config());
    registerStageTemplates(engine.scene());
    EXPECT_EQ(engine.scene().loadTemplate("Broken"), nullptr);
    EXPECT_TRUE(engine.log().contains("Broken.json is not valid JSON"));
    // Bad members fall back to defaults; unknown props are skipped.
    GameObject* odd = engine.scene().loadTemplate("Odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_NE(odd->child("Floor"), nullptr);
    EXPECT_TRUE(engine.log().contains("no known \"shape\""));
    EXPECT_EQ(odd->getComponentsInChildren<Shape>(true).size(), 3u);  // floor, backdrop, the box
}

TEST_F(BadStageData, WrongTypedOrOutOfRangeValuesAreSaidWithTheFieldAndKeepTheirDefaults) {
    write("stages.json", R"({"stages": ["Odd"]})");
    // The faults cover wrong types, numbers out of range (1e30, -3, 1e9, a colour of 2), a
    // position with two numbers instead of three, and the misspelt key "colour".
    write("Odd.json", R"({
      "floor": {"size": [1e30, 44], "color": "blue", "colour": [1, 0, 0]},
      "backdrop": {"distance": "far", "height": -3},
      "props": [{"shape": "box", "size": "big", "position": [1, 2], "rotation": [0, 1e9, 0],
                 "color": [2, 0, 0], "emissive": "yes", "name": 7},
                {"shape": 5}],
      "lights": [{"intensity": "bright", "rotation": [10, 20, 30]}, "lamp"]})");
    Engine engine(config());
    registerStageTemplates(engine.scene());
    GameObject* odd = engine.scene().loadTemplate("Odd");
    ASSERT_NE(odd, nullptr);
    const std::string file = (dir / "stages" / "Odd.json").string();
    for (const char* field : {"floor.size", "floor.color", "floor.colour: unknown key", "backdrop.distance",
                              "backdrop.height", "props[0].size", "props[0].position", "props[0].rotation",
                              "props[0].color", "props[0].emissive", "props[0].name", "props[1]",
                              "lights[0].intensity", "lights[1]"}) {
        bool said = false;
        // Requiring the full path, a colon and then the field ties each message to its file and
        // place. The |= keeps an earlier match when later lines do not match.
        for (const std::string& l : engine.log().recent()) said |= l.find(file + ": " + field) != std::string::npos;
        EXPECT_TRUE(said) << field;
    }
    // Each faulty value falls back to its default: the floor stays 30 x 44 and grey.
    auto* floor = odd->child("Floor")->getComponent<Shape>();
    // One bad number rejects the whole pair: 1e30 is out of range, so the 44 beside it is not what
    // sets the depth; both come from the default.
    EXPECT_EQ(floor->size, Vec3(30.f, 0.f, 44.f));
    EXPECT_EQ(floor->color, (Color{0.4f, 0.4f, 0.4f, 1.f}));
    GameObject* back = odd->child("Backdrop");
    EXPECT_EQ(back->localPosition, Vec3(-16.f, 12.f, 0.f));
    // The name 7 is refused, so the prop gets a generated one. Generated names count from one,
    // while the log counts from zero: props[0] becomes Prop1.
    GameObject* prop = odd->child("Prop1");
    ASSERT_NE(prop, nullptr);
    auto* box = prop->getComponent<Shape>();
    EXPECT_EQ(box->size, Vec3(1.f));
    EXPECT_EQ(box->color, Shape().color);
    EXPECT_FALSE(box->emissive);
    EXPECT_EQ(prop->localPosition, Vec3(0.f));
    EXPECT_EQ(odd->getComponentsInChildren<Shape>(true).size(), 3u) << "the prop without a shape is skipped";
    ASSERT_EQ(odd->getComponentsInChildren<Light>(true).size(), 1u);
    // The text "lamp" makes no light. The first entry keeps its light in spite of the bad
    // intensity, which falls back to 1.
    EXPECT_FLOAT_EQ(odd->getComponentsInChildren<Light>(true)[0]->intensity, 1.f);
}

TEST_F(BadStageData, AnEmptyListSaysSo) {
    write("stages.json", R"({"stages": []})");
    Engine engine(config());
    EXPECT_TRUE(loadStageList(engine).empty());
    // A missing list also returns empty, so the log text is what tells the two cases apart.
    EXPECT_TRUE(engine.log().contains("the \"stages\" list is empty"));
}

TEST_F(MatchTest, FightSceneLayout) {
    EXPECT_EQ(gc->gameObject()->name(), "GameController");
    // This has to be checked before startRound below, while no fight is running.
    EXPECT_FALSE(gc->gameObject()->activeSelf()) << "inactive until a fight starts";
    EXPECT_EQ(fs.canvas->tag(), "Canvas");
    EXPECT_EQ(fs.fighter1Anchor->name(), "Fighter1");
    EXPECT_EQ(fs.fighter2Anchor->name(), "Fighter2");
    // The anchors face each other along the depth axis.
    EXPECT_NEAR(fs.fighter1Anchor->forward().z, 1.f, 1e-5f);
    EXPECT_NEAR(fs.fighter2Anchor->forward().z, -1.f, 1e-5f);
    EXPECT_LT(fs.fighter1Anchor->position().z, fs.fighter2Anchor->position().z);
    EXPECT_NE(fs.camera->gameObject()->getComponent<Camera>(), nullptr);
    EXPECT_EQ(gc->impactPunchParticles.size(), gc->characters.size());
    startRound(0, 1);
    // Fighter 2's local depth points at fighter 1: its stage limits mirror fighter 1's.
    EXPECT_FALSE(f1().lookingInverse);
    EXPECT_FALSE(f2().lookingInverse);
    // Above 0.99 means within about 8 degrees of the depth axis, since cos 8° is roughly 0.99.
    EXPECT_GT(f1().gameObject()->forward().z, 0.99f);
    EXPECT_LT(f2().gameObject()->forward().z, -0.99f);
}

// What the player sees: fighter 1 on the left, on the side of its health bar,
// the stage's backdrop beyond the fighters, and the bars and clock on top.
TEST_F(MatchTest, FightCameraAndCanvasPutEachFighterOnTheSideOfItsBar) {
    startRound(0, 1);
    GameObject* cam = fs.camera->gameObject();
    const Vec3 eye = cam->position(), ahead = cam->forward();
    // Forward cross up points to the right of the picture. Looking along +x with +y up gives (0,
    // 0, 1), so a larger z appears further right and fighter 1, at the smaller z, on the left.
    const Vec3 screenRight = glm::cross(ahead, cam->up());
    EXPECT_LT(glm::dot(f1().gameObject()->position() - eye, screenRight),
              glm::dot(f2().gameObject()->position() - eye, screenRight));
    // A negative product means the offset points against the view direction, here by more than 10
    // units.
    EXPECT_LT(glm::dot(fs.camera->offset, ahead), -10.f) << "the offset keeps the camera back from the line it looks across";
    ASSERT_TRUE(gc->stage);
    GameObject* backdrop = gc->stage->findDescendant("Backdrop");
    ASSERT_NE(backdrop, nullptr);
    // Both distances are measured along the view direction, so this compares depth in the picture,
    // not straight-line distance from the eye.
    EXPECT_GT(glm::dot(backdrop->position() - eye, ahead), glm::dot(f1().gameObject()->position() - eye, ahead) + 1.f);

    auto rectOf = [&](Widget* w) { return engine.ui().screenRect(*w); };  // x0, y0, x1, y1; y down
    for (Widget* w : std::initializer_list<Widget*>{gc->healthBarPlayer1.get(), gc->healthBarPlayer2.get(),
                                                    gc->rushBar1.get(), gc->rushBar2.get(), gc->timeCounter.get()}) {
        ASSERT_NE(w, nullptr);
        // w is the bottom edge, so the whole widget must end above y = 120, not merely start
        // there.
        EXPECT_LT(rectOf(w).w, 120.f) << w->gameObject()->name() << " not along the top edge";
    }
    // Bar 1's right edge and bar 2's left edge are tested, so neither bar may cross x = 640.
    EXPECT_LT(rectOf(gc->healthBarPlayer1.get()).z, 640.f);
    EXPECT_GT(rectOf(gc->healthBarPlayer2.get()).x, 640.f);
    // Call-outs and banners in the middle band, below the bars.
    for (Widget* w : std::initializer_list<Widget*>{gc->nextRoundValue.get(), gc->drawText.get(),
                                                    gc->player1CounterText.get(), gc->player2CounterText.get()}) {
        const Vec4 r = rectOf(w);
        // The top edge is tested against the same 120 that the bars must end above, so the two
        // bands cannot overlap.
        EXPECT_GT(r.y, 120.f) << w->gameObject()->name();
        EXPECT_LT(r.w, 600.f) << w->gameObject()->name();
    }
}

}  // namespace
}  // namespace vk::test
