// Content files that are not what a loader expects: a named pipe (or any
// other non-regular file) where a file belongs, and files that hold far more
// than real content. Every loader treats the first as missing without
// waiting on it, and cuts or refuses the second, naming the file and the cap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/named_pipe.h"
#include "fighter/fighter_template.h"
#include "match/stage_template.h"
#include "platform/animation.h"
#include "platform/content_file.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

class ContentFiles : public ::testing::Test {
protected:
    ContentFiles() {
        dir = fs::temp_directory_path() / ("vk_content_files_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        for (const char* sub : {"fighters", "stages", "animation", "input", "sounds"}) fs::create_directories(dir / sub);
    }
    ~ContentFiles() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
    EngineConfig config() const {
        EngineConfig c;
        c.contentDir = dir.string();
        c.logToStderr = false;
        return c;
    }
    // A line of the log that names `file` and says `what`.
    static bool said(const Log& log, const std::string& file, std::string_view what) {
        for (const std::string& l : log.recent())
            if (has(l, file) && has(l, what)) return true;
        return false;
    }
    fs::path dir;
};

const char* kController = R"({
  "parameters": [{"name": "Go", "kind": "trigger"}],
  "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "idle"}]}],
  "clipFiles": ["clips.json"]})";
const char* kClips = R"({"idle": {"length": 1, "loop": true}})";

TEST_F(ContentFiles, ANamedPipeWhereAFileBelongsIsSaidAndTreatedAsMissing) {
    write("fighters/roster.json", R"({"fighters": ["Solo"]})");
    write("stages/stages.json", R"({"stages": ["Hall"]})");
    write("animation/fighter.json", kController);
    write("animation/clips.json", kClips);
    const struct {
        const char* file;
        // Runs the loader on a fresh engine; true when it took the file as missing.
        std::function<bool(Engine&)> load;
    } cases[] = {
        {"fighters/roster.json", [](Engine& e) { return loadRoster(e.config().contentDir, e.log()).empty(); }},
        {"fighters/Solo.json",
         [](Engine& e) {
             FighterFile d;
             return !loadFighterData(e.config().contentDir, "Solo", e.log(), d);
         }},
        {"stages/stages.json", [](Engine& e) { return loadStageList(e).empty(); }},
        {"stages/Hall.json",
         [](Engine& e) {
             registerStageTemplates(e.scene());
             return e.scene().loadTemplate("Hall") == nullptr;
         }},
        {"animation/fighter.json", [](Engine& e) { return e.animation().loadController("fighter") == nullptr; }},
        {"animation/clips.json", [](Engine& e) { return e.animation().loadController("fighter") == nullptr; }},
        {"input/bindings.json", [](Engine& e) { return e.input().bindings() == Input::defaultBindings(); }},
        {"sounds/punch1.wav", [](Engine& e) { return e.audio().clip("punch1")->missing; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path path = dir / c.file;
        std::string saved;
        if (fs::exists(path)) saved = (std::stringstream() << std::ifstream(path).rdbuf()).str();
        {
            vktest::NamedPipe pipe(path);
            ASSERT_TRUE(pipe.made());
            Engine e(config());
            EXPECT_TRUE(c.load(e));
            EXPECT_TRUE(said(e.log(), path.string(), "is a named pipe, not a regular file")) << c.file;
        }
        if (!saved.empty()) write(c.file, saved);
    }
}

TEST_F(ContentFiles, ListsFarLongerThanRealContentAreCutOrRefusedNamingTheFileAndTheCap) {
    std::string names;
    for (int i = 0; i < 300; ++i) names += std::string(i ? "," : "") + "\"F" + std::to_string(i) + "\"";
    write("fighters/roster.json", "{\"fighters\": [" + names + "]}");
    write("stages/stages.json", "{\"stages\": [" + names + "]}");
    std::string props;
    for (int i = 0; i < 300; ++i) props += std::string(i ? "," : "") + R"({"shape": "box"})";
    write("stages/F0.json", "{\"props\": [" + props + "]}");
    std::string states;
    for (int i = 0; i < 600; ++i) states += std::string(i ? "," : "") + "{\"name\": \"S" + std::to_string(i) + "\"}";
    write("animation/fighter.json", "{\"layers\": [{\"states\": [" + states + "]}]}");

    Engine e(config());
    // Lists that number things (fighter and stage indices) are cut, keeping the first ones where they were.
    const auto roster = loadRoster(dir.string(), e.log());
    ASSERT_EQ(roster.size(), 256u);
    EXPECT_EQ(roster.back(), "F255");
    EXPECT_TRUE(said(e.log(), "roster.json", "cap of 256"));
    EXPECT_EQ(loadStageList(e).size(), 256u);
    EXPECT_TRUE(said(e.log(), "stages.json", "cap of 256"));
    // A stage is drawn every frame: only the first props are built.
    registerStageTemplates(e.scene());
    GameObject* stage = e.scene().loadTemplate("F0");
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->getComponentsInChildren<Shape>(true).size(), 256u + 2u);  // and the floor and the backdrop
    EXPECT_TRUE(said(e.log(), "F0.json", "cap of 256"));
    // A state machine cut short would play something else than it says: refused.
    EXPECT_EQ(e.animation().loadController("fighter"), nullptr);
    EXPECT_TRUE(said(e.log(), "fighter.json", "layers[0].states: holds 600 entries, more than the cap of 512"));
}

TEST_F(ContentFiles, AFileOverTheSizeCapIsTreatedAsMissing) {
    write("fighters/roster.json", "{\"fighters\": [\"A\"]}" + std::string(kContentFileCap, ' '));
    Engine e(config());
    EXPECT_TRUE(loadRoster(dir.string(), e.log()).empty());
    EXPECT_TRUE(said(e.log(), "roster.json", "more than the " + std::to_string(kContentFileCap)));
}

}  // namespace
}  // namespace vk::test
