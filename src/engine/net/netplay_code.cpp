// Match codes: 125 bits in 25 characters of Crockford's base 32, and the
// ADDRESS:PORT form of the join field.
#include "platform/netplay_code.h"

#include <algorithm>
#include <charconv>

#include "engine/net/netplay_crypto.h"

namespace vk {

namespace {

// A character's index is its 5-bit value. I, L, O and U are left out.
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// 32 bits of address, 16 of port and 64 of secret; the 13 check bits bring it to 125, which 25
// characters of 5 bits hold exactly.
constexpr int kDataBits = 112;
constexpr int kCheckBits = 13;
constexpr uint32_t kCrcPoly = 0x001B;  // x^13 + x^4 + x^3 + x + 1, top term implied
constexpr uint32_t kCrcInit = 0x1A5B;  // not zero: an all-zero code does not check out
constexpr int kGroup = 5;

// 128 bits, the first written the top bit of byte 0.
struct Bits {
    std::array<uint8_t, 16> b{};
    int n = 0;
    // Appends the low count bits of v, highest first. It can set bits but not clear them, so b has
    // to start at zero. Writing 5 in 3 bits to an empty Bits makes byte 0 0xA0. The caller keeps
    // the total within 128.
    void put(uint64_t v, int count) {
        for (int i = count - 1; i >= 0; --i, ++n)
            if ((v >> i) & 1) b[n / 8] |= static_cast<uint8_t>(0x80 >> (n % 8));
    }
    unsigned at(int i) const { return (b[i / 8] >> (7 - i % 8)) & 1; }
    uint64_t get(int from, int count) const {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) v = (v << 1) | at(from + i);
        return v;
    }
};

// Runs over the first count bits, one at a time. Writer and reader both pass kDataBits, so the
// check does not cover itself.
uint32_t crc13(const Bits& bits, int count) {
    uint32_t crc = kCrcInit;
    for (int i = 0; i < count; ++i) {
        const uint32_t feedback = ((crc >> (kCheckBits - 1)) & 1) ^ bits.at(i);
        // The mask drops the bit shifted out at the top and keeps the register to 13 bits; that
        // bit already took part in feedback.
        crc = (crc << 1) & ((1u << kCheckBits) - 1);
        if (feedback) crc ^= kCrcPoly;
    }
    return crc;
}

// The value of one typed character: -1 for a separator, -2 for one that
// has no place in a code.
int symbolValue(char c) {
    if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') return -1;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Lookalikes are read as the digit they resemble. U has no such digit and ends as -2.
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    // Stopping at 32 leaves out the array's terminating zero, so a zero character is refused as
    // well.
    for (int v = 0; v < 32; ++v)
        if (kAlphabet[v] == c) return v;
    return -2;
}

// The whole text must be the number: "80x", "+80", "0" and "65536" are refused, while "0080" gives
// 80. out is left alone on failure.
bool parsePort(std::string_view t, uint16_t& out) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || end != t.data() + t.size() || t.empty() || v == 0 || v > 65535) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
    return t;
}

}  // namespace

// The top byte comes first: 0x7F000001 is 127.0.0.1.
std::string ipv4Text(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xff) + "." + std::to_string((ip >> 8) & 0xff) +
           "." + std::to_string(ip & 0xff);
}

// Takes exactly four decimal parts, with leading zeros allowed ("010" is ten), and nothing after
// them. out is written on success alone.
bool parseIpv4(std::string_view t, uint32_t& out) {
    uint32_t ip = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (t.empty() || t.front() != '.') return false;
            t.remove_prefix(1);
        }
        size_t digits = 0;
        while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
        // With at most three digits the value cannot pass 999, so the conversion below cannot
        // overflow.
        if (digits == 0 || digits > 3) return false;
        unsigned v = 0;
        std::from_chars(t.data(), t.data() + digits, v);
        if (v > 255) return false;
        ip = (ip << 8) | v;
        t.remove_prefix(digits);
    }
    if (!t.empty()) return false;
    out = ip;
    return true;
}

// Uses the low 30 bits, five per character from the top; the two highest bits are ignored. The
// value 1 gives 000-001.
std::string fingerprintText(uint32_t bits) {
    std::string out;
    for (int i = 0; i < 6; ++i) {
        if (i == 3) out += '-';
        out += kAlphabet[(bits >> (25 - 5 * i)) & 31];
    }
    return out;
}

MatchSecret newMatchSecret() {
    MatchSecret s{};
    netplay::randomBytes(s.data(), s.size());
    return s;
}

std::string formatMatchCode(const MatchCode& code) {
    Bits bits;
    bits.put(code.ipv4, 32);
    bits.put(code.port, 16);
    for (uint8_t byte : code.secret) bits.put(byte, 8);
    // The check is computed before put() appends it, while bits holds just the 112 data bits.
    bits.put(crc13(bits, kDataBits), kCheckBits);
    std::string out;
    for (size_t i = 0; i < kMatchCodeChars; ++i) {
        if (i > 0 && i % kGroup == 0) out += '-';
        out += kAlphabet[bits.get(static_cast<int>(i) * 5, 5)];
    }
    return out;
}

bool parseMatchCode(std::string_view text, MatchCode& out, std::string& error) {
    Bits bits;
    size_t count = 0;
    for (char c : text) {
        const int v = symbolValue(c);
        if (v == -1) continue;
        if (v == -2) {
            error = std::string("\"") + c + "\" is not in a match code (it has digits and letters other than I, L, O, U)";
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
                error = "a match code has only digits and letters";
            return false;
        }
        // Stops before a 26th character is stored, since it would run past the 128 bits; count is
        // then 26 and the message says "more".
        if (++count > kMatchCodeChars) break;
        bits.put(static_cast<unsigned>(v), 5);
    }
    if (count != kMatchCodeChars) {
        error = "a match code has " + std::to_string(kMatchCodeChars) + " characters; this has " +
                (count > kMatchCodeChars ? "more" : std::to_string(count));
        return false;
    }
    // Checked before a field is read, so a mistyped code is reported as a typo and not as a wrong
    // address or port.
    if (crc13(bits, kDataBits) != bits.get(kDataBits, kCheckBits)) {
        error = "the code has a typo (its check does not match): look at it again";
        return false;
    }
    MatchCode c;
    c.ipv4 = static_cast<uint32_t>(bits.get(0, 32));
    c.port = static_cast<uint16_t>(bits.get(32, 16));
    // The secret starts at bit 48, after 32 bits of address and 16 of port.
    for (size_t i = 0; i < c.secret.size(); ++i) c.secret[i] = static_cast<uint8_t>(bits.get(48 + 8 * static_cast<int>(i), 8));
    if (c.port == 0) {
        error = "the code holds no port";
        return false;
    }
    out = c;
    return true;
}

// A colon decides the form, since no match code can contain one. out is written once everything
// has been accepted.
bool parseJoinTarget(std::string_view text, JoinTarget& out, std::string& error) {
    text = trimmed(text);
    if (text.empty()) {
        error = "type the host's match code or ADDRESS:PORT";
        return false;
    }
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        uint32_t ip = 0;
        uint16_t port = 0;
        if (!parseIpv4(trimmed(text.substr(0, colon)), ip)) {
            error = "\"" + std::string(text.substr(0, std::min<size_t>(colon, 40))) +
                    "\" is not an IPv4 address (four numbers 0-255 with dots)";
            return false;
        }
        if (!parsePort(trimmed(text.substr(colon + 1)), port)) {
            error = "the port must be a number from 1 to 65535";
            return false;
        }
        // An address typed by hand brings no secret with it, which the caller can tell from the
        // empty optional.
        out = JoinTarget{ipv4Text(ip), port, std::nullopt};
        return true;
    }
    MatchCode code;
    if (!parseMatchCode(text, code, error)) return false;
    out = JoinTarget{ipv4Text(code.ipv4), code.port, code.secret};
    return true;
}

}  // namespace vk
