// Match codes: what goes in comes out, every one-character typo and every
// swap of neighbours is caught, people's habits are forgiven, and the join
// field's ADDRESS:PORT form is read strictly.
#include <gtest/gtest.h>

#include "platform/netplay_code.h"

namespace {

using namespace vk;

constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

MatchCode sample() {
    MatchCode c;
    c.ipv4 = 0xC0000221;  // 192.0.2.33
    c.port = 7000;
    c.secret = {0x8a, 0x01, 0xff, 0x00, 0x5c, 0x3e, 0x77, 0x12};
    return c;
}

// Each case is formatted, parsed and compared field by field. The cases cover all bits set, the
// lowest port with a zeroed secret, and 50 varied codes whose secrets are new on each run, which
// is why a failure prints the text.
TEST(MatchCode, WhatGoesInComesOut) {
    std::vector<MatchCode> cases = {sample()};
    MatchCode edge;
    edge.ipv4 = 0xFFFFFFFF;
    edge.port = 65535;
    edge.secret.fill(0xff);
    cases.push_back(edge);
    edge.ipv4 = 0x7f000001;
    edge.port = 1;
    edge.secret.fill(0);
    cases.push_back(edge);
    for (int i = 0; i < 50; ++i) {
        MatchCode c;
        c.ipv4 = 0xCB007100u + static_cast<uint32_t>(i);  // 203.0.113.x
        // The step of 997 spreads the ports without overflowing 16 bits: the last one is 1024 + 49
        // * 997 = 49877.
        c.port = static_cast<uint16_t>(1024 + i * 997);
        c.secret = newMatchSecret();
        cases.push_back(c);
    }
    for (const MatchCode& c : cases) {
        const std::string text = formatMatchCode(c);
        ASSERT_EQ(text.size(), 29u) << text;  // 25 characters in five groups
        // Four dashes bring 25 characters to 29, at positions 5, 11, 17 and 23; the next step, 29,
        // is past the end.
        for (size_t i = 5; i < text.size(); i += 6) EXPECT_EQ(text[i], '-');
        MatchCode back;
        std::string error;
        ASSERT_TRUE(parseMatchCode(text, back, error)) << text << ": " << error;
        EXPECT_EQ(back.ipv4, c.ipv4);
        EXPECT_EQ(back.port, c.port);
        EXPECT_EQ(back.secret, c.secret);
    }
    // A generator that returned a constant would pass every round trip above, so two secrets in a
    // row must also differ.
    EXPECT_NE(newMatchSecret(), newMatchSecret());
}

TEST(MatchCode, EveryOneCharacterTypoAndEverySwapOfNeighboursIsCaught) {
    std::string code = formatMatchCode(sample());
    // Without the dashes each index is a code character, so no typo or swap is spent on a
    // separator. The parser takes the bare 25 characters as well.
    std::erase(code, '-');
    MatchCode out;
    std::string error;
    int tried = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        for (const char* a = kAlphabet; *a; ++a) {
            if (*a == code[i]) continue;
            std::string typo = code;
            typo[i] = *a;
            ++tried;
            EXPECT_FALSE(parseMatchCode(typo, out, error)) << typo;
            EXPECT_EQ(error, "the code has a typo (its check does not match): look at it again");
        }
        // Swapping two equal neighbours gives back the same valid code, which would rightly be
        // accepted, so such pairs are passed over.
        if (i + 1 < code.size() && code[i] != code[i + 1]) {
            std::string swapped = code;
            std::swap(swapped[i], swapped[i + 1]);
            ++tried;
            EXPECT_FALSE(parseMatchCode(swapped, out, error)) << swapped;
        }
    }
    // Replacing each of the 25 characters with the 31 others makes 775 tries. Going above that
    // shows that at least one swap was tried too.
    EXPECT_GT(tried, 25 * 31);
}

// Rewrites a valid code the way a person might type it: two spaces for each dash, small letters,
// \"o\" for 0 and \"l\" for 1. A look-alike read as the wrong character would already fail the
// check inside the parse.
TEST(MatchCode, ReadingForgivesCaseSpacingAndLookAlikes) {
    const MatchCode c = sample();
    std::string code = formatMatchCode(c);
    std::string relaxed;
    for (char ch : code) {
        if (ch == '-') {
            relaxed += "  ";
            continue;
        }
        char lower = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
        if (ch == '0') lower = 'o';
        if (ch == '1') lower = 'l';
        relaxed += lower;
    }
    MatchCode out;
    std::string error;
    ASSERT_TRUE(parseMatchCode(" " + relaxed + "\n", out, error)) << relaxed << ": " << error;
    EXPECT_EQ(out.secret, c.secret);
}

TEST(MatchCode, WhatIsNotACodeSaysWhy) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string good = formatMatchCode(sample());
    // The counts in the messages leave out dashes: the first 23 characters of a code hold three of
    // them, hence \"this has 20\". One character too many is reported as \"more\", without a
    // number.
    const std::vector<Case> cases = {
        {"", "a match code has 25 characters; this has 0"},
        {good.substr(0, 23), "a match code has 25 characters; this has 20"},
        {good + "7", "a match code has 25 characters; this has more"},
        {"U" + good.substr(1), "\"U\" is not in a match code (it has digits and letters other than I, L, O, U)"},
        {good.substr(0, 4) + "#" + good.substr(5), "\"#\" is not in a match code (it has digits and letters other than I, L, O, U)"},
        {good.substr(0, 4) + "\xc3\xa9" + good.substr(5), "a match code has only digits and letters"},
    };
    for (const Case& c : cases) {
        MatchCode out;
        std::string error;
        EXPECT_FALSE(parseMatchCode(c.text, out, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// One field accepts both forms. In the ADDRESS:PORT form spaces around either part are dropped,
// but the port must be digits only and within 1 to 65535; 65536 would wrap to 0 in 16 bits, so it
// has to be refused before it is narrowed.
TEST(JoinTarget, TakesACodeOrAPlainAddressAndPort) {
    struct Case {
        std::string text;
        bool ok;
        std::string address;
        uint16_t port;
        std::string error;
    };
    const std::string code = formatMatchCode(sample());
    const std::vector<Case> cases = {
        {code, true, "192.0.2.33", 7000, ""},
        {"198.51.100.4:6400", true, "198.51.100.4", 6400, ""},
        {" 127.0.0.1 : 9 ", true, "127.0.0.1", 9, ""},
        {"", false, "", 0, "type the host's match code or ADDRESS:PORT"},
        {"198.51.100:80", false, "", 0, "\"198.51.100\" is not an IPv4 address (four numbers 0-255 with dots)"},
        {"198.51.100.256:80", false, "", 0, "\"198.51.100.256\" is not an IPv4 address (four numbers 0-255 with dots)"},
        {"host.example:80", false, "", 0, "\"host.example\" is not an IPv4 address (four numbers 0-255 with dots)"},
        {"198.51.100.4:0", false, "", 0, "the port must be a number from 1 to 65535"},
        {"198.51.100.4:65536", false, "", 0, "the port must be a number from 1 to 65535"},
        {"198.51.100.4:80x", false, "", 0, "the port must be a number from 1 to 65535"},
        {"198.51.100.4:", false, "", 0, "the port must be a number from 1 to 65535"},
    };
    for (const Case& c : cases) {
        JoinTarget t;
        std::string error;
        EXPECT_EQ(parseJoinTarget(c.text, t, error), c.ok) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused text promises nothing about the target, so its fields are compared only after
        // success.
        if (!c.ok) continue;
        EXPECT_EQ(t.address, c.address);
        EXPECT_EQ(t.port, c.port);
        // Only a match code carries a secret. A plain address must leave it unset, so that a
        // caller can tell the two forms apart.
        EXPECT_EQ(t.secret.has_value(), c.text == code);
    }
}

}  // namespace
