// The preference store: typed round trips with defaults, persistence across
// reopening, and damaged or foreign files moved aside (never lost).
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "engine/sqlite_prefs.h"
#include "named_pipe.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string tmpl = (fs::path("/tmp") / "vk-prefs-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& entry : fs::directory_iterator(dir)) {
        auto name = entry.path().filename().string();
        if (name.find(".broken-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(entry.path());
    }
    return out;
}

// Runs `f` in a child process that cannot write what root could: root
// ignores file modes, so there the child takes the user "nobody". Returns
// what `f` returned, or why the child failed.
std::string inChildWithoutRoot(const std::function<std::string()>& f) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        if (::geteuid() == 0 && (::setegid(65534) != 0 || ::seteuid(65534) != 0))
            out = "cannot become nobody";
        else
            out = f();
        ssize_t n = ::write(fds[1], out.data(), out.size());
        ::_exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += " (the child failed)";
    return out;
}

int countLines(const vk::Log& log, std::string_view fragment) {
    int n = 0;
    for (auto& l : log.recent()) n += l.find(fragment) != std::string::npos;
    return n;
}

void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

struct Prefs : ::testing::Test {
    TempDir dir;
    vk::Log log;
    std::string file = (dir.path / "store" / "prefs.db").string();  // folder made on open
    Prefs() { log.setEcho(false); }
    std::unique_ptr<vk::PreferenceStore> open() { return vk::SqlitePreferenceStore::open(file, log); }
};

// The same contract for the file store and the in-memory one tests use.
void roundTrips(vk::PreferenceStore& s) {
    EXPECT_EQ(s.getInt("Quality", 3), 3);
    EXPECT_FLOAT_EQ(s.getFloat("Music", 1.f), 1.f);
    EXPECT_EQ(s.getString("Alias", "Me"), "Me");
    EXPECT_EQ(s.getInt("OnGoingGame"), 0);

    s.setInt("Fighter12Power", 80);
    s.setInt("Neg", -2147483647 - 1);
    s.setFloat("Fighter3Speed", 0.05f);
    s.setFloat("Sfx", 0.1f);
    s.setString("Alias", "Zoë \"the\" 'Kid'; DROP TABLE prefs");
    s.setString("Empty", "");
    EXPECT_EQ(s.getInt("Fighter12Power", 4), 80);
    EXPECT_EQ(s.getInt("Neg", 0), -2147483647 - 1);
    EXPECT_EQ(s.getFloat("Fighter3Speed", 1.f), 0.05f);  // exactly the float written
    EXPECT_EQ(s.getFloat("Sfx", 1.f), 0.1f);
    EXPECT_EQ(s.getString("Alias", "Me"), "Zoë \"the\" 'Kid'; DROP TABLE prefs");
    EXPECT_EQ(s.getString("Empty", "x"), "");

    // Keys are case-sensitive; a read of another type gives its default.
    EXPECT_EQ(s.getInt("fighter12power", 4), 4);
    EXPECT_FLOAT_EQ(s.getFloat("Fighter12Power", 9.f), 9.f);
    EXPECT_EQ(s.getString("Fighter12Power", "d"), "d");
    EXPECT_EQ(s.getInt("Alias", 5), 5);

    // A write of another type replaces the value.
    s.setString("Fighter12Power", "x");
    EXPECT_EQ(s.getInt("Fighter12Power", 4), 4);
    EXPECT_EQ(s.getString("Fighter12Power"), "x");
}

// Whether a key is held, whatever its type: absent before the first write,
// present after it (also after a write of another type), case-sensitive.
void holds(vk::PreferenceStore& s) {
    struct Case {
        const char* key;
        std::function<void(vk::PreferenceStore&)> write;
    };
    const Case cases[] = {
        {"HasInt", [](vk::PreferenceStore& p) { p.setInt("HasInt", 0); }},
        {"HasFloat", [](vk::PreferenceStore& p) { p.setFloat("HasFloat", 0.f); }},
        {"HasText", [](vk::PreferenceStore& p) { p.setString("HasText", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_FALSE(s.has(c.key));
        // Reading with a default stores nothing.
        EXPECT_EQ(s.getInt(c.key, 7), 7);
        EXPECT_FALSE(s.has(c.key));
        c.write(s);  // the type's own zero: as a default it would look absent
        EXPECT_TRUE(s.has(c.key));
        EXPECT_FALSE(s.has(std::string(c.key) + "2"));
        std::string lower = c.key;
        lower[0] = 'h';
        EXPECT_FALSE(s.has(lower)) << "keys are case-sensitive";
    }
    s.setString("HasInt", "now text");
    EXPECT_TRUE(s.has("HasInt"));
    EXPECT_FALSE(s.has(""));
}

TEST(MemoryPrefs, HoldsWhatWasWritten) {
    vk::MemoryPreferenceStore s;
    holds(s);
}

TEST_F(Prefs, FileStoreHoldsWhatWasWrittenAcrossReopeningUntilTheFileIsGone) {
    {
        auto s = open();
        ASSERT_NE(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
        holds(*s);
    }
    {
        auto s = open();
        for (const char* key : {"HasInt", "HasFloat", "HasText"}) EXPECT_TRUE(s->has(key)) << key;
        EXPECT_FALSE(s->has("HasInt2"));
    }
    // The file deleted (the player's data folder cleared): a fresh store.
    for (const char* side : {"", "-wal", "-shm"}) fs::remove(file + side);
    auto s = open();
    ASSERT_NE(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
    EXPECT_FALSE(s->has("HasInt"));
    EXPECT_FALSE(s->has("HasText"));
}

TEST_F(Prefs, FileStoreRoundTripsAndPersistsAcrossReopening) {
    {
        auto s = open();
        ASSERT_NE(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
        roundTrips(*s);
        s->setInt("gameOpenCounter", 9);
    }
    auto s = open();
    EXPECT_EQ(s->getInt("gameOpenCounter", 0), 9);
    EXPECT_EQ(s->getString("Alias", "Me"), "Zoë \"the\" 'Kid'; DROP TABLE prefs");
    EXPECT_EQ(s->getFloat("Fighter3Speed", 1.f), 0.05f);
    EXPECT_TRUE(asideFiles(fs::path(file).parent_path()).empty());
}

TEST(MemoryPrefs, RoundTrips) {
    vk::MemoryPreferenceStore s;
    roundTrips(s);
}

TEST_F(Prefs, UnusableFilesAreMovedAsideKeptAndReplaced) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& p) { writeAll(p, std::string("\x13\x37 not a database at all \xff\x00\x01", 29)); }},
        {"garbage the size of a page", [](const fs::path& p) { writeAll(p, std::string(4096, '\xa5')); }},
        {"prefs table of the wrong layout",
         [](const fs::path& p) { runSql(p, "CREATE TABLE prefs (name TEXT, value BLOB); INSERT INTO prefs VALUES ('a', 1);"); }},
        {"prefs table without a unique key",
         [](const fs::path& p) {
             runSql(p, "CREATE TABLE prefs (key TEXT, kind INTEGER, ival INTEGER, fval REAL, sval TEXT);");
         }},
        {"another program's tables", [](const fs::path& p) { runSql(p, "CREATE TABLE scores (who TEXT, points INT);"); }},
    };
    fs::create_directories(fs::path(file).parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& old : asideFiles(fs::path(file).parent_path())) fs::remove(old);
        fs::remove(file);
        c.make(file);
        const std::string before = readAll(file);
        log.clearRecent();

        auto s = open();
        ASSERT_NE(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
        EXPECT_TRUE(log.contains("was unusable")) << (log.recent().empty() ? "" : log.recent().back());
        EXPECT_TRUE(log.contains("kept as"));
        auto aside = asideFiles(fs::path(file).parent_path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(readAll(aside[0]) == before);  // the old bytes, untouched

        EXPECT_EQ(s->getInt("Quality", 3), 3);  // a fresh store that works
        s->setInt("Quality", 1);
        s.reset();
        EXPECT_EQ(open()->getInt("Quality", 3), 1);
    }
}

TEST_F(Prefs, TwoBadFilesInOneSecondAreBothKept) {
    fs::create_directories(fs::path(file).parent_path());
    // Files kept aside are named by the second they were moved in. Earlier
    // ones for this second and the next few are already there, so the name
    // clash happens whenever the clock reads, and they must survive it.
    const long long now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::set<std::string> contents;
    for (long long s = now - 1; s <= now + 5; ++s) {
        const std::string text = "kept earlier, second " + std::to_string(s);
        writeAll(file + ".broken-" + std::to_string(s), text);
        contents.insert(text);
    }
    writeAll(file, "first broken file, nothing like a database");
    open();
    fs::remove(file);
    writeAll(file, "second broken file, nothing like one either");
    open();
    contents.insert("first broken file, nothing like a database");
    contents.insert("second broken file, nothing like one either");
    std::set<std::string> found;
    for (const auto& a : asideFiles(fs::path(file).parent_path())) found.insert(readAll(a));
    EXPECT_EQ(found, contents) << "every file kept aside, none overwritten";
}

// A data folder or store file the player may read but not write: the
// stored settings still apply, one line says changes will not be kept, and
// the file is left as it was.
TEST_F(Prefs, AReadOnlyStoreGivesItsValuesAndSaysOnceThatChangesAreNotKept) {
    struct Case {
        const char* what;
        bool folderWritable;
    };
    for (const Case c : {Case{"read-only folder", false}, Case{"read-only file in a writable folder", true}}) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fs::path(file).parent_path();
        fs::remove_all(folder);
        {
            auto s = open();
            s->setInt("Quality", 1);
            s->setString("Alias", "Kid");
            s->setFloat("Music", 0.25f);
        }
        const std::string before = readAll(file);
        fs::permissions(dir.path, fs::perms(0755));
        fs::permissions(file, fs::perms(0444));
        fs::permissions(folder, fs::perms(c.folderWritable ? 0777 : 0555));

        std::string seen = inChildWithoutRoot([&] {
            log.clearRecent();
            auto s = open();
            auto* sq = dynamic_cast<vk::SqlitePreferenceStore*>(s.get());
            std::string out = "Quality=" + std::to_string(s->getInt("Quality", 3)) + " Alias=" + s->getString("Alias", "Me") +
                              " Music=" + std::to_string(s->getFloat("Music", 1.f)) +
                              " readOnly=" + std::to_string(sq && sq->readOnly());
            s->setInt("Quality", 2);
            s->setInt("Fps", 60);
            out += " after=" + std::to_string(s->getInt("Quality", 3));
            out += " notices=" + std::to_string(countLines(log, "will not be kept"));
            return out;
        });
        fs::permissions(folder, fs::perms(0755));
        EXPECT_EQ(seen, "Quality=1 Alias=Kid Music=0.250000 readOnly=1 after=2 notices=1");
        EXPECT_TRUE(readAll(file) == before);
        EXPECT_TRUE(asideFiles(folder).empty());
    }
}

// Reads come from memory, filled when the store opens: a frame may read a
// key without a query. Writes still reach the file at once, before the store
// is closed, so a crash right after loses nothing.
TEST_F(Prefs, ValuesAreReadOnceAndEveryWriteIsInTheFileAtOnce) {
    open()->setInt("GameMode", 2);
    auto s = open();
    runSql(file, "UPDATE prefs SET ival = 4 WHERE key = 'GameMode';");
    EXPECT_EQ(s->getInt("GameMode", 0), 2) << "the value read when the store opened";

    // A child that writes and dies without closing anything.
    pid_t pid = ::fork();
    if (pid == 0) {
        auto c = open();
        c->setInt("Fighter0Power", 40);
        c->setString("Alias", "Crash");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    auto after = open();
    EXPECT_EQ(after->getInt("Fighter0Power", 4), 40);
    EXPECT_EQ(after->getString("Alias", "Me"), "Crash");
    EXPECT_EQ(after->getInt("GameMode", 0), 4);
}

// Another copy of the game holding the store's write lock: this copy still
// opens it and reads it, a write that cannot get in is said and kept, and it
// goes in with the next write once the lock is gone.
TEST_F(Prefs, AStoreLockedByAnotherCopyKeepsItsChangesUntilTheyCanBeSaved) {
    open()->setInt("Quality", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto s = open();
    ASSERT_NE(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
    EXPECT_EQ(s->getInt("Quality", 3), 1);
    log.clearRecent();
    s->setInt("Quality", 2);
    EXPECT_TRUE(log.contains("cannot save \"Quality\"")) << (log.recent().empty() ? "" : log.recent().back());
    EXPECT_EQ(s->getInt("Quality", 3), 2);

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    s->setInt("Fps", 60);
    s.reset();
    auto again = open();
    EXPECT_EQ(again->getInt("Quality", 3), 2);
    EXPECT_EQ(again->getInt("Fps", 30), 60);
}

TEST_F(Prefs, AFileThatCannotBeOpenedIsLeftAloneAndTheGameRunsInMemory) {
    // A folder where the file should be: not a damaged store, nothing to move.
    fs::create_directories(file);
    auto s = open();
    EXPECT_EQ(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
    EXPECT_TRUE(log.contains("will not be kept"));
    EXPECT_TRUE(fs::is_directory(file));
    s->setInt("Quality", 2);
    EXPECT_EQ(s->getInt("Quality", 3), 2);
}

// A named pipe where the store or its write-ahead log belongs would hold
// SQLite in its first read for good: it is left alone and the game runs in
// memory, saying so once.
TEST_F(Prefs, ANamedPipeInThePlaceOfTheStoreIsLeftAloneAndTheGameRunsInMemory) {
    for (const char* side : {"", "-wal", "-shm"}) {
        SCOPED_TRACE(std::string("prefs.db") + side);
        fs::remove_all(dir.path / "store");
        fs::create_directories(dir.path / "store");
        log.clearRecent();
        vktest::NamedPipe pipe(file + side);
        ASSERT_TRUE(pipe.made());
        auto s = open();
        EXPECT_EQ(dynamic_cast<vk::SqlitePreferenceStore*>(s.get()), nullptr);
        EXPECT_EQ(countLines(log, std::string("prefs.db") + side + " is a named pipe, not a regular file"), 1);
        EXPECT_EQ(fs::status(file + side).type(), fs::file_type::fifo);
        s->setInt("Quality", 2);
        EXPECT_EQ(s->getInt("Quality", 3), 2);
    }
}

}  // namespace
