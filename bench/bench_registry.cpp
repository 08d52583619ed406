// The registry service under load over loopback HTTPS, with 10,000
// registered fighters: the load wrk gives (64 keep-alive TLS connections
// from 4 client threads, each sending its next request as soon as the reply
// is in) for a few seconds, lists and uploads, on SQLite and on PostgreSQL.
// Reported per run: requests per second, median and 99th-percentile
// latency, requests refused, and for SQLite the largest -wal file seen
// (sampled every 2 ms). BM_RegistryMixed_Sqlite is the case that grows an
// unmanaged WAL without bound: uploads while lists keep reading;
// BM_RegistryMixed_SqliteUnmanagedLog runs it with only SQLite's own
// checkpoint, to show the difference.
//
// The PostgreSQL runs start a throw-away server (Debian's postgresql, as
// the tests do: initdb and pg_ctl in a temporary folder on a loopback
// port, as the postgres user when run as root) and are skipped with a
// message when it cannot start. VK_BENCH_SECONDS sets each run's length
// (default 3).
//
// `bench_registry --seed DB` only fills DB (a --db text of the registry)
// with the same 10,000 fighters and exits, for measuring the registry
// executable itself with wrk.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "registry/certificate.h"
#include "registry/pg_store.h"
#include "registry/registry_keys.h"
#include "registry/registry_server.h"
#include "registry/registry_service.h"
#include "registry/sqlite_store.h"

namespace {

using namespace vk::registry;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFighters = 10'000;
constexpr int kClientThreads = 4;
constexpr int kConnections = 64;

// Text that is not a number reads as 0, and 0, negative values and values above 60 fall back to 3
// seconds: "60" is accepted, "61" gives 3.
double runSeconds() {
    const char* s = std::getenv("VK_BENCH_SECONDS");
    double v = s ? std::atof(s) : 3.0;
    return v > 0 && v <= 60 ? v : 3.0;
}

// Percent-encodes a form value: "a b" becomes "a%20b". The unsigned char keeps isalnum() within
// its valid range and the hex at two digits, so buf holds exactly the percent sign, two digits and
// the terminator.
std::string escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// Built by appending: g++ 12 at -O3 warns falsely on "literal" + std::to_string.
std::string numbered(std::string prefix, long i) { return prefix.append(std::to_string(i)); }

// The fill and the listing threads both take their names from here, so a list request names a
// device that owns a fighter.
std::string device(int i) { return numbered("bench-device-", i); }

// A throw-away PostgreSQL server (see the head of the file).
class PgServer {
public:
    // Returns false with the reason in why. Whatever was created by then is left to the
    // destructor, which copes with a start that stopped at any step.
    bool start(std::string& why) {
        fs::path bin;
        for (const char* v : {"15", "16", "17", "14"})
            if (fs::exists(fs::path("/usr/lib/postgresql") / v / "bin" / "pg_ctl")) {
                bin = fs::path("/usr/lib/postgresql") / v / "bin";
                break;
            }
        if (bin.empty()) return (why = "PostgreSQL binaries not found"), false;
        pgCtl_ = (bin / "pg_ctl").string();
        std::string tmpl = (fs::temp_directory_path() / "vk-pg-bench-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        // PostgreSQL refuses to run as root, so the folder is handed to the postgres user and each
        // command runs as that user.
        if (::geteuid() == 0) {
            passwd* pw = ::getpwnam("postgres");
            if (!pw || ::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) return (why = "no postgres user to run PostgreSQL as"), false;
            prefix_ = "runuser -u postgres -- ";
        }
        // Binding to port 0 lets the kernel pick a free port. The socket is closed again before
        // PostgreSQL starts, as the server has to bind that port itself.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::close(s);
        std::string data = (dir_ / "data").string();
        if (std::system((prefix_ + (bin / "initdb").string() + " -D " + data + " -A trust -U vk -E UTF8 >/dev/null 2>&1").c_str()) != 0)
            return (why = "initdb failed"), false;
        // The Unix socket goes into the temporary folder too, so the server needs no system
        // directory for it.
        std::string opts = "-k " + dir_.string() + " -p " + std::to_string(port_) + " -c listen_addresses=127.0.0.1 -c max_connections=200";
        // With -w, pg_ctl returns only once the server is up, so url() can be used as soon as
        // start() has returned true.
        if (std::system((prefix_ + pgCtl_ + " -D " + data + " -o \"" + opts + "\" -l " + (dir_ / "log").string() + " -w start >/dev/null 2>&1").c_str()) != 0)
            return (why = "PostgreSQL did not start"), false;
        running_ = true;
        return true;
    }
    // Stops the server before deleting its files. Fast mode drops open connections instead of
    // waiting for them, and -w holds the deletion back until the shutdown is over.
    ~PgServer() {
        if (running_) std::system((prefix_ + pgCtl_ + " -D " + (dir_ / "data").string() + " -m fast -w stop >/dev/null 2>&1").c_str());
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Connects as vk, the superuser given to initdb, to the postgres database that initdb creates;
    // no password is asked.
    std::string url() const { return "postgresql://vk@127.0.0.1:" + std::to_string(port_) + "/postgres"; }

private:
    fs::path dir_;
    std::string prefix_, pgCtl_;
    int port_ = 0;
    bool running_ = false;
};

// The first few refusals and database problems, to explain a "refused"
// figure above zero.
RegistryStore::LogSink firstLines() {
    // The counter is shared by all copies of the returned function and is atomic because several
    // threads may log at once. Each call of firstLines() makes a new counter, so the store and the
    // service get five lines each.
    return [n = std::make_shared<std::atomic<int>>(0)](const std::string& line) {
        if (++*n <= 5) std::fprintf(stderr, "registry: %s\n", line.c_str());
    };
}

// kFighters fighters of kFighters devices ("bench-device-N") at levels 1
// to 40, as if each had climbed there.
void seedFighters(RegistryStore& store) {
    auto secret = store.secret(RegistryKeys::freshSecret());
    RegistryKeys keys(*secret);
    for (int i = 0; i < kFighters; ++i) {
        FighterRecord r;
        r.alias = numbered("Player ", i);
        r.fighterName = numbered("Fighter ", i % 14);
        r.fighterNumber = i % 14;
        r.level = 1 + (i * 7919) % 40;
        r.power = std::min(80, 4 * r.level);
        r.strength = std::min(20, r.level);
        r.win = r.level + 2;
        r.loss = 3;
        store.writeOwnFighter(keys.ownerKey(device(i)), r, 1'700'000'000'000 + i, [](const StoredFighter*) { return true; });
    }
}

// One registry on one backend, filled with kFighters fighters of kFighters
// devices at levels 1 to 40.
struct Registry {
    fs::path dir;
    std::unique_ptr<PgServer> pg;
    std::unique_ptr<RegistryStore> store;
    // Points into store without owning it. It stays null on PostgreSQL, which is how load() knows
    // there is no WAL to sample.
    SqliteStore* sqlite = nullptr;
    std::unique_ptr<RegistryService> service;
    std::unique_ptr<RegistryServer> server;
    std::string certFile;
    std::string skip;

    explicit Registry(bool postgres, bool manageLog = true) {
        std::string tmpl = (fs::temp_directory_path() / "vk-registry-bench-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        certFile = (dir / "cert.pem").string();
        std::string error;
        if (!makeSelfSignedCertificate(certFile, (dir / "key.pem").string(), error)) {
            skip = error;
            return;
        }
        std::string url;
        if (postgres) {
            pg = std::make_unique<PgServer>();
            if (!pg->start(skip)) return;
            url = pg->url();
            store = PgStore::open(url, nullptr, error);
        } else {
            // Filling goes faster without a sync per commit; the runs use
            // the service's own settings.
            SqliteOptions fast;
            fast.fullSync = false;
            store = SqliteStore::open((dir / "r.db").string(), nullptr, error, fast);
        }
        if (!store) {
            skip = error;
            return;
        }
        seedFighters(*store);
        if (!postgres) {
            store.reset();
            SqliteOptions o;
            o.manageLog = manageLog;
            auto s = SqliteStore::open((dir / "r.db").string(), firstLines(), error, o);
            sqlite = s.get();
            store = std::move(s);
        }
        ServiceConfig config;
        config.perAddress = {};
        config.perDevice = {};
        config.log = firstLines();
        service = RegistryService::create(*store, config, error);
        ServerOptions o;
        o.certFile = certFile;
        o.keyFile = (dir / "key.pem").string();
        server = std::make_unique<RegistryServer>(*service, o, nullptr);
        if (!service || !server->start(error)) skip = error;
    }
    ~Registry() {
        server.reset();
        service.reset();
        store.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Latencies are in milliseconds. A refused request got a status other than 200, a failed one got
// no response at all; both are also counted in requests.
struct Figures {
    double seconds = 0;
    size_t requests = 0, refused = 0, failed = 0;
    double p50 = 0, p99 = 0;
    std::uint64_t walMax = 0;
};

enum class Kind { List, Upload };

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// The request a connection sends as its i-th: a list for one of the seeded
// devices, or the first upload of a fresh device's fighter, as the game
// sends it before its first fight.
std::string request(Kind kind, int conn, int i) {
    std::string path, body;
    if (kind == Kind::List) {
        path = std::string(kListPath);
        body = "name=" + escape(device((conn * 7717 + i * 31) % kFighters));
    } else {
        path = std::string(kUploadPath);
        body = "alias=Uploader&name=" + escape(numbered(numbered("upload-", conn) + "-", i % 200)) +
               "&fighter=Arden%20Vale&power=4&strength=0&speed=1&level=1&powercount=1&fighternumber=0&win=0&loss=0";
    }
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct ClientStats {
    std::vector<double> latencies;
    size_t refused = 0, failed = 0;
};

// One keep-alive connection: the next request as soon as the reply is in,
// until the deadline.
asio::awaitable<void> client(asio::ssl::context& tls, int port, Kind kind, int conn, Clock::time_point deadline, ClientStats& st) {
    auto ex = co_await asio::this_coro::executor;
    auto token = asio::as_tuple(asio::use_awaitable);
    asio::ssl::stream<tcp::socket> s(ex, tls);
    auto [cec] = co_await s.next_layer().async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, token);
    if (cec) {
        ++st.failed;
        co_return;
    }
    s.next_layer().set_option(tcp::no_delay(true));
    auto [hec] = co_await s.async_handshake(asio::ssl::stream_base::client, token);
    if (hec) {
        ++st.failed;
        co_return;
    }
    std::string in;
    char buf[16384];
    for (int i = 0; Clock::now() < deadline; ++i) {
        std::string out = request(kind, conn, i);
        auto t0 = Clock::now();
        auto [wec, wn] = co_await asio::async_write(s, asio::buffer(out), token);
        if (wec) {
            ++st.failed;
            co_return;
        }
        // The head, then as much body as it says.
        size_t headEnd = std::string::npos, need = 0;
        for (;;) {
            if (headEnd == std::string::npos) {
                headEnd = in.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    headEnd += 4;
                    auto cl = in.find("Content-Length: ");
                    need = headEnd + (cl < headEnd ? std::strtoul(in.c_str() + cl + 16, nullptr, 10) : 0);
                }
            }
            if (headEnd != std::string::npos && in.size() >= need) break;
            auto [rec, n] = co_await s.async_read_some(asio::buffer(buf), token);
            if (rec) {
                ++st.failed;
                co_return;
            }
            in.append(buf, n);
        }
        st.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (in.compare(0, 12, "HTTP/1.1 200") != 0) ++st.refused;
        in.erase(0, need);
    }
}

// Runs `lists` listing and `uploads` uploading connections, spread over
// kClientThreads client threads, for the run's length against `reg`.
Figures load(Registry& reg, int lists, int uploads) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(runSeconds()));
    asio::ssl::context tls(asio::ssl::context::tls_client);
    tls.load_verify_file(reg.certFile);
    tls.set_verify_mode(asio::ssl::verify_peer);
    std::vector<ClientStats> stats(static_cast<size_t>(lists + uploads));
    std::atomic<bool> sampling{true};
    std::atomic<std::uint64_t> walMax{0};
    std::thread sampler([&] {
        while (sampling) {
            if (reg.sqlite) walMax = std::max<std::uint64_t>(walMax, reg.sqlite->walBytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const auto start = Clock::now();
    std::vector<std::unique_ptr<asio::io_context>> ios;
    for (int t = 0; t < kClientThreads; ++t) ios.push_back(std::make_unique<asio::io_context>(1));
    for (int c = 0; c < lists + uploads; ++c)
        asio::co_spawn(*ios[static_cast<size_t>(c % kClientThreads)],
                       client(tls, reg.server->port(), c < lists ? Kind::List : Kind::Upload, c, deadline, stats[static_cast<size_t>(c)]),
                       asio::detached);
    std::vector<std::thread> threads;
    for (auto& io : ios) threads.emplace_back([&io] { io->run(); });
    for (auto& th : threads) th.join();
    Figures f;
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sampling = false;
    sampler.join();
    std::vector<double> all;
    for (auto& st : stats) {
        all.insert(all.end(), st.latencies.begin(), st.latencies.end());
        f.refused += st.refused;
        f.failed += st.failed;
    }
    std::sort(all.begin(), all.end());
    f.requests = all.size();
    if (!all.empty()) {
        f.p50 = all[all.size() / 2];
        f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    f.walMax = walMax;
    return f;
}

enum class Backend { Sqlite, SqliteUnmanagedLog, Postgres };

// Builds a backend's registry on first use and keeps it until the program ends, so the filling is
// paid once and not timed. Later benchmarks on that backend also find the uploads of earlier ones.
// A registry that failed to start is kept too, and is not tried again.
Registry* registry(Backend b) {
    static std::unique_ptr<Registry> made[3];
    auto& r = made[static_cast<int>(b)];
    if (!r) r = std::make_unique<Registry>(b == Backend::Postgres, b != Backend::SqliteUnmanagedLog);
    return r.get();
}

void report(benchmark::State& state, const Figures& f) {
    state.SetIterationTime(f.seconds);
    state.counters["req_per_s"] = f.requests / f.seconds;
    state.counters["p50_ms"] = f.p50;
    state.counters["p99_ms"] = f.p99;
    // Refused and failed requests are reported as one figure.
    state.counters["refused"] = static_cast<double>(f.refused + f.failed);
    state.counters["wal_max_MB"] = f.walMax / (1024.0 * 1024.0);
}

void run(benchmark::State& state, Backend backend, int lists, int uploads) {
    Registry* reg = registry(backend);
    if (!reg->skip.empty()) {
        state.SkipWithError(("registry not started: " + reg->skip).c_str());
        // After SkipWithError() this loop runs no iterations.
        for (auto _ : state) {
        }
        return;
    }
    for (auto _ : state) report(state, load(*reg, lists, uploads));
}

void BM_RegistryList_Sqlite(benchmark::State& s) { run(s, Backend::Sqlite, kConnections, 0); }
void BM_RegistryUpload_Sqlite(benchmark::State& s) { run(s, Backend::Sqlite, 0, kConnections); }
void BM_RegistryMixed_Sqlite(benchmark::State& s) { run(s, Backend::Sqlite, kConnections / 2, kConnections / 2); }
// The same mixed load with only SQLite's automatic checkpoint, for comparison.
void BM_RegistryMixed_SqliteUnmanagedLog(benchmark::State& s) {
    run(s, Backend::SqliteUnmanagedLog, kConnections / 2, kConnections / 2);
}
void BM_RegistryList_Postgres(benchmark::State& s) { run(s, Backend::Postgres, kConnections, 0); }
void BM_RegistryUpload_Postgres(benchmark::State& s) { run(s, Backend::Postgres, 0, kConnections); }

}  // namespace

BENCHMARK(BM_RegistryList_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryUpload_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryMixed_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryMixed_SqliteUnmanagedLog)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryList_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegistryUpload_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--seed") {
        std::string error;
        auto store = openStore(argv[2], nullptr, error);
        if (!store) {
            std::fprintf(stderr, "cannot open %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        seedFighters(*store);
        std::printf("seeded %d fighters into %s\n", kFighters, argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
