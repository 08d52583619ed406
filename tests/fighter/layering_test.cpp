// The fighter stands on its own: its code includes nothing of the match,
// its templates carry only what the fighter itself owns, and its beam works
// without the match's behaviours on it. The match adds those (tests/content
// checks that a fight's templates carry them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fighter/fighter_controller.h"
#include "fighter/fighter_template.h"
#include "match/detect_impact.h"
#include "match/increase_beam.h"
#include "match/look_at_opponent.h"
#include "match/power_check.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// "#include" lines of every source file under src/<folder>.
std::vector<std::string> includesUnder(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VK_SOURCE_DIR) / "src" / folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#include", 0) == 0) out.push_back(entry.path().filename().string() + ": " + line);
    }
    return out;
}

TEST(FighterLayering, FighterAndSharedCodeIncludeNoMatchHeaders) {
    const std::vector<std::string> fighter = includesUnder("fighter");
    ASSERT_FALSE(fighter.empty());
    for (const std::string& line : fighter) EXPECT_EQ(line.find("\"match/"), std::string::npos) << line;
    // The shared headers sit below both: the standard library and the platform only.
    for (const std::string& line : includesUnder("common"))
        EXPECT_TRUE(line.find('<') != std::string::npos || line.find("\"platform/") != std::string::npos) << line;
}

TEST(FighterLayering, ABareFighterTemplateHasNoMatchBehavioursAndItsBeamStillWorks) {
    EngineConfig cfg;
    cfg.contentDir = std::string(VK_SOURCE_DIR) + "/data";
    cfg.logToStderr = false;
    Engine engine(cfg);
    registerFighterTemplates(engine.scene(), cfg.contentDir);
    const std::vector<std::string> roster = loadRoster(cfg.contentDir, engine.log());
    ASSERT_FALSE(roster.empty());
    GameObject* t = engine.scene().loadTemplate(roster.front());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->getComponentsInChildren<LookAtOpponent>(true).empty());
    EXPECT_TRUE(t->getComponentsInChildren<DetectImpact>(true).empty());
    EXPECT_TRUE(t->getComponentsInChildren<PowerCheck>(true).empty());
    EXPECT_TRUE(t->getComponentsInChildren<IncreaseBeam>(true).empty());

    GameObject* f = engine.scene().instantiate(*t);
    auto* fc = f->getComponent<FighterController>();
    engine.runFrames(1);
    GameObject* beam = fc->beamBall.get();
    ASSERT_NE(beam, nullptr);
    auto* line = beam->getComponent<VolumetricLine>();
    auto* body = beam->getComponentInChildren<Rigidbody>(true);
    ASSERT_TRUE(line && body);
    auto* force = body->gameObject()->getComponent<ConstantForce>();
    // A beam left pushed and widened by a struggle, its ball far out.
    line->lineWidth = 3.f;
    force->relativeForce = Vec3(0.f, 0.f, 200.f);
    body->gameObject()->localPosition = Vec3(0.f, 0.f, 30.f);
    fc->enableBeam();
    EXPECT_TRUE(beam->activeSelf());
    EXPECT_FLOAT_EQ(line->lineWidth, 1.22f);
    EXPECT_EQ(force->relativeForce, Vec3(0.f, 0.f, 70.f));
    EXPECT_EQ(body->gameObject()->localPosition, Vec3(0.f));
    fc->disableBeam();
    EXPECT_FALSE(beam->activeSelf());
}

}  // namespace
}  // namespace vk::test
