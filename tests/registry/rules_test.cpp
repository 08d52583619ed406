// What the registry accepts, without a store: the form reader, text checks,
// and the own-upload and reported-result rules against stored records.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "registry/registry_keys.h"
#include "registry/registry_rules.h"
#include "registry_fixture.h"

namespace vk::registry {
namespace {

TEST(RegistryForm, DecodesFieldsAndRefusesMalformedBodies) {
    // "+" and "%20" both read as a space, while "%2B" gives a real plus. A field with an empty
    // value is still present.
    auto f = parseForm("alias=Bob%20the%2BGreat&name=dev-1&fighter=Arden+Vale&empty=");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->at("alias"), "Bob the+Great");
    EXPECT_EQ(f->at("fighter"), "Arden Vale");
    EXPECT_EQ(f->at("empty"), "");
    // An empty body and an empty part between two "&" are accepted; a cut or non-hexadecimal
    // escape and a field without a name refuse the whole body. Bytes above ASCII may arrive
    // escaped, as the euro sign does.
    struct Case {
        const char* body;
        bool ok;
    } cases[] = {
        {"", true},          {"a=1&&b=2", true},  {"a=1&a=2", false},  // a field given twice
        {"a=%4", false},     {"a=%zz", false},    {"=x", false},        {"a=%E2%82%AC", true},
    };
    for (auto& c : cases) EXPECT_EQ(parseForm(c.body).has_value(), c.ok) << c.body;
}

// The limit counts characters, not bytes: 24 three-byte signs make 72 bytes and pass, while 25
// plain letters fail. Control characters, broken UTF-8 and signs that reorder or break a line are
// refused.
TEST(RegistryText, AliasesArePrintableUtf8OfLimitedLength) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"Bob", true},
        {"Zoë ⚔ 龍", true},
        {std::string(24, 'x'), true},
        {std::string(25, 'x'), false},
        {"", false},
        {"tab\there", false},
        {"bell\x07", false},
        {"\xC3", false},                  // cut sequence
        {"\xC0\xAF", false},              // overlong '/'
        {"\xED\xA0\x80", false},          // surrogate
        {"evil\xE2\x80\xAEtxt", false},   // right-to-left override
        {"line\xE2\x80\xA8two", false},   // line separator
        {[] { std::string s; for (int i = 0; i < 24; ++i) s += "\xE2\x82\xAC"; return s; }(), true},  // characters, not bytes
    };
    for (auto& c : cases) EXPECT_EQ(isPrintableText(c.text, kAliasMaxChars), c.ok) << c.text;
    EXPECT_TRUE(isDeviceId("3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f"));
    EXPECT_FALSE(isDeviceId("has space"));
    // One character over the longest id accepted would do; 129 is refused for its length alone,
    // since the letter itself is allowed.
    EXPECT_FALSE(isDeviceId(std::string(129, 'a')));
}

// A number counts only if the whole field is used up, so "3 " and "0.5x" fail. 99999999999 does
// not fit an int and is refused rather than cut down.
TEST(RegistryText, NumbersParseWholeFieldsOnly) {
    int i = 0;
    double d = 0;
    EXPECT_TRUE(parseInt("-3", i) && i == -3);
    EXPECT_FALSE(parseInt("3 ", i));
    EXPECT_FALSE(parseInt("99999999999", i));
    EXPECT_FALSE(parseInt("", i));
    EXPECT_TRUE(parseSpeed("0.85", d) && d == 0.85);
    EXPECT_TRUE(parseSpeed("1", d) && d == 1.0);
    // The usual C conversions read "nan" and "inf" as numbers, so the parser has to turn them away
    // itself.
    EXPECT_FALSE(parseSpeed("nan", d));
    EXPECT_FALSE(parseSpeed("inf", d));
    EXPECT_FALSE(parseSpeed("0.5x", d));
}

// Bob's Arden Vale (fighter 0) with these values.
FighterRecord rec(int power, int strength, double speed, int level, int win, int loss) {
    return vk::registry::test::fighter("Bob", "Arden Vale", 0, power, strength, speed, level, win, loss);
}

// The null pointers stand for a fighter with nothing stored yet. The check returns an empty string
// to accept and a reason to refuse, here as in the tests below.
TEST(RegistryOwnUpload, FirstUploadStartsFromTheGameDefaults) {
    // A fighter that never fought sends strength 0 and power count 1.
    FighterRecord neverFought = rec(4, 0, 1.0, 1, 0, 0);
    neverFought.powerCount = 1;
    EXPECT_EQ(checkOwnUpload(nullptr, nullptr, neverFought, kRosterSize), "");
    EXPECT_EQ(checkOwnUpload(nullptr, nullptr, rec(8, 2, 0.95, 2, 1, 0), kRosterSize), "");  // first upload after a win
    // A level of 40 without a single result, and below it five wins still at level 1, are both too
    // far from a new fighter.
    EXPECT_NE(checkOwnUpload(nullptr, nullptr, rec(80, 20, 0.05, 40, 0, 0), kRosterSize), "");
    EXPECT_NE(checkOwnUpload(nullptr, nullptr, rec(4, 1, 1.0, 1, 5, 0), kRosterSize), "");
}

TEST(RegistryOwnUpload, OneResultStepFromTheOwnersLastUpload) {
    // One win from here is power 40 to 44, strength 10 to 11, speed 0.5 to 0.45, level 10 to 11
    // and wins 7 to 8; a loss moves the values the other way and adds to the losses.
    const FighterRecord s = rec(40, 10, 0.5, 10, 7, 3);
    struct Case {
        // The values may move a step without a new result, to catch up with an upload that got
        // lost, but not against the result sent. Speed may miss its grid by a float's error, as
        // 0.4500001 does, but not by 0.02.
        const char* what;
        FighterRecord up;
        bool ok;
    } cases[] = {
        {"unchanged", rec(40, 10, 0.5, 10, 7, 3), true},
        {"a win", rec(44, 11, 0.45, 11, 8, 3), true},
        {"a loss", rec(36, 9, 0.55, 9, 7, 4), true},
        {"a win, speed drifted in float", rec(44, 11, 0.4500001, 11, 8, 3), true},
        {"catching up one lost step", rec(44, 11, 0.45, 11, 7, 3), true},
        {"a win moving the other way", rec(36, 9, 0.55, 9, 8, 3), false},
        {"two steps of level", rec(44, 11, 0.45, 12, 8, 3), false},
        {"two steps of power", rec(48, 11, 0.45, 11, 8, 3), false},
        {"power off its grid", rec(42, 11, 0.45, 11, 8, 3), false},
        {"speed off its grid", rec(44, 11, 0.47, 11, 8, 3), false},
        {"two wins at once", rec(44, 11, 0.45, 11, 9, 3), false},
        {"a win and a loss", rec(44, 11, 0.45, 11, 8, 4), false},
        {"wins going down", rec(40, 10, 0.5, 10, 6, 3), false},
        {"power above 80", rec(84, 10, 0.5, 10, 7, 3), false},
        {"strength above 20", rec(40, 21, 0.5, 10, 7, 3), false},
        {"speed below 0.05", rec(40, 10, 0.04, 10, 7, 3), false},
        {"level 0", rec(40, 10, 0.5, 0, 7, 3), false},
    };
    // The first record is the owner's last upload, the second the one the list shows; here nobody
    // else has reported a result, so they are the same.
    for (auto& c : cases) EXPECT_EQ(checkOwnUpload(&s, &s, c.up, kRosterSize).empty(), c.ok) << c.what;

    FighterRecord badIndex = s;
    // Fighter numbers count from 0, so the roster size is the first one out of range.
    badIndex.fighterNumber = kRosterSize;
    EXPECT_NE(checkOwnUpload(&s, &s, badIndex, kRosterSize), "");
}

TEST(RegistryOwnUpload, ResultsReportedMeanwhileDoNotLockTheOwnerOut) {
    // The owner last uploaded level 10 with 7-3; two others beat its copy
    // since, so the list shows level 8 and 7-5. The owner, who started its
    // match from 7-4, wins: it sends its own values one step up.
    const FighterRecord own = rec(40, 10, 0.5, 10, 7, 3);
    const FighterRecord shown = rec(32, 8, 0.6, 8, 7, 5);
    // Power, strength, speed and level are one step up from the owner's values, not the shown
    // ones: 40 to 44, not 32 to 36. Eight wins are one over the shown 7, and 4 losses lie between
    // its own 3 and the shown 5.
    EXPECT_EQ(checkOwnUpload(&own, &shown, rec(44, 11, 0.45, 11, 8, 4), kRosterSize), "");
    EXPECT_NE(checkOwnUpload(&own, &shown, rec(44, 11, 0.45, 11, 9, 4), kRosterSize), "");  // two wins over the shown 7
    EXPECT_NE(checkOwnUpload(&own, &shown, rec(44, 11, 0.45, 11, 6, 4), kRosterSize), "");  // below its own last 7
}

// Stricter than an own upload: exactly one result must be added and the values must move with it,
// so even an unchanged record is refused.
TEST(RegistryReportedResult, ExactlyTheGamesStepOnTheOpponentRecord) {
    const FighterRecord s = rec(40, 10, 0.5, 10, 7, 3);
    struct Case {
        const char* what;
        FighterRecord up;
        bool ok;
    } cases[] = {
        {"opponent won", rec(44, 11, 0.45, 11, 8, 3), true},
        {"opponent lost", rec(36, 9, 0.55, 9, 7, 4), true},
        {"no result", rec(40, 10, 0.5, 10, 7, 3), false},
        {"won, values untouched", rec(40, 10, 0.5, 10, 8, 3), false},
        {"lost, level dropped twice", rec(36, 9, 0.55, 8, 7, 4), false},
        {"lost, power zeroed", rec(0, 9, 0.55, 9, 7, 4), false},
        {"two losses", rec(32, 8, 0.6, 8, 7, 5), false},
        {"loss counter wound back", rec(36, 9, 0.55, 9, 7, 2), false},
    };
    for (auto& c : cases) EXPECT_EQ(checkReportedResult(s, c.up).empty(), c.ok) << c.what;

    FighterRecord renamed = rec(44, 11, 0.45, 11, 8, 3);
    // A report may change only the outcome; the alias and the fighter number have to stay as
    // stored.
    renamed.alias = "Mallory";
    EXPECT_NE(checkReportedResult(s, renamed), "");
    FighterRecord reindexed = rec(44, 11, 0.45, 11, 8, 3);
    reindexed.fighterNumber = 3;
    EXPECT_NE(checkReportedResult(s, reindexed), "");
}

TEST(RegistryReportedResult, BoundsFollowTheGame) {
    // At the top a win leaves power, strength and speed; at the bottom a
    // loss leaves them; an opponent's level has no floor.
    EXPECT_EQ(checkReportedResult(rec(80, 20, 0.05, 30, 5, 0), rec(80, 20, 0.05, 31, 6, 0)), "");
    // The same win as above, but stepping past the bounds: 84, 21 and 0.0 instead of staying at
    // 80, 20 and 0.05.
    EXPECT_NE(checkReportedResult(rec(80, 20, 0.05, 30, 5, 0), rec(84, 21, 0.0, 31, 6, 0)), "");
    // At the bottom power 0, strength 0 and speed 1.0 stay after a loss, but the level still
    // drops, here from 0 to -1.
    EXPECT_EQ(checkReportedResult(rec(0, 0, 1.0, 0, 0, 5), rec(0, 0, 1.0, -1, 0, 6)), "");
    // A step that lands exactly on the bounds is taken: 76 + 4 = 80, 19 + 1 = 20.
    EXPECT_EQ(checkReportedResult(rec(76, 19, 0.1, 3, 0, 0), rec(80, 20, 0.05, 4, 1, 0)), "");
    // 78 + 4 would pass 80, so power stays at 78 instead of being raised to the limit, while
    // strength and speed still make their step.
    EXPECT_EQ(checkReportedResult(rec(78, 19, 0.1, 3, 0, 0), rec(78, 20, 0.05, 4, 1, 0)), "");
    // Speed 0.1 - 0.05 lands on the bound; a float sum may fall on either side.
    EXPECT_EQ(checkReportedResult(rec(40, 10, 0.1, 3, 0, 0), rec(44, 11, 0.1, 4, 1, 0)), "");
    // Away from the bound the speed step is required: 0.5 has to become 0.45.
    EXPECT_NE(checkReportedResult(rec(40, 10, 0.5, 3, 0, 0), rec(44, 11, 0.5, 4, 1, 0)), "");
}

TEST(RegistryOffers, OnlyTheRegistrysOwnOffersRead) {
    // Two sets of keys with separate secrets, to show that what one makes means nothing to the
    // other.
    RegistryKeys keys(RegistryKeys::freshSecret());
    RegistryKeys other(RegistryKeys::freshSecret());
    ASSERT_TRUE(keys.valid());
    // The owner key is the same each time for one device and one secret, differs under another
    // secret and does not contain the device id.
    std::string owner = keys.ownerKey("device-1");
    EXPECT_EQ(owner.size(), 64u);
    EXPECT_EQ(owner, keys.ownerKey("device-1"));
    EXPECT_NE(owner, other.ownerKey("device-1"));
    EXPECT_EQ(owner.find("device-1"), std::string::npos);

    std::string tag = RegistryKeys::reporterTag(owner);
    std::string token = keys.makeOffer(tag, 42, 1'700'000'000'123);
    // This check is static and so works without a secret: it judges the form of the token, while
    // readOffer() decides whether these keys made it.
    ASSERT_TRUE(RegistryKeys::looksLikeOffer(token));
    auto offer = keys.readOffer(token);
    ASSERT_TRUE(offer);
    // The reporter, the fighter id and the time come back exactly as given to makeOffer(), down to
    // the millisecond.
    EXPECT_EQ(offer->reporter, tag);
    EXPECT_EQ(offer->fighterId, 42);
    EXPECT_EQ(offer->offeredAt, 1'700'000'000'123);

    EXPECT_FALSE(other.readOffer(token));
    // Any changed character breaks the seal.
    for (size_t i = 2; i < token.size(); i += 7) {
        std::string t = token;
        t[i] = t[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(keys.readOffer(t)) << i;
    }
}

// Stored players are keyed by these hashes: they must stay HMAC-SHA256 of
// "device", a zero byte and the identifier, or every stored player and
// fighter would be lost to its device.
TEST(RegistryOffers, OwnerKeysAreHmacSha256OfTheDeviceIdentifier) {
    const std::string secret = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    unsigned char key[32];
    for (int i = 0; i < 32; ++i) key[i] = static_cast<unsigned char>(i);
    for (const std::string& device : {std::string("3f2a9c1e-77aa-4d2e-9b1c-0a1b2c3d4e5f"), std::string(128, 'x')}) {
        std::string data = std::string("device") + '\0' + device;
        unsigned char mac[32];
        unsigned int len = 0;
        HMAC(EVP_sha256(), key, sizeof key, reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &len);
        std::string hex;
        for (unsigned char c : mac) {
            hex.push_back("0123456789abcdef"[c >> 4]);
            hex.push_back("0123456789abcdef"[c & 15]);
        }
        EXPECT_EQ(RegistryKeys(secret).ownerKey(device), hex);
    }
}

}  // namespace
}  // namespace vk::registry
