// Which web addresses the game may contact. The host is taken with curl's
// own URL parser, so what is checked here is exactly what the transfer
// would connect to (a "user@host" or an odd IPv4 form cannot sneak past).
#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/curl_http.h"
#include "platform/http.h"
#include "platform/text.h"

namespace vk {

namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStr {
    char* p = nullptr;
    ~CurlStr() { curl_free(p); }
};

bool isLoopbackHost(std::string host) {
    host = asciiLower(host);
    if (host == "localhost" || host == "localhost.") return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr a6{};
        return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
    }
    in_addr a4{};
    if (inet_pton(AF_INET, host.c_str(), &a4) != 1) return false;
    return (ntohl(a4.s_addr) >> 24) == 127;
}

// Scheme and host as curl reads them; false when the address does not parse.
bool schemeAndHost(std::string_view url, std::string& scheme, std::string& host) {
    std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u) return false;
    const std::string s(url);
    if (curl_url_set(u.get(), CURLUPART_URL, s.c_str(), 0) != CURLUE_OK) return false;
    CurlStr sch, h;
    if (curl_url_get(u.get(), CURLUPART_SCHEME, &sch.p, 0) != CURLUE_OK || !sch.p) return false;
    if (curl_url_get(u.get(), CURLUPART_HOST, &h.p, 0) != CURLUE_OK || !h.p) return false;
    scheme = asciiLower(sch.p);
    host = h.p;
    return true;
}

}  // namespace

bool httpUrlIsLoopback(std::string_view url) {
    std::string scheme, host;
    return schemeAndHost(url, scheme, host) && isLoopbackHost(host);
}

std::string httpAddressProblem(std::string_view url) {
    if (url.empty()) return "no address";
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return "the address contains spaces or control characters";
    const std::string s(url);
    std::string scheme, host;
    if (!schemeAndHost(url, scheme, host)) return "\"" + s + "\" is not a web address";
    if (host.empty()) return "\"" + s + "\" has no host";
    if (scheme == "https") return {};
    if (scheme == "http") {
        if (isLoopbackHost(host)) return {};
        return "plain http is only allowed to this machine (127.0.0.1, ::1, localhost), not to \"" + host +
               "\"; use https";
    }
    return "only https addresses are allowed, not \"" + scheme + ":\"";
}

}  // namespace vk
