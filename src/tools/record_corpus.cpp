// vornakeltrix-corpus: records the replay corpus of tests/replays/corpus
// from its manifest, deterministically: every fight set up by the flow's
// own operations, the computer brains on chosen seeds, the players on
// scripted pads (the demo pad with its own seed, or a small program that
// presses keys: walk in and punch, poke and back off, throw powers, wait).
//
//   vornakeltrix-corpus record MANIFEST OUTDIR NEWMANIFEST
//       records each entry to OUTDIR/<name>.vkr, checks that it replays,
//       and writes the manifest again with the outcomes and final hashes
//       the fights have now
//   vornakeltrix-corpus play "SETUP"
//       plays one set-up and prints its outcome (for choosing set-ups)
//
// A set-up is words key=value: style=arcade|survival|two|online p1=N p2=N
// difficulty=D rounds=R seed=S brain=G (the stored "GameMode", 7 for none)
// pad1=PAD pad2=PAD (idle, demo:SEED, jab, poke, power, late:SECONDS:PAD)
// level=L (survival: record the L-th level of the run) speed=1 (fast)
// balls1=N (fighter 1's stored ball count) opponent=ALIAS:SPEED:BALLS
// (online) pause=T1:T2 (pause at T1 seconds of fight, resume at T2).
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/play_styles.h"
#include "flow/game_scene.h"
#include "common/fight_rules.h"
#include "flow/quick_start.h"
#include "common/saved_keys.h"
#include "match/demo_pad.h"
#include "match/game_controller.h"
#include "common/game_wide_state.h"
#include "link/link_screens.h"
#include "match/match_helpers.h"
#include "online/online_play.h"
#include "platform/behaviour.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "replay/replay_desk.h"
#include "replay/replay_file.h"
#include "replay/replay_recorder.h"
#include "replay/replay_verify.h"

using namespace vk;

namespace {

constexpr float kDt = 1.f / 60.f;
// A fight that has not ended after this is cut (a run of draws, say).
constexpr int kMaxFightFrames = 60 * 60 * 15;

std::string contentDir() {
    if (const char* d = std::getenv("VK_SOURCE_DIR"); d && *d) return std::string(d) + "/data";
    return std::string(VK_SOURCE_DIR) + "/data";
}

// One side's keys, as the shipped bindings have them.
struct Keys {
    const char *plus, *minus, *punch, *power;
};
const Keys kKeys[2] = {{"d", "a", "f", "r"}, {"right", "left", "keypad 1", "keypad 5"}};

// A pad program pressing keyboard keys for one fighter.
class ScriptedPad : public ComponentOf<ScriptedPad, Behaviour> {
public:
    static constexpr const char* kTypeName = "ScriptedPad";
    int side = 1;
    std::string program;  // jab, poke, power
    float lateSeconds = 0.f;
    float reach = 5.f;  // nearer than this it punches
    int period = 40;    // frames between two punches
    Ref<GameController> gc;

    void update() override {
        GameController* c = gc.get();
        Input& in = engine().input();
        const Keys& k = kKeys[side - 1];
        auto release = [&] {
            for (const char* key : {k.plus, k.minus, k.punch, k.power}) in.setKey(key, false);
        };
        if (!c || !c->player1FighterController || !c->player2FighterController || c->gameOver) {
            release();
            return;
        }
        fightTime_ += engine().time().deltaTime();
        if (fightTime_ < lateSeconds) return;
        GameObject* me = side == 1 ? c->player1.get() : c->player2.get();
        GameObject* them = side == 1 ? c->player2.get() : c->player1.get();
        const float dz = them->position().z - me->position().z;
        const char* toward = dz >= 0.f ? k.plus : k.minus;
        const char* away = dz >= 0.f ? k.minus : k.plus;
        const float dist = engine().shared<GameWideState>().DistanceBetweenPlayers;
        const float theirHealth = side == 1 ? c->player2FighterController->health : c->player1FighterController->health;
        release();
        ++frame_;
        if (program == "power") {
            in.setKey(k.power, frame_ % 60 < 3);
            return;
        }
        if (program == "poke" && theirHealth < kFullHealth) {
            // One hit landed: back off for a while, then stand.
            if (backOff_ < 90) {
                ++backOff_;
                in.setKey(away, true);
            }
            return;
        }
        if (dist > reach)
            in.setKey(toward, true);
        else
            in.setKey(k.punch, frame_ % period < 2);
    }

private:
    int frame_ = 0;
    int backOff_ = 0;
    float fightTime_ = 0.f;
};

// Presses the pause key at one moment of the fight and again later.
class Pauser : public ComponentOf<Pauser, Behaviour> {
public:
    static constexpr const char* kTypeName = "Pauser";
    float at = 0.f, until = 0.f;
    void update() override {
        const float dt = engine().time().unscaledDeltaTime();
        seconds_ += dt;
        Input& in = engine().input();
        const bool press = (seconds_ >= at && seconds_ < at + 2 * dt) || (seconds_ >= until && seconds_ < until + 2 * dt);
        in.setKey("escape", press);
    }

private:
    float seconds_ = 0.f;
};

using Setup = std::map<std::string, std::string>;

Setup parseSetup(const std::string& line) {
    Setup s;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        const auto eq = w.find('=');
        if (eq != std::string::npos) s[w.substr(0, eq)] = w.substr(eq + 1);
    }
    return s;
}

int num(const Setup& s, const std::string& k, int def) {
    auto it = s.find(k);
    return it == s.end() ? def : std::stoi(it->second);
}
std::string text(const Setup& s, const std::string& k, const std::string& def) {
    auto it = s.find(k);
    return it == s.end() ? def : it->second;
}

std::vector<std::string> split(const std::string& s, char c) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == c) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

void addPad(Engine& e, GameController* gc, int side, const std::string& pad) {
    if (pad.empty() || pad == "idle") return;
    std::vector<std::string> parts = split(pad, ':');
    float late = 0.f;
    if (parts[0] == "late" && parts.size() >= 3) {
        late = std::stof(parts[1]);
        parts.erase(parts.begin(), parts.begin() + 2);
    }
    GameObject* o = e.scene().createObject("CorpusPad" + std::to_string(side));
    if (parts[0] == "demo") {
        auto* d = o->addComponent<DemoPad>();
        d->playerNumber = side == 1 ? "" : "2";
        d->seed = parts.size() > 1 ? std::stoull(parts[1]) : 1;
        return;
    }
    auto* p = o->addComponent<ScriptedPad>();
    p->side = side;
    p->program = parts[0];
    p->lateSeconds = late;
    p->gc = gc;
}

GameController* controllerOf(Engine& e) { return findGameController(e.scene()); }

// Plays the set-up; the recorded replay of the fight asked for, or none.
std::optional<ReplayFile> play(const Setup& s, std::string& why) {
    EngineConfig cfg;
    cfg.seed = static_cast<uint64_t>(num(s, "seed", 1));
    cfg.contentDir = contentDir();
    cfg.logToStderr = false;
    Engine e(cfg);
    PreferenceStore& p = e.prefs();
    for (int d = 2; d <= 4; ++d) p.setInt(keys::difficultyKey(d), 8);
    p.setInt(keys::GameMode, num(s, "brain", 0));
    p.setInt(keys::TotalRounds, num(s, "rounds", 2));
    p.setInt(keys::Speed, num(s, "speed", 0));
    p.setInt(keys::Difficulty1, 1);
    const int p1 = num(s, "p1", 0), p2 = num(s, "p2", 1), difficulty = num(s, "difficulty", 0);
    if (s.count("balls1")) p.setInt(keys::fighterMainPowerKey(p1), num(s, "balls1", 0));
    addOnlinePlay(e);
    addLinkScreens(e);
    ReplayRecorder& rec = ReplayDesk::of(e).recorder();
    registerGameScenes(e.scene());
    e.scene().loadSceneNow(kGameSceneIndex);
    GameController* gc = controllerOf(e);
    if (!gc) {
        why = "no GameController";
        return std::nullopt;
    }
    e.runFrames(3, kDt);
    gc->skipIntroVideo();
    show(gc->startScreen, false);
    const std::string style = text(s, "style", "arcade");
    if (style == "arcade") {
        gc->gamePlaySelection(play_style::kArcade);
        gc->setDifficulty(difficulty);
        openLadderWith(*gc, difficulty, p2);
        gc->selectPlayer(p1);
        gc->startGame();
    } else if (style == "survival") {
        gc->difficulty = difficulty;
        gc->gamePlaySelection(play_style::kSurvival);
        // Survival's place on its ladder is drawn at random: the opponent
        // asked for stands there.
        if (const std::vector<int>* l = gc->currentLadder())
            const_cast<std::vector<int>&>(*l)[static_cast<size_t>(gc->currentSubLevel)] = p2;
        gc->selectPlayer(p1);
        gc->startGame();
    } else if (style == "two") {
        gc->gamePlaySelection(play_style::kTwoPlayers);
        gc->player1Selected(p1);
        gc->player2Selected(p2);
        gc->startGame2Player();
    } else if (style == "online") {
        gc->gamePlaySelection(play_style::kOnline);
        gc->selectPlayer(p1);
        const std::vector<std::string> o = split(text(s, "opponent", "Rival:0.4:0"), ':');
        OnlinePlayerRecord r;
        auto* d = &r;
        d->alias = o[0];
        d->speed = o.size() > 1 ? std::stof(o[1]) : 0.4f;
        d->mainPowerCount = o.size() > 2 ? std::stoi(o[2]) : 0;
        d->fighterName = gc->nameOf(p2);
        d->fighterNum = p2;
        d->level = 3;
        gc->opdCurrentPlayer = r;
        gc->currentStage = gc->selectedStage = p2;
        gc->goToVersusScreen();
    } else {
        why = "unknown style " + style;
        return std::nullopt;
    }
    addPad(e, gc, 1, text(s, "pad1", "idle"));
    addPad(e, gc, 2, text(s, "pad2", "idle"));
    if (s.count("pause")) {
        const std::vector<std::string> t = split(s.at("pause"), ':');
        auto* pz = e.scene().createObject("CorpusPauser")->addComponent<Pauser>();
        // The versus screen lasts 5 s before the fight.
        pz->at = 5.f + std::stof(t[0]);
        pz->until = 5.f + std::stof(t.size() > 1 ? t[1] : t[0]);
    }
    const int level = num(s, "level", 1);
    for (int l = 1; l <= level; ++l) {
        int frames = 0;
        while (!rec.recording() && frames++ < 60 * 10) e.frame(kDt);
        if (!rec.recording()) {
            why = "the fight did not start";
            return std::nullopt;
        }
        for (frames = 0; rec.recording() && frames < kMaxFightFrames; ++frames) e.frame(kDt);
        if (rec.recording()) rec.finishNow();
        if (l < level) {
            if (!gc->fightDecided() || gc->player1Wins < gc->player2Wins) {
                why = "level " + std::to_string(l) + " was not won: no next level";
                return std::nullopt;
            }
            gc->fightNextLevel();
        }
    }
    return rec.last();
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}

struct Entry {
    std::string name;
    std::vector<std::string> lines;  // as written, in order
    std::string setup;
};

std::vector<Entry> readManifest(const std::string& path, std::vector<std::string>& preamble) {
    std::vector<Entry> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            out.push_back({line.substr(1, line.size() - 2), {}, {}});
            continue;
        }
        if (out.empty()) {
            preamble.push_back(line);
            continue;
        }
        if (line.rfind("setup:", 0) == 0) out.back().setup = line.substr(6);
        out.back().lines.push_back(line);
    }
    return out;
}

int record(const std::string& manifest, const std::string& outDir, const std::string& newManifest) {
    std::vector<std::string> preamble;
    std::vector<Entry> entries = readManifest(manifest, preamble);
    if (entries.empty()) {
        std::fprintf(stderr, "vornakeltrix-corpus: no entries in %s\n", manifest.c_str());
        return 1;
    }
    std::ofstream out(newManifest);
    for (const std::string& l : preamble) out << l << "\n";
    int failures = 0;
    for (const Entry& en : entries) {
        std::string why;
        std::optional<ReplayFile> r = play(parseSetup(en.setup), why);
        std::string outcome = "NOT RECORDED: " + why, hash = "-";
        if (r) {
            const std::string path = outDir + "/" + en.name + ".vkr";
            const std::vector<uint8_t> bytes = encodeReplay(*r);
            if (!writeFile(path, bytes)) {
                outcome = "NOT WRITTEN: " + path;
            } else {
                const VerifyResult v = verifyReplay(path, contentDir());
                outcome = v.outcome;
                hash = v.finalHash;
                if (v.status != VerifyResult::Matched) {
                    outcome = "DOES NOT REPLAY (" + v.problem + "): " + v.outcome;
                    ++failures;
                }
                std::printf("%-28s %6zu bytes  %s\n", en.name.c_str(), bytes.size(), outcome.c_str());
            }
        } else {
            ++failures;
            std::printf("%-28s %s\n", en.name.c_str(), outcome.c_str());
        }
        out << "[" << en.name << "]\n";
        for (const std::string& l : en.lines) {
            if (l.rfind("outcome:", 0) == 0)
                out << "outcome: " << outcome << "\n";
            else if (l.rfind("final:", 0) == 0)
                out << "final: " << hash << "\n";
            else
                out << l << "\n";
        }
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 4 && a[0] == "record") return record(a[1], a[2], a[3]);
    if (a.size() == 2 && a[0] == "play") {
        std::string why;
        std::optional<ReplayFile> r = play(parseSetup(a[1]), why);
        if (!r) {
            std::fprintf(stderr, "vornakeltrix-corpus: %s\n", why.c_str());
            return 1;
        }
        std::printf("%s (%zu frames, %zu bytes)\n", r->header.getText("outcome").c_str(), r->durations.size(),
                    encodeReplay(*r).size());
        return 0;
    }
    std::fprintf(stderr,
                 "usage: vornakeltrix-corpus record MANIFEST OUTDIR NEWMANIFEST\n"
                 "       vornakeltrix-corpus play \"style=arcade p1=0 p2=4 ...\"\n");
    return 2;
}
