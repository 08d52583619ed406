/*
 * Joins request paths to the registry address, checks that address, and turns floats into text
 * that does not depend on the locale.
 */
#include "online/registry_address.h"

#include <charconv>

#include "platform/http.h"

namespace vk::registry {

std::string requestUrl(std::string_view address, std::string_view path) {
    std::string url(address);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += '/';
    url += path;
    return url;
}

std::string addressProblem(std::string_view address) {
    if (std::string why = httpAddressProblem(address); !why.empty()) return why;
    // requestUrl appends the path at the end, where a query or fragment would swallow it.
    if (address.find_first_of("?#") != std::string_view::npos)
        return "the registry address may not carry a query or fragment (\"?\" or \"#\")";
    return {};
}

std::string formatSpeed(float v) {
    char buf[32];
    for (int digits = 1; digits <= 7; ++digits) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
        if (ec != std::errc()) break;
        float back = 0.f;
        auto [p, ec2] = std::from_chars(buf, end, back);
        // For 0.85f one digit gives 0.9, a different float; two give 0.85, which matches.
        if (ec2 == std::errc() && back == v) return std::string(buf, end);
    }
    // Reached by floats needing eight or nine digits, and by NaN, which never equals itself.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace vk::registry
