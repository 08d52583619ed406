// The replay corpus (tests/replays/corpus): every replay in its manifest
// plays back, through the same code as --verify, to its outcome and its
// final state hash. A deliberate change to the fight re-records it with
// scripts/record_corpus.sh; any other change that alters a fight fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/replay_verify.h"

namespace vk {
namespace {

struct CorpusEntry {
    std::string name, outcome, final;
};

std::string corpusDir() { return std::string(VK_SOURCE_DIR) + "/tests/replays/corpus"; }

// A manifest that cannot be opened gives an empty list rather than an error; the count check in
// CorpusCoverage is what turns that into a failure.
std::vector<CorpusEntry> readManifest() {
    std::vector<CorpusEntry> out;
    std::ifstream f(corpusDir() + "/manifest.txt");
    std::string line;
    while (std::getline(f, line)) {
        // A bracketed line starts a new entry and the keyed lines after it fill that entry, so
        // keyed lines before the first bracket are dropped. "[online_win]" has 12 characters, and
        // substr(1, 10) leaves "online_win". The size check keeps "[]" from making an entry
        // without a name.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') out.push_back({line.substr(1, line.size() - 2), {}, {}});
        else if (!out.empty() && line.rfind("outcome: ", 0) == 0) out.back().outcome = line.substr(9);
        else if (!out.empty() && line.rfind("final: ", 0) == 0) out.back().final = line.substr(7);
    }
    return out;
}

class Corpus : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(Corpus, ReplaysToItsOutcomeAndFinalState) {
    const CorpusEntry& e = GetParam();
    const VerifyResult r = verifyReplay(corpusDir() + "/" + e.name + ".vkr", std::string(VK_SOURCE_DIR) + "/data");
    // Stops here on a mismatch, so the reason in r.problem is reported without further failures
    // from comparing a fight that went astray.
    ASSERT_EQ(r.status, VerifyResult::Matched) << r.problem;
    EXPECT_EQ(r.outcome, e.outcome);
    EXPECT_EQ(r.finalHash, e.final);
    EXPECT_GT(r.checkpoints, 10);
}

// The section name is both the replay's file name and the test's name, so it must be unique and
// hold only letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Replays, Corpus, ::testing::ValuesIn(readManifest()),
                         [](const ::testing::TestParamInfo<CorpusEntry>& i) { return i.param.name; });

TEST(CorpusCoverage, EveryFighterAndEveryPlayStyleIsInIt) {
    const std::vector<CorpusEntry> all = readManifest();
    ASSERT_GE(all.size(), 20u);
    std::set<int64_t> fighters, styles;
    bool draw = false, timeUp = false, perfect = false, beam = false;
    for (const CorpusEntry& e : all) {
        ReplayFile f;
        std::string why;
        ASSERT_TRUE(loadReplay(corpusDir() + "/" + e.name + ".vkr", f, why)) << why;
        fighters.insert(f.header.getInt("p1"));
        fighters.insert(f.header.getInt("p2"));
        styles.insert(f.header.getInt("style"));
        draw = draw || e.outcome.find("DRAW") != std::string::npos;
        timeUp = timeUp || e.outcome.find("TIME") != std::string::npos;
        perfect = perfect || e.outcome.find("perfect") != std::string::npos;
        // The one search that is turned round: an outcome counts as having a beam when "beams 0"
        // is not found in it.
        beam = beam || e.outcome.find("beams 0") == std::string::npos;
    }
    // Both sides of each fight go into one set, so a fighter counts once however often it appears,
    // and as either player.
    EXPECT_EQ(fighters.size(), 14u);
    EXPECT_EQ(styles, (std::set<int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(draw && timeUp && perfect && beam);
}

}  // namespace
}  // namespace vk
