/*
 * Gives the registry tests stores to run against and request bodies to send. Each backend's open()
 * returns a store: SQLite from a file in the backend's own folder, PostgreSQL from one server that
 * PgServer::get() starts on first use and keeps for the process. The outcome of that start, good
 * or bad, is held in globals, so later calls repeat it without trying again. A test environment
 * stops the server at the end. The upload helpers turn a FighterRecord into an encoded form
 * through form().
 */
#include "registry_fixture.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "registry/pg_store.h"
#include "registry/sqlite_store.h"

namespace vk::registry::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vk-registry-XXXXXX").string();
    // mkdtemp() writes the final name over the X's, so it needs a writable string.
    path = ::mkdtemp(tmpl.data());
}

TempDir::~TempDir() {
    // With an error code the removal does not throw, which a destructor must not do.
    std::error_code ec;
    fs::remove_all(path, ec);
}

namespace {

// Binds to port 0, reads the number the kernel chose and gives the port up again, because
// PostgreSQL wants the number on its command line. Returns 0 on failure.
int freeLoopbackPort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Takes the first version in this order that has both tools, so 15 wins over 17 when both are
// installed. An empty path means none was found.
fs::path pgBin() {
    std::error_code ec;
    for (const char* v : {"15", "16", "17", "14", "13"}) {
        fs::path p = fs::path("/usr/lib/postgresql") / v / "bin";
        if (fs::exists(p / "initdb", ec) && fs::exists(p / "pg_ctl", ec)) return p;
    }
    return {};
}

bool run(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }

PgServer* gServer = nullptr;
bool gTried = false;
std::string gWhy;

// Stops the server, if a test started one, when the test process ends.
class PgEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (gServer) gServer->stop();
    }
};
// Registered during static initialisation, before the tests run; GoogleTest owns and deletes the
// environment.
[[maybe_unused]] auto* gEnv = ::testing::AddGlobalTestEnvironment(new PgEnvironment);

}  // namespace

PgServer* PgServer::get(std::string& why) {
    if (gTried) {
        why = gWhy;
        return gServer;
    }
    // Set before the attempt, so a failed start is remembered too and later tests get the same
    // reason at once.
    gTried = true;
    fs::path bin = pgBin();
    if (bin.empty()) {
        why = gWhy = "PostgreSQL binaries not found under /usr/lib/postgresql (install the postgresql package)";
        return nullptr;
    }
    auto s = std::make_unique<PgServer>();
    std::string tmpl = (fs::temp_directory_path() / "vk-pg-XXXXXX").string();
    s->dir_ = ::mkdtemp(tmpl.data());
    s->port_ = freeLoopbackPort();
    // PostgreSQL refuses to run as root: then the server runs as the
    // postgres system user, in a folder it owns.
    std::string prefix;
    if (::geteuid() == 0) {
        passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            why = gWhy = "running as root and there is no postgres user to start PostgreSQL as";
            return nullptr;
        }
        // mkdtemp() made the folder for root alone, so the postgres user could not enter it
        // otherwise.
        if (::chown(s->dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            why = gWhy = "cannot hand " + s->dir_.string() + " to the postgres user";
            return nullptr;
        }
        prefix = "runuser -u postgres -- ";
        s->asPostgresUser_ = true;
    }
    std::string data = (s->dir_ / "data").string(), log = (s->dir_ / "log").string();
    // Trust authentication lets tests connect as vk, the superuser made here, without a password.
    // On failure the folder stays, so the output file named in `why` can be read.
    if (!run(prefix + (bin / "initdb").string() + " -D " + data + " -A trust -U vk -E UTF8 --no-sync >" + (s->dir_ / "initdb.out").string() + " 2>&1")) {
        why = gWhy = "initdb failed (see " + (s->dir_ / "initdb.out").string() + ")";
        return nullptr;
    }
    // The Unix socket goes into the server's own folder. Durability is switched off for speed, as
    // the data is thrown away with the folder.
    std::string opts = "-k " + s->dir_.string() + " -p " + std::to_string(s->port_) +
                       " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c max_connections=200";
    // With -w, pg_ctl returns only when the server is ready or 30 s have passed, so callers can
    // connect straight away.
    if (!run(prefix + (bin / "pg_ctl").string() + " -D " + data + " -o \"" + opts + "\" -l " + log + " -w -t 30 start >/dev/null 2>&1")) {
        why = gWhy = "PostgreSQL did not start (see " + log + ")";
        return nullptr;
    }
    s->running_ = true;
    // From here the global holds the server until the process ends; before this point a failed
    // start drops the object.
    gServer = s.release();
    return gServer;
}

std::string PgServer::url() const { return "postgresql://vk@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

bool PgServer::reset(std::string& why) {
    PGconn* c = PQconnectdb(url().c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        // Dropping the schema takes every table in it along. PQexec returns the result of the last
        // command it ran and stops at an error, so one status covers all three.
        PGresult* r = PQexec(c, "SET client_min_messages = warning; DROP SCHEMA IF EXISTS public CASCADE; CREATE SCHEMA public;");
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // The message belongs to the connection and must be copied before PQfinish() frees it.
    if (!ok) why = std::string("cannot reset the test database: ") + PQerrorMessage(c);
    PQfinish(c);
    return ok;
}

void PgServer::stop() {
    // Makes a second call harmless.
    if (!running_) return;
    running_ = false;
    std::string prefix = asPostgresUser_ ? "runuser -u postgres -- " : "";
    // An immediate stop skips the shutdown checkpoint, which would be wasted on data removed next.
    run(prefix + (pgBin() / "pg_ctl").string() + " -D " + (dir_ / "data").string() + " -m immediate -w stop >/dev/null 2>&1");
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::unique_ptr<RegistryStore> SqliteBackend::open(std::string& why) {
    // The same file each time, so opening again within a test finds what was stored before.
    return SqliteStore::open(dir.file("registry.db"), nullptr, why);
}

std::unique_ptr<RegistryStore> PostgresBackend::open(std::string& why) {
    PgServer* s = PgServer::get(why);
    if (!s) return nullptr;
    // The first open of a test starts from an empty database; later ones
    // (a reopen) keep what is there.
    if (!fresh) {
        if (!s->reset(why)) return nullptr;
        // Set only after a successful reset, so an open that failed tries the reset again next
        // time.
        fresh = true;
    }
    return PgStore::open(s->url(), nullptr, why);
}

namespace {
std::string escape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes of UTF-8 text stay positive for isalnum() and as table indexes: 0xE2
    // becomes "%E2", a space "%20".
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}
}  // namespace

// Joins the escaped pairs with "&": name "a b" and an empty x give "name=a%20b&x=".
std::string form(std::initializer_list<std::pair<std::string, std::string>> fields) {
    std::string out;
    for (auto& [k, v] : fields) {
        if (!out.empty()) out.push_back('&');
        out += escape(k) + "=" + escape(v);
    }
    return out;
}

std::string speedText(double v) {
    char buf[32];
    // Goes through float and seven digits, so small errors of double arithmetic vanish: 1.0 - 0.05
    // * 2 is written as "0.9".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<float>(v));
    return buf;
}

// Here `name` carries the device id, while opponentUpload() puts the listed player name there and
// sends win and loss before level.
std::string ownUpload(const std::string& device, const FighterRecord& r) {
    return form({{"alias", r.alias},
                 {"name", device},
                 {"fighter", r.fighterName},
                 {"power", std::to_string(r.power)},
                 {"strength", std::to_string(r.strength)},
                 {"speed", speedText(r.speed)},
                 {"level", std::to_string(r.level)},
                 {"powercount", std::to_string(r.powerCount)},
                 {"fighternumber", std::to_string(r.fighterNumber)},
                 {"win", std::to_string(r.win)},
                 {"loss", std::to_string(r.loss)}});
}

std::string opponentUpload(const std::string& playerName, const FighterRecord& r) {
    return form({{"alias", r.alias},
                 {"name", playerName},
                 {"fighter", r.fighterName},
                 {"power", std::to_string(r.power)},
                 {"strength", std::to_string(r.strength)},
                 {"speed", speedText(r.speed)},
                 {"win", std::to_string(r.win)},
                 {"loss", std::to_string(r.loss)},
                 {"level", std::to_string(r.level)},
                 {"powercount", std::to_string(r.powerCount)},
                 {"fighternumber", std::to_string(r.fighterNumber)}});
}

}  // namespace vk::registry::test
