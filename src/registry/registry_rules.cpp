/*
 * Turns an upload body into a record and decides whether that record is a believable next step for
 * a fighter, keeping no state of its own. parseForm splits and decodes the body, and readUpload
 * then fills a FighterRecord, checking the texts and number syntax but not the number ranges. The
 * record therefore still has to pass checkOwnUpload, for a player's own fighter, or
 * checkReportedResult, for an opponent. These functions return an empty text for success and
 * otherwise the reason for the refusal.
 */
#include "registry/registry_rules.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vk::registry {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodeComponent(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // An escape needs two more characters: "%4" ends too early and fails, while "%41"
            // becomes "A". The decoded byte can be anything, even zero, so the text checks must
            // run on the decoded value.
            if (i + 2 >= in.size()) return std::nullopt;
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Decodes one UTF-8 sequence at s[i]; returns the code point or -1.
long nextCodePoint(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    int len;
    long cp;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        cp = b & 0x07;
    } else {
        return -1;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + len > s.size()) return -1;
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not UTF-8.
    static const long minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by sequence length. The bytes C0 80 decode to 0, below the two-byte
    // minimum of 0x80, so they are refused as an overlong form. `i` moves only on success, so a
    // caller must stop at -1 or it would read the same byte again.
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += len;
    return cp;
}

bool printableCodePoint(long cp) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;  // controls
    if (cp == 0x2028 || cp == 0x2029) return false;              // line breaks
    if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) return false;  // direction overrides
    if (cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB)) return false;
    // The mask drops the lowest bit and the plane number, so one test catches the last two code
    // points of every plane, such as 0xFFFF and 0x1FFFE.
    if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) return false;  // non-characters
    return true;
}

bool near(double a, double b) { return std::fabs(a - b) <= kSpeedTolerance; }

// How many steps of `step` lie between `from` and `to`, when that is a
// whole number within the tolerance; otherwise nothing.
std::optional<int> speedSteps(double from, double to) {
    // From 0.50 to 0.45 is -1 step. From 0.50 to 0.47 also rounds to -1, but that step would land
    // on 0.45, further off than the tolerance, so the result is nothing.
    double k = (to - from) / kSpeedStep;
    double r = std::round(k);
    if (!near(from + r * kSpeedStep, to)) return std::nullopt;
    return static_cast<int>(r);
}

}  // namespace

// Pairs are split before they are decoded, so an escaped "&" or "=" stays part of its value. Only
// the first "=" divides a pair, and a pair without one has an empty value. Empty pairs are
// skipped, so an empty body gives an empty form, not a failure.
std::optional<Form> parseForm(std::string_view body) {
    Form form;
    size_t pos = 0;
    while (pos <= body.size()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string_view::npos) amp = body.size();
        std::string_view pair = body.substr(pos, amp - pos);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            auto key = decodeComponent(pair.substr(0, eq));
            auto value = decodeComponent(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
            if (!key || !value || key->empty()) return std::nullopt;
            // Duplicates are compared after decoding, so "a=1&%61=2" is refused too.
            if (!form.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
        }
        pos = amp + 1;
    }
    return form;
}

// Counts code points, not bytes: a 24-character alias can take up to 96 bytes. An empty text is
// refused.
bool isPrintableText(std::string_view s, std::size_t maxChars) {
    size_t count = 0, i = 0;
    while (i < s.size()) {
        long cp = nextCodePoint(s, i);
        if (cp < 0 || !printableCodePoint(cp)) return false;
        if (++count > maxChars) return false;
    }
    return count >= 1;
}

bool isDeviceId(std::string_view s) {
    if (s.empty() || s.size() > kDeviceIdMaxBytes) return false;
    for (char c : s)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

// A minus sign is accepted, so negative numbers get through here and are left to the range checks.
// Numbers too large for an int fail.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// An exponent form such as "5e-2" is accepted. from_chars also reads "inf" and "nan", which the
// last test refuses, since they would upset the later comparisons.
bool parseSpeed(std::string_view s, double& out) {
    if (s.empty() || s.size() > 32) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Fields are written to `out` as they are read, so after an error it is partly filled and must not
// be used.
std::string readUpload(const Form& form, FighterRecord& out) {
    auto text = [&](const char* key) -> const std::string* {
        auto it = form.find(key);
        return it == form.end() ? nullptr : &it->second;
    };
    const std::string* alias = text("alias");
    const std::string* fighter = text("fighter");
    if (!alias || !isPrintableText(*alias, kAliasMaxChars)) return "alias must be 1 to 24 printable characters";
    if (!fighter || !isPrintableText(*fighter, kFighterNameMaxChars)) return "fighter must be 1 to 32 printable characters";
    out.alias = *alias;
    out.fighterName = *fighter;
    struct IntField {
        const char* key;
        int* to;
    } ints[] = {{"power", &out.power},           {"strength", &out.strength}, {"level", &out.level},
                {"fighternumber", &out.fighterNumber}, {"powercount", &out.powerCount}, {"win", &out.win},
                {"loss", &out.loss}};
    for (auto& f : ints) {
        const std::string* v = text(f.key);
        if (!v || !parseInt(*v, *f.to)) return std::string(f.key) + " must be a whole number";
    }
    const std::string* speed = text("speed");
    if (!speed || !parseSpeed(*speed, out.speed)) return "speed must be a number";
    return {};
}

FighterRecord freshFighter() {
    FighterRecord r;
    r.power = 4;
    r.strength = 1;
    r.speed = 1.0;
    r.level = 1;
    r.win = 0;
    r.loss = 0;
    return r;
}

// Speed is only held between its bounds here; whether it lies a whole number of steps from the
// earlier value is tested by checkOwnUpload.
std::string checkOwnRanges(const FighterRecord& up, int rosterSize) {
    if (up.fighterNumber < 0 || up.fighterNumber >= rosterSize) return "fighter index out of the roster";
    if (up.power < 0 || up.power > kPowerMax || up.power % kPowerStep != 0) return "power out of range";
    if (up.strength < 0 || up.strength > kStrengthMax) return "strength out of range";
    if (up.speed < kSpeedMin - kSpeedTolerance || up.speed > kSpeedMax + kSpeedTolerance) return "speed out of range";
    if (up.level < 1) return "level out of range";
    if (up.powerCount < 0 || up.powerCount > kPowerCountMax) return "power count out of range";
    if (up.win < 0 || up.loss < 0) return "negative counters";
    return {};
}

std::string checkOwnUpload(const FighterRecord* own, const FighterRecord* shown, const FighterRecord& up, int rosterSize) {
    if (auto why = checkOwnRanges(up, rosterSize); !why.empty()) return why;
    const FighterRecord fresh = freshFighter();
    const FighterRecord& base = own ? *own : fresh;
    const FighterRecord& now = shown ? *shown : fresh;
    if (up.win < base.win || up.loss < base.loss) return "win or loss count went down";
    // New results are counted from the shown totals, but the counters may not fall below the
    // owner's last upload. With 3 wins last uploaded and 4 shown, an upload of 4 adds nothing (the
    // client missed the reported win), 5 adds one and 6 is refused.
    int ew = up.win - now.win, el = up.loss - now.loss;
    if (ew > 1 || el > 1 || (ew > 0 && el > 0)) return "more than one result in one upload";

    // Allowed steps per field, in units of the field's step, where "up" is
    // the direction of a win (speed falls when a fighter wins). The result's
    // direction is known only while no reported result moved the record.
    int lo = -1, hi = 1;
    // A win allows 0 to 1 steps and a loss -1 to 0. Zero stays allowed because a value already at
    // its limit does not move.
    if (now.win == base.win && now.loss == base.loss) {
        if (ew == 1) lo = 0;
        if (el == 1) hi = 0;
    }
    auto within = [&](int diff, int step) {
        if (diff % step != 0) return false;
        int k = diff / step;
        return k >= lo && k <= hi;
    };
    if (!within(up.power - base.power, kPowerStep)) return "power moved more than one step";
    if (!within(up.strength - base.strength, 1)) return "strength moved more than one step";
    if (!within(up.level - base.level, 1)) return "level moved more than one step";
    auto k = speedSteps(base.speed, up.speed);
    // The sign is turned because speed falls on a win: 0.50 to 0.45 is -1 step, which counts as +1
    // here.
    if (!k || -*k < lo || -*k > hi) return "speed moved more than one step";
    return {};
}

FighterRecord opponentStep(const FighterRecord& s, bool won) {
    FighterRecord r = s;
    if (won) {
        // A step that would cross a limit is left out, not cut short, so power 80 stays 80 after a
        // win. Level has no such test and can go from 1 to 0 after a loss.
        if (s.power + kPowerStep <= kPowerMax) r.power = s.power + kPowerStep;
        if (s.strength + 1 <= kStrengthMax) r.strength = s.strength + 1;
        if (s.speed - kSpeedStep >= kSpeedMin) r.speed = s.speed - kSpeedStep;
        r.level = s.level + 1;
        r.win = s.win + 1;
    } else {
        if (s.power - kPowerStep >= 0) r.power = s.power - kPowerStep;
        if (s.strength - 1 >= 0) r.strength = s.strength - 1;
        if (s.speed + kSpeedStep <= kSpeedMax) r.speed = s.speed + kSpeedStep;
        r.level = s.level - 1;
        r.loss = s.loss + 1;
    }
    return r;
}

std::string checkReportedResult(const FighterRecord& s, const FighterRecord& up) {
    if (up.fighterName != s.fighterName) return "fighter name differs from the record";
    if (up.alias != s.alias) return "alias differs from the record";
    if (up.fighterNumber != s.fighterNumber) return "fighter index differs from the record";
    bool won;
    // The counters alone tell who won, and that choice sets the direction in which the other
    // values must have moved.
    if (up.win == s.win + 1 && up.loss == s.loss) {
        won = true;
    } else if (up.loss == s.loss + 1 && up.win == s.win) {
        won = false;
    } else {
        return "not exactly one result";
    }
    const FighterRecord e = opponentStep(s, won);
    if (up.power != e.power || up.strength != e.strength || up.level != e.level)
        return "values are not one result step";
    // Near a speed bound the client's float sum may land on either side of
    // it, so there both the step and no step are the game's answer.
    double stepped = won ? s.speed - kSpeedStep : s.speed + kSpeedStep;
    bool onEdge = won ? near(stepped, kSpeedMin) : near(stepped, kSpeedMax);
    // If 0.10 is stored as 0.0999999, a win steps to just under 0.05 and opponentStep keeps the
    // old speed, while the client may send 0.05; both are accepted. From 0.05 the step leads to 0,
    // which is not near the limit, so only 0.05 passes.
    bool ok = near(up.speed, e.speed) || (onEdge && (near(up.speed, s.speed) || near(up.speed, stepped)));
    if (!ok) return "speed is not one result step";
    if (up.powerCount < 0 || up.powerCount > kPowerCountMax) return "power count out of range";
    return {};
}

}  // namespace vk::registry
