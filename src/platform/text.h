#pragma once
// Small text helpers every part of the game needs alike: UTF-8 characters
// (names typed into fields, key names, discovery payloads) and ASCII case
// (key and control names, host names). Case is ASCII only and never the C
// locale's: a name reads the same on every machine.
#include <cstddef>
#include <string>
#include <string_view>

namespace vk {

// Bytes of the UTF-8 sequence a lead byte starts: 1 to 4, or 0 for a byte
// that cannot start one (a continuation byte, 0xF8 and above).
constexpr size_t utf8LeadLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
}

constexpr bool utf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the sequence starting at s[i] into `cp`: its length in bytes, or
// 0 when it is broken (a bad lead byte, a missing continuation byte, cut
// short) or is no character at all: an overlong form (a second spelling of
// a shorter one, "/" as C0 AF), a surrogate half, or past U+10FFFF. Those
// would let two spellings of one name compare unequal or end up as UTF-16
// that no peer can read. `cp` is left alone on 0.
constexpr size_t utf8Decode(std::string_view s, size_t i, char32_t& cp) {
    if (i >= s.size()) return 0;
    const auto lead = static_cast<unsigned char>(s[i]);
    const size_t n = utf8LeadLength(lead);
    if (n == 0 || n > s.size() - i) return 0;
    char32_t v = n == 1 ? lead : n == 2 ? (lead & 0x1Fu) : n == 3 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if (!utf8Continuation(c)) return 0;
        v = (v << 6) | (c & 0x3Fu);
    }
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kShortest[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = v;
    return n;
}

// Length in bytes of the UTF-8 sequence starting at s[i], or 0 when it is
// broken (as utf8Decode).
constexpr size_t utf8Length(std::string_view s, size_t i) {
    char32_t cp = 0;
    return utf8Decode(s, i, cp);
}

// Appends a character as UTF-8. What is no character (a surrogate half,
// past U+10FFFF) is written as U+FFFD, the replacement character, so the
// text stays readable UTF-8 whatever it was given.
inline void utf8Append(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Characters in UTF-8 text: the bytes that are not continuation bytes.
constexpr size_t utf8Count(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!utf8Continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

// Where the last character of non-empty UTF-8 text starts (0 for empty text).
constexpr size_t utf8LastStart(std::string_view s) {
    if (s.empty()) return 0;
    size_t i = s.size() - 1;
    while (i > 0 && utf8Continuation(static_cast<unsigned char>(s[i]))) --i;
    return i;
}

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether ASCII lower case leaves the text as it is.
constexpr bool isAsciiLower(std::string_view s) {
    for (char c : s)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

inline std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

}  // namespace vk
