// The folders of src/ include each other one way only, as the table in
// docs/architecture.md ("Layers") lays down: every #include of src/ is
// checked against it, the table itself must run one way, and no file above
// the platform includes itself round a loop. Game folders include no library header.
// The fighter stands on its own: its templates carry only what the fighter
// itself owns, and its beam works without the match's behaviours on it. The
// match adds those (tests/content checks that a fight's templates carry
// them).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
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

const fs::path kSrc = fs::path(VK_SOURCE_DIR) / "src";

struct Include {
    std::string file;    // from src/, "match/game_controller_round.cpp"
    std::string target;  // as written: "fighter/fighter_controller.h" or "<SDL.h>"
    bool quoted = true;
};

std::string folderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Every #include of every source file under src/.
std::vector<Include> includesOfSrc() {
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(kSrc)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        const std::string file = fs::relative(entry.path(), kSrc).generic_string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("#include", 0) != 0) continue;
            const size_t q = line.find_first_of("\"<");
            if (q == std::string::npos) continue;
            const char close = line[q] == '"' ? '"' : '>';
            const size_t e = line.find(close, q + 1);
            if (e == std::string::npos) continue;
            out.push_back({file, line.substr(q + (close == '"' ? 1 : 0), e - q - (close == '"' ? 1 : -1)),
                           close == '"'});
        }
    }
    return out;
}

// The table of docs/architecture.md: folder -> the folders it may include.
std::map<std::string, std::set<std::string>> includeRules() {
    std::ifstream in(fs::path(VK_SOURCE_DIR) / "docs" / "architecture.md");
    std::map<std::string, std::set<std::string>> rules;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| Folder | Includes, besides its own files and src/platform/ |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.rfind("|---", 0) == 0) continue;
        if (line.rfind("| src/", 0) != 0) break;
        const size_t bar = line.find('|', 2);
        const std::string folder = line.substr(6, line.find('/', 6) - 6);
        std::set<std::string>& allowed = rules[folder];
        std::stringstream rest(line.substr(bar + 1));
        for (std::string word; std::getline(rest, word, ',');) {
            word.erase(0, word.find_first_not_of(" |"));
            word.erase(word.find_last_not_of(" |") + 1);
            if (!word.empty()) allowed.insert(word);
        }
    }
    return rules;
}

TEST(Layering, EveryIncludeOfSrcKeepsToTheTableOfTheArchitectureNotes) {
    const auto rules = includeRules();
    ASSERT_GE(rules.size(), 12u) << "the table of docs/architecture.md was not found whole";
    std::set<std::string> folders;
    for (const auto& entry : fs::directory_iterator(kSrc))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());
    for (const std::string& f : folders) EXPECT_TRUE(rules.count(f)) << "src/" << f << "/ has no row in the table";
    for (const Include& inc : includesOfSrc()) {
        if (!inc.quoted) continue;
        const std::string from = folderOf(inc.file), to = folderOf(inc.target);
        if (to == from || to == "platform") continue;
        const auto r = rules.find(from);
        if (r == rules.end()) continue;
        EXPECT_TRUE(r->second.count(to)) << inc.file << " includes " << inc.target << ": src/" << from
                                         << "/ may not include src/" << to << "/";
    }
}

TEST(Layering, TheTableRunsOneWay) {
    const auto rules = includeRules();
    // Whatever a folder may include, directly or through another, never
    // leads back to it.
    std::function<bool(const std::string&, const std::string&, std::set<std::string>&)> reaches =
        [&](const std::string& from, const std::string& to, std::set<std::string>& seen) {
            const auto r = rules.find(from);
            if (r == rules.end()) return false;
            for (const std::string& next : r->second) {
                if (next == to) return true;
                if (seen.insert(next).second && reaches(next, to, seen)) return true;
            }
            return false;
        };
    for (const auto& [folder, allowed] : rules) {
        std::set<std::string> seen;
        EXPECT_FALSE(reaches(folder, folder, seen)) << "src/" << folder << "/ may include itself round a loop";
    }
}

// The platform's object.h and scene.h include each other on purpose (Ref's
// members need the whole Scene, object.h says why); everything above them
// includes one way.
TEST(Layering, NoFileAboveThePlatformIncludesItselfRoundALoop) {
    std::map<std::string, std::vector<std::string>> graph;
    for (const Include& inc : includesOfSrc())
        if (inc.quoted && folderOf(inc.file) != "platform" && folderOf(inc.target) != "platform" &&
            fs::exists(kSrc / inc.target))
            graph[inc.file].push_back(inc.target);
    ASSERT_GT(graph.size(), 100u);
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& f) {
        state[f] = 1;
        path.push_back(f);
        for (const std::string& next : graph[f]) {
            if (state[next] == 1) {
                std::string loop;
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) loop += *it + " -> ";
                ADD_FAILURE() << "include loop: " << loop << next;
            } else if (state[next] == 0) {
                visit(next);
            }
        }
        path.pop_back();
        state[f] = 2;
    };
    for (const auto& [file, targets] : graph)
        if (state[file] == 0) visit(file);
}

TEST(Layering, GameFoldersIncludeNoLibraryHeader) {
    const std::set<std::string> game = {"fighter", "match", "flow", "camera", "online", "link", "common", "replay"};
    const char* libraries[] = {"SDL", "GL/", "curl/", "sqlite3", "asio", "enet/", "httplib", "libpq"};
    int checked = 0;
    for (const Include& inc : includesOfSrc()) {
        if (inc.quoted || !game.count(folderOf(inc.file))) continue;
        ++checked;
        for (const char* lib : libraries)
            EXPECT_EQ(inc.target.find(lib), std::string::npos) << inc.file << " includes " << inc.target;
    }
    EXPECT_GT(checked, 0);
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
