#pragma once
// Web requests: an HTTPS POST of a URL-encoded form, answered later on the
// main thread. The request runs on the engine's own worker; its result
// completes the returned Async during the frame (step 4, just before the
// background tasks resume), so a task simply awaits it:
//
//   auto r = co_await engine().http().postForm({url}, {{"name", id}});
//   if (!r.delivered) log(r.failure); else if (r.status == 200) use(r.body);
//
// Only https addresses are contacted, apart from plain http to this machine
// (127.0.0.0/8, ::1, "localhost"), which local test servers use. The server
// certificate is always checked (host name included): against the system's
// authorities, or against the one certificate file given with the address.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/task.h"

namespace vk {

// Field name and value, sent in this order.
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpEndpoint {
    HttpEndpoint(std::string u, std::string ca = {}) : url(std::move(u)), caFile(std::move(ca)) {}
    std::string url;
    // PEM file of the certificate(s) to trust instead of the system's
    // authorities; empty for the system ones.
    std::string caFile;
};

struct HttpResult {
    // False: no reply at all (refused address, no connection, time limit,
    // reply too large, shut down); `failure` says why.
    bool delivered = false;
    int status = 0;  // the HTTP status of a delivered reply
    std::string body;
    std::string failure;

    bool statusOk() const { return delivered && status >= 200 && status < 300; }
};

struct HttpSettings {
    int connectTimeoutMs = 10000;  // to set up the connection (TLS included)
    int totalTimeoutMs = 20000;    // for the whole request
    size_t maxReplyBytes = 1 << 20;  // a larger reply body is a failure
};

// Why this address may not be contacted, or empty when it may: it must
// parse, and be https, or http to a loopback host.
std::string httpAddressProblem(std::string_view url);

class Http {
public:
    virtual ~Http() = default;
    // Sends at once (from the calling frame's point of view); refusals
    // (a bad address, a missing certificate file) complete it at once.
    virtual Async<HttpResult> postForm(const HttpEndpoint& to, const FormFields& fields) = 0;
    // For requests sent from now on.
    virtual void setSettings(const HttpSettings& s) = 0;
    virtual HttpSettings settings() const = 0;
    // Requests sent and not yet delivered.
    virtual size_t inFlight() const = 0;
    // Engine side, main thread: completes the results that have come in.
    virtual void deliver() = 0;
};

}  // namespace vk
