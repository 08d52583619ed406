// The web client on libcurl's multi interface: one worker thread drives all
// transfers; the main thread hands it requests and picks up finished
// results in deliver(). The worker touches neither the log nor any Async:
// everything it shares with the main thread lives in `Shared`, under its
// mutex, and stays alive for as long as either side holds it (a worker left
// behind at shutdown keeps its own reference).
#include "engine/curl_http.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/log.h"

namespace vk {

namespace {

// How long shutdown waits for the worker to finish aborting its transfers.
constexpr auto kShutdownWait = std::chrono::seconds(2);

// Carries copies of all a request needs, so the worker never reads the client's own members. The
// settings are those in force when the request was made.
struct Job {
    uint64_t id;
    std::string url;
    std::string body;
    std::string caFile;
    bool loopback = false;
    HttpSettings settings;
};

struct Shared {
    std::mutex mutex;
    std::condition_variable exitedCv;
    std::deque<Job> incoming;
    std::vector<std::pair<uint64_t, HttpResult>> done;
    CURLM* multi = nullptr;  // set while the worker runs; wakeups go through it
    // Atomic because onProgress() and the worker's loop read it without taking the mutex.
    std::atomic<bool> stop{false};
    bool exited = false;
};

// One transfer under way on the worker.
struct Transfer {
    uint64_t id;
    CURL* easy = nullptr;
    std::string body;
    size_t cap = 0;
    bool overflow = false;
    HttpSettings settings;
    std::shared_ptr<Shared> shared;
    char error[CURL_ERROR_SIZE] = {};
};

// Holds the reply to its cap while it arrives: with a cap of 1000, 900 bytes held and 200 more
// coming, 1100 is too many and nothing is appended. A reply of exactly the cap passes. The
// overflow flag lets resultOf() name the size as the cause instead of a general write error.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + n > t->cap) {
        t->overflow = true;
        return 0;  // aborts the transfer (CURLE_WRITE_ERROR)
    }
    t->body.append(data, n);
    return n;
}

// Shutdown aborts transfers that are in the middle of a step.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->shared->stop ? 1 : 0;
}

std::string tooLarge(size_t cap) { return "the reply is larger than " + std::to_string(cap) + " bytes"; }

// Has to run before finishTransfer(), as it asks the handle for the status and moves the body out.
// A reply counts as delivered whatever its status, so a 404 arrives with its body and no failure
// text.
HttpResult resultOf(Transfer& t, CURLcode code) {
    const HttpSettings& s = t.settings;
    HttpResult r;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.delivered = true;
        r.status = static_cast<int>(status);
        r.body = std::move(t.body);
        return r;
    }
    if (t.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        r.failure = tooLarge(t.cap);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        r.failure = "no reply within the time limit (" + std::to_string(s.connectTimeoutMs) + " ms to connect, " +
                    std::to_string(s.totalTimeoutMs) + " ms in all): " + t.error;
    } else {
        // The first text is libcurl's general one for the code; the error buffer adds detail when
        // libcurl wrote some.
        r.failure = curl_easy_strerror(code);
        if (t.error[0]) r.failure += std::string(": ") + t.error;
    }
    return r;
}

// Returns null if the handle cannot be made or added, with all of it released again. On success
// the Transfer belongs to the worker until finishTransfer(). It lives on the heap because libcurl
// keeps pointers to it and to its error buffer, so its address must not change.
Transfer* startTransfer(CURLM* multi, Job& job, const std::shared_ptr<Shared>& shared) {
    auto* t = new Transfer;
    t->id = job.id;
    t->cap = job.settings.maxReplyBytes;
    t->settings = job.settings;
    t->shared = shared;
    CURL* e = curl_easy_init();
    if (!e) {
        delete t;
        return nullptr;
    }
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
    // Lets workerLoop() get from a finished handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    // Keeps libcurl from using signals for its time limits, which does not go together with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect comes back as an ordinary reply with its 3xx status, so no request follows it to
    // an address that postForm() has not checked.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 asks that the certificate's name match the host, besides being properly signed.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, job.caFile.c_str());
    // A proxy from the environment must never see requests meant for this
    // machine (nor would it reach a loopback server).
    if (job.loopback) curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(job.settings.connectTimeoutMs));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(job.settings.totalTimeoutMs));
    // Turns away a reply whose declared length is too large before its body is read; onData()
    // covers those that declare none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.settings.maxReplyBytes));
    // The size must be set before the body is copied: libcurl then copies that many bytes, where
    // it would otherwise measure the text itself.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, job.body.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Vornakeltrix");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    // Progress calls are off by default, and without them onProgress() would never run.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        delete t;
        return nullptr;
    }
    return t;
}

// The order matters: the handle leaves the multi handle before it is freed, and the Transfer goes
// last because the handle still points into it.
void finishTransfer(CURLM* multi, Transfer* t) {
    curl_multi_remove_handle(multi, t->easy);
    curl_easy_cleanup(t->easy);
    delete t;
}

// Each round takes new jobs, moves the transfers on, hands over finished results and then sleeps.
// The mutex is held just for the exchanges with the main thread, not during network work.
void workerLoop(std::shared_ptr<Shared> shared) {
    CURLM* multi = curl_multi_init();
    std::unordered_map<uint64_t, Transfer*> running;
    {
        std::lock_guard lock(shared->mutex);
        // A request queued before this point needs no wakeup, since the loop empties the queue
        // before its first poll.
        shared->multi = multi;
    }
    std::vector<Job> jobs;
    std::vector<std::pair<uint64_t, HttpResult>> finished;
    while (multi) {
        if (shared->stop) break;
        {
            std::lock_guard lock(shared->mutex);
            jobs.assign(std::make_move_iterator(shared->incoming.begin()), std::make_move_iterator(shared->incoming.end()));
            shared->incoming.clear();
        }
        for (Job& j : jobs) {
            if (Transfer* t = startTransfer(multi, j, shared)) {
                running[j.id] = t;
            } else {
                HttpResult r;
                r.failure = "the request could not be set up";
                finished.emplace_back(j.id, std::move(r));
            }
        }
        jobs.clear();
        int still = 0;
        curl_multi_perform(multi, &still);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &t);
            if (!t) continue;
            // The result is taken before finishTransfer(), after which neither the message nor the
            // Transfer may be read.
            finished.emplace_back(t->id, resultOf(*t, m->data.result));
            running.erase(t->id);
            finishTransfer(multi, t);
        }
        if (!finished.empty()) {
            std::lock_guard lock(shared->mutex);
            for (auto& f : finished) shared->done.push_back(std::move(f));
            finished.clear();
        }
        // Woken early by a new request or by shutdown.
        curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    {
        std::lock_guard lock(shared->mutex);
        // Cleared under the mutex before the handle is freed, so that the main thread, which tests
        // it under the same mutex, cannot wake a freed handle.
        shared->multi = nullptr;
    }
    for (auto& [id, t] : running) finishTransfer(multi, t);
    curl_multi_cleanup(multi);
    std::lock_guard lock(shared->mutex);
    shared->exited = true;
    shared->exitedCv.notify_all();
}

class CurlHttp : public Http {
public:
    CurlHttp(Log& log, HttpSettings s) : log_(log), settings_(s), shared_(std::make_shared<Shared>()) {}

    ~CurlHttp() override {
        if (!worker_.joinable()) return;
        std::unique_lock lock(shared_->mutex);
        // The wait below gives the mutex up while it sleeps, which the worker needs in order to
        // clear `multi` and report its exit.
        shared_->stop = true;
        if (shared_->multi) curl_multi_wakeup(shared_->multi);
        const bool exited = shared_->exitedCv.wait_for(lock, kShutdownWait, [&] { return shared_->exited; });
        lock.unlock();
        if (exited) {
            worker_.join();
        } else {
            // A transfer stuck inside the library (a name look-up, say): the
            // worker keeps its own share of the state and ends by itself.
            log_.line("web client: a request was still running at shutdown; not waiting for it");
            worker_.detach();
        }
    }

    // A refused address or certificate file gives a result that is already complete, and the
    // worker never hears of it. Otherwise the result is completed later, in deliver().
    Async<HttpResult> postForm(const HttpEndpoint& to, const FormFields& fields) override {
        Async<HttpResult> out;
        if (std::string why = httpAddressProblem(to.url); !why.empty()) {
            log_.line("web request to \"" + to.url + "\" refused: " + why);
            out.complete(failure("refused address: " + why));
            return out;
        }
        if (!to.caFile.empty()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(to.caFile, ec)) {
                log_.line("web request to \"" + to.url + "\" refused: certificate file \"" + to.caFile + "\" not found");
                out.complete(failure("certificate file \"" + to.caFile + "\" not found"));
                return out;
            }
        }
        Job job;
        job.id = nextId_++;
        job.url = to.url;
        job.caFile = to.caFile;
        job.loopback = httpUrlIsLoopback(to.url);
        job.body = encode(fields);
        job.settings = settings_;
        if (!worker_.joinable()) {
            // Only a game that goes online pays for the library's set-up.
            static std::once_flag once;
            std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
            // Started with the first accepted request and then kept for the ones that follow.
            worker_ = std::thread(workerLoop, shared_);
        }
        // Entered before the job is moved into the queue, while its id can still be read. The copy
        // kept here and the one returned stand for the same result.
        waiting_.emplace(job.id, out);
        {
            std::lock_guard lock(shared_->mutex);
            shared_->incoming.push_back(std::move(job));
            if (shared_->multi) curl_multi_wakeup(shared_->multi);
        }
        return out;
    }

    // Affects later requests; those already queued carry their own copy.
    void setSettings(const HttpSettings& s) override { settings_ = s; }
    HttpSettings settings() const override { return settings_; }
    size_t inFlight() const override { return waiting_.size(); }

    void deliver() override {
        if (waiting_.empty()) return;
        std::vector<std::pair<uint64_t, HttpResult>> done;
        {
            std::lock_guard lock(shared_->mutex);
            // Swapping empties the shared list in one short step, so no result is completed while
            // the mutex is held.
            done.swap(shared_->done);
        }
        for (auto& [id, r] : done) {
            auto it = waiting_.find(id);
            if (it == waiting_.end()) continue;
            Async<HttpResult> a = it->second;
            // Removed before completing, so that code run by the completion may start a new
            // request without disturbing an entry in use.
            waiting_.erase(it);
            a.complete(std::move(r));
        }
    }

private:
    static HttpResult failure(std::string why) {
        HttpResult r;
        r.failure = std::move(why);
        return r;
    }

    static std::string encode(const FormFields& fields) {
        std::string body;
        for (const auto& [k, v] : fields) {
            // Each field adds at least its "=", so an empty body means the first field. The pairs
            // a: "1 2" and b: "x&y" give a=1%202&b=x%26y.
            if (!body.empty()) body += '&';
            body += escape(k);
            body += '=';
            body += escape(v);
        }
        return body;
    }

    static std::string escape(const std::string& s) {
        if (s.empty()) return {};
        char* e = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
        if (!e) return {};
        std::string out(e);
        // The escaped text was allocated by libcurl and must go back through curl_free() once it
        // is copied.
        curl_free(e);
        return out;
    }

    Log& log_;
    HttpSettings settings_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    uint64_t nextId_ = 1;
    // Requests not yet handed back by deliver(), by id. The worker never touches this map, so it
    // needs no lock.
    std::unordered_map<uint64_t, Async<HttpResult>> waiting_;
};

}  // namespace

// Makes the client without starting a thread. The log is kept by reference and has to outlive it.
std::unique_ptr<Http> makeCurlHttp(Log& log, HttpSettings settings) {
    return std::make_unique<CurlHttp>(log, settings);
}

}  // namespace vk
