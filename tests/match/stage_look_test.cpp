// The stages' own looks: every shipped stage has a sky, a skyline, a floor
// pattern and lights of its own with the fighting line kept clear; bad look
// values are reported and fall back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "match/stage_template.h"
#include "match_fixture.h"
#include "platform/log.h"
#include "platform/rendering.h"

namespace vk::test {
namespace {

// Checks stage looks from two sides. The first test instantiates each listed stage, reads its sky,
// floor and lights, and gathers them in sets whose sizes then show which looks are distinct; in
// the same loop it measures where the other shapes stand. The second test works on a temporary
// content directory with deliberately bad JSON, loads templates from it and compares them with
// default-constructed components and with the log. In both, the content must be in place and
// registerStageTemplates called before a template is loaded.
TEST(StageLooks, EveryStageHasItsOwnSkyFloorAndLightWithTheFightingLineClear) {
    Engine engine(testConfig());
    registerStageTemplates(engine.scene());
    const auto names = loadStageList(engine);
    ASSERT_GE(names.size(), 14u);
    // A set drops equal entries, so its size reaches the stage count only when no two stages share
    // the same numbers. The comparison is exact: any difference in one float counts as a different
    // look.
    std::set<std::vector<float>> skies, keyLights;
    std::set<int> patterns;
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        GameObject* stage = engine.scene().instantiate(*engine.scene().loadTemplate(n));
        GameObject* back = stage->child("Backdrop");
        ASSERT_NE(back, nullptr);
        Sky* sky = back->getComponent<Sky>();
        ASSERT_NE(sky, nullptr);
        EXPECT_FALSE(back->getComponent<Shape>()->visible) << "the sky takes the flat wall's place";
        EXPECT_FALSE(sky->layers.empty());
        skies.insert({sky->zenith.r, sky->zenith.g, sky->zenith.b, sky->horizon.r, sky->horizon.g, sky->horizon.b});
        Shape* floor = stage->child("Floor")->getComponent<Shape>();
        EXPECT_NE(floor->pattern, SurfacePattern::None);
        patterns.insert(static_cast<int>(floor->pattern));
        std::vector<Light*> lights = stage->getComponentsInChildren<Light>();
        ASSERT_FALSE(lights.empty());
        // The first light found serves as the key light. Colour and direction are stored together,
        // so two stages may share a colour if the light falls from another angle.
        Vec3 d = lights.front()->gameObject()->forward();
        const Color& c = lights.front()->color;
        keyLights.insert({c.r, c.g, c.b, d.x, d.y, d.z});
        // Nothing stands on the fighting line (world x = 0, along z) where
        // the fighters move, nor between it and the camera (negative x).
        for (Shape* s : stage->getComponentsInChildren<Shape>()) {
            if (s->gameObject() == stage->child("Floor") || s->gameObject() == back) continue;
            const Vec3 at = s->gameObject()->position();
            EXPECT_GT(at.x, 6.f) << s->gameObject()->name();
            // And what stands below head height keeps to the ends, out of the
            // middle of the picture where the fighters meet.
            if (at.y < 8.f) {
                // A prop at height 3 passes with z = -20, since 20 >= 18, but fails with z = 12;
                // at height 9 this check is not made at all.
                EXPECT_GE(std::abs(at.z), 18.f) << s->gameObject()->name();
            }
        }
        engine.scene().destroy(stage);
        engine.runFrames(1);
    }
    EXPECT_EQ(skies.size(), names.size()) << "every stage its own sky";
    EXPECT_EQ(keyLights.size(), names.size()) << "every stage its own key light";
    // Patterns may repeat between stages, unlike skies and key lights.
    EXPECT_GE(patterns.size(), 8u);
    EXPECT_FALSE(engine.log().contains("stage data"));
}

class BadStageLook : public ::testing::Test {
protected:
    BadStageLook() {
        // The process id keeps test processes running side by side out of each other's directory,
        // which the destructor deletes.
        dir = std::filesystem::temp_directory_path() / ("vk_stage_look_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "stages");
    }
    ~BadStageLook() override { std::filesystem::remove_all(dir); }
    void write(const std::string& file, const std::string& text) { std::ofstream(dir / "stages" / file) << text; }
    std::filesystem::path dir;
};

TEST_F(BadStageLook, BadValuesAreReportedAndKeepTheirDefaults) {
    write("stages.json", R"({"stages": ["Odd", "Wall"]})");
    // Good and bad values sit side by side: zenith's 2 is out of range, the fog pair runs
    // backwards and the sun direction is text, while the horizon is valid.
    write("Odd.json", R"({"floor": {"pattern": "lava", "scale": -2},
        "sky": {"zenith": [2, 0, 0], "horizon": [0.9, 0.5, 0.2], "fog": [100, 20], "sun": {"direction": "up"}},
        "skyline": [{"kind": "volcano"}, {"kind": "hills", "height": -3, "color": [0.1, 0.2, 0.3]}, 7]})");
    write("Wall.json", R"({"sky": "blue"})");
    EngineConfig c = testConfig();
    c.contentDir = dir.string();
    Engine engine(c);
    registerStageTemplates(engine.scene());
    GameObject* odd = engine.scene().loadTemplate("Odd");
    ASSERT_NE(odd, nullptr);
    const Sky defaults;
    Sky* sky = odd->child("Backdrop")->getComponent<Sky>();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->zenith, defaults.zenith);
    EXPECT_EQ(sky->horizon, (Color{0.9f, 0.5f, 0.2f, 1.f})) << "good values beside bad ones are kept";
    EXPECT_FLOAT_EQ(sky->fogStart, defaults.fogStart);
    EXPECT_EQ(sky->sunDirection, defaults.sunDirection);
    // The surviving hills layer was entry 1 in the file but is layer 0 here; the log keys below
    // still use the file's indices.
    ASSERT_EQ(sky->layers.size(), 1u) << "unknown kinds are left out";
    EXPECT_EQ(sky->layers[0].kind, SkylineKind::Hills);
    EXPECT_FLOAT_EQ(sky->layers[0].height, SkylineLayer{}.height);
    Shape* floor = odd->child("Floor")->getComponent<Shape>();
    EXPECT_EQ(floor->pattern, SurfacePattern::None);
    EXPECT_FLOAT_EQ(floor->patternScale, Shape{}.patternScale);
    for (const char* key : {"floor.pattern", "floor.scale", "sky.zenith", "sky.fog", "sky.sun.direction",
                            "skyline[0].kind", "skyline[1].height", "skyline[2].kind"})
        EXPECT_TRUE(engine.log().contains(std::string("\"") + key + "\"")) << key;
    EXPECT_TRUE(engine.log().contains("Odd.json"));

    // A sky that is not an object leaves the plain wall standing.
    GameObject* wall = engine.scene().loadTemplate("Wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->child("Backdrop")->getComponent<Sky>(), nullptr);
    EXPECT_TRUE(wall->child("Backdrop")->getComponent<Shape>()->visible);
}

}  // namespace
}  // namespace vk::test
