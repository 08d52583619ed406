// The shared text and digest helpers: UTF-8 sequences (whole, broken, cut
// short, overlong, surrogate halves, past the last plane), writing
// characters back, character counts and the last character, ASCII case
// whatever the bytes past ASCII, and FNV-1a against its published values.
#include <gtest/gtest.h>

#include <string>

#include "platform/hash.h"
#include "platform/text.h"

namespace vk {
namespace {

TEST(Utf8, SequencesWholeBrokenAndCutShort) {
    // A length of 0 marks a sequence that must be refused, and its cp is then not compared. The
    // text is a std::string so that a NUL can be part of it.
    struct Case {
        const char* what;
        std::string text;
        size_t length;
        char32_t cp;
    };
    // For the two-byte case, the lead 0xC3 gives 3 and the continuation 0xA9 gives 0x29, so 3 * 64
    // + 0x29 = 0xE9, the expected U+00E9.
    const Case cases[] = {
        {"ASCII", "a", 1, U'a'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"two bytes", "\xc3\xa9", 2, U'\u00e9'},
        {"three bytes", "\xe2\x82\xac", 3, U'\u20ac'},
        {"four bytes", "\xf0\x9f\x8e\xae", 4, U'\U0001F3AE'},
        {"the last character", "\xf4\x8f\xbf\xbf", 4, U'\U0010FFFF'},
        {"the first after the surrogates", "\xee\x80\x80", 3, U'\uE000'},
        {"only the first sequence counts", "\xc3\xa9z", 2, U'\u00e9'},
        {"a stray continuation byte", "\x80", 0, 0},
        {"a lead byte past four", "\xf8\x80\x80\x80\x80", 0, 0},
        {"0xFF", "\xff", 0, 0},
        {"cut short", "\xe2\x82", 0, 0},
        {"cut short after the lead", "\xf0", 0, 0},
        {"a missing continuation byte", "\xc3" "a", 0, 0},
        {"overlong NUL", "\xc0\x80", 0, 0},
        {"overlong slash", "\xc0\xaf", 0, 0},
        {"overlong in three bytes", "\xe0\x80\xaf", 0, 0},
        {"overlong in four bytes", "\xf0\x80\x80\xaf", 0, 0},
        {"the first surrogate half", "\xed\xa0\x80", 0, 0},
        {"the last surrogate half", "\xed\xbf\xbf", 0, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
        {"far past U+10FFFF", "\xf7\xbf\xbf\xbf", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Length(c.text, 0), c.length) << c.what;
        // The question mark is a marker: if a refused sequence wrote anything to cp, the
        // comparison below would notice.
        char32_t cp = U'?';
        // utf8Length and utf8Decode must agree on each case, since callers may measure with one
        // and read with the other.
        EXPECT_EQ(utf8Decode(c.text, 0, cp), c.length) << c.what;
        // A refused sequence leaves the character as it was.
        EXPECT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(c.length ? c.cp : U'?')) << c.what;
    }
    // An offset equal to the size is allowed and gives 0, so a loop can end on it.
    EXPECT_EQ(utf8Length("ab", 2), 0u) << "past the end";
    EXPECT_EQ(utf8Length("", 0), 0u) << "empty";
    EXPECT_EQ(utf8Length("a\xe2\x82\xac", 1), 3u) << "from the middle";
}

TEST(Utf8, WritesCharactersBackAndReplacesWhatIsNone) {
    struct Case {
        char32_t cp;
        std::string bytes;
    };
    // The cases sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF
    // and 0x10000. Surrogates and values past 0x10FFFF come out as the three bytes of U+FFFD.
    const Case cases[] = {
        {U'a', "a"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
        {0xD800, "\xef\xbf\xbd"},
        {0xDFFF, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        // The leading x shows that utf8Append adds to the text instead of replacing it, and it is
        // why the decoding below begins at offset 1.
        std::string out = "x";
        utf8Append(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.cp);
        // What is written reads back as the same character (or U+FFFD).
        char32_t back = 0;
        EXPECT_EQ(utf8Decode(out, 1, back), c.bytes.size());
        const bool none = (c.cp >= 0xD800 && c.cp <= 0xDFFF) || c.cp > 0x10FFFF;
        EXPECT_EQ(static_cast<uint32_t>(back), none ? 0xFFFDu : static_cast<uint32_t>(c.cp));
    }
}

TEST(Utf8, CountsCharactersAndFindsTheLastOne) {
    const std::string name = "Caf\xc3\xa9 \xf0\x9f\x8e\xae";  // "Café 🎮"
    // Ten bytes but six characters: C, a, f, a two-byte letter, a space and a four-byte emoji.
    EXPECT_EQ(utf8Count(name), 6u);
    EXPECT_EQ(utf8Count(""), 0u);
    // The last character takes four of the ten bytes, so it starts at offset 6. Cutting the text
    // there removes it whole.
    EXPECT_EQ(utf8LastStart(name), name.size() - 4);
    EXPECT_EQ(utf8LastStart("Caf\xc3\xa9"), 3u);
    EXPECT_EQ(utf8LastStart("a"), 0u);
    EXPECT_EQ(utf8LastStart(""), 0u);
    EXPECT_EQ(utf8LastStart("\x80\x80"), 0u) << "only continuation bytes: all of it goes";
}

TEST(AsciiCase, LowersOnlyAsciiLetters) {
    EXPECT_EQ(asciiLower("Keypad ENTER"), "keypad enter");
    EXPECT_EQ(asciiLower("\xc3\x89t\xc3\xa9"), "\xc3\x89t\xc3\xa9") << "bytes past ASCII stay";
    EXPECT_EQ(asciiLower("\xc4\xb0I\xdf"), "\xc4\xb0i\xdf") << "only the ASCII I";
    // The at sign comes just before A in ASCII and the opening bracket just after Z, so a range
    // test that is off by one would change them.
    EXPECT_EQ(asciiLower("[::1]:80 @Z"), "[::1]:80 @z");
    EXPECT_EQ(asciiLower(""), "");
    // Goes through all 256 byte values, including those that are negative where char is signed.
    // Only A to Z move, by 32.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const char want = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : ch;
        EXPECT_EQ(asciiLower(ch), want) << "byte " << c;
    }
    EXPECT_TRUE(isAsciiLower("keypad 1"));
    EXPECT_TRUE(isAsciiLower("\xc3\x89"));
    EXPECT_TRUE(isAsciiLower(""));
    EXPECT_FALSE(isAsciiLower("Left"));
    // The capital is the last letter, so the check has to read to the end.
    EXPECT_FALSE(isAsciiLower("lefT"));
}

TEST(Fnv1a, PublishedValuesAndPiecesInARow) {
    EXPECT_EQ(fnv1a32("", 0), 0x811c9dc5u) << "empty input is the basis";
    // With a length of 0 the pointer must not be read, so null is allowed here.
    EXPECT_EQ(fnv1a32(nullptr, 0, 1234u), 1234u) << "nothing more leaves a digest as it was";
    EXPECT_EQ(fnv1a32("a", 1), 0xe40c292cu);
    EXPECT_EQ(fnv1a32("foobar", 6), 0xbf9cf968u);
    EXPECT_EQ(fnv1a64("", 0), 0xcbf29ce484222325ull) << "empty input is the basis";
    EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar", 6), 0x85944171f73967e8ull);
    // A digest can be handed on as the start of the next piece: hashing "foo" and then "bar"
    // equals hashing "foobar" in one go.
    EXPECT_EQ(fnv1a64("bar", 3, fnv1a64("foo", 3)), fnv1a64("foobar", 6));
    EXPECT_EQ(fnv1a32("\xff", 1), 0x7a0b824eu) << "a byte past 0x7F is not sign-extended";
    // A word goes in lowest byte first: "abcd" as the number 0x64636261.
    EXPECT_EQ(fnv1a32Word(0x64636261u), fnv1a32("abcd", 4));
    // The word 1 contributes the bytes 01 00 00 00 and the next word adds "abcd", eight bytes in
    // all. The literal is split so that the hex escape ends before the letter a, and the length is
    // given because the text holds NULs.
    EXPECT_EQ(fnv1a32Word(0x64636261u, fnv1a32Word(1u)), fnv1a32("\x01\x00\x00\x00" "abcd", 8));
}

}  // namespace
}  // namespace vk
