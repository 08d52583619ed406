/*
 * Turns a replay into bytes and back. The bytes are a fixed prefix with lengths and checksums, a
 * header of named values, and a body with the fight itself. Encoding fills header and body apart,
 * because the prefix in front needs their sizes and CRCs; decoding checks the prefix, sizes and
 * CRCs before it parses either part. Frames, durations and checkpoint words are stored as
 * differences from the previous one, so each write function and its read function must keep the
 * same running state and field order.
 */
#include "replay/replay_file.h"

#include <sys/stat.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "replay/replay_units.h"

namespace vk {

namespace {

constexpr char kMagic[4] = {'V', 'K', 'R', 'P'};
// 4 bytes of magic, 2 of version, 2 of zero, then four 32-bit numbers: length and CRC of the
// header, length and CRC of the body.
constexpr size_t kPrefix = 24;
// Ceilings the reader applies to lengths and counts, so that a damaged number is refused before
// anything is sized by it.
constexpr size_t kMaxName = 256;
constexpr size_t kMaxText = 4096;
constexpr uint64_t kMaxEntries = 1024;
constexpr uint64_t kMaxAxes = 1024;
constexpr uint64_t kMaxWords = 256;

const std::array<uint32_t, 256>& crcTable() {
    // Built on the first call and shared from then on. Each entry is one byte pushed through eight
    // steps of the reflected CRC-32 polynomial; entry 128 shifts down to 1 in seven steps, and the
    // eighth makes it 0xEDB88320.
    static const std::array<uint32_t, 256> t = [] {
        std::array<uint32_t, 256> a{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            a[i] = c;
        }
        return a;
    }();
    return t;
}

// ---- Writing -------------------------------------------------------------------

class Out {
public:
    std::vector<uint8_t> bytes;
    void u8(uint8_t v) { bytes.push_back(v); }
    void u32(uint32_t v) {
        // Low byte first, whatever the machine's own byte order.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits to a byte, lowest group first, with the top bit set while more follow: 300
    // becomes AC 02 in hex. Values below 128, zero included, take one byte.
    void var(uint64_t v) {
        while (v >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit, so small negative numbers stay short too: 0, -1, 1, -2
    // become 0, 1, 2, 3. A plain cast would make -1 a ten-byte number.
    void svar(int64_t v) { var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void text(const std::string& s) {
        var(s.size());
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // The exact bits are kept, since a rounded value could make a replayed fight drift from the
    // recorded one.
    void f32(float f) { u32(std::bit_cast<uint32_t>(f)); }
};

// ---- Reading ---------------------------------------------------------------------

// Every read checks what is left; the first failure sticks and says where.
class In {
public:
    // Neither the bytes nor the part name is copied, so both must outlive the reader.
    In(const uint8_t* d, size_t n, const char* part) : d_(d), n_(n), part_(part) {}
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    bool atEnd() const { return pos_ == n_; }
    void fail(const std::string& what) {
        // Later failures are mostly consequences of the first, so only the first message is kept.
        if (why_.empty()) why_ = std::string("damaged ") + part_ + ": " + what;
    }
    uint8_t u8() {
        if (!need(1)) return 0;
        return d_[pos_++];
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(d_[pos_++]) << (8 * i);
        return v;
    }
    uint64_t u64() {
        if (!need(8)) return 0;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(d_[pos_++]) << (8 * i);
        return v;
    }
    uint64_t var() {
        uint64_t v = 0;
        // Ten groups of seven bits are enough for 64; a tenth byte that still announces another
        // one is an error.
        for (int shift = 0; shift < 64; shift += 7) {
            if (!need(1)) return 0;
            const uint8_t b = d_[pos_++];
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        fail("a number runs on too long");
        return 0;
    }
    int64_t svar() {
        const uint64_t u = var();
        // Undoes the sign folding: 3 gives 1 ^ -1, which is -2.
        return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
    }
    // A count that must not exceed `max` (nor, at `minBytes` each, the bytes left).
    uint64_t count(uint64_t max, size_t minBytes, const char* what) {
        const uint64_t c = var();
        if (!ok()) return 0;
        // Dividing the bytes left, instead of multiplying the count, cannot overflow: with 10
        // bytes left and 3 per item, at most 3 items pass. A minBytes of 0 skips this test, for
        // counts whose items may take less than a byte each.
        if (c > max || (minBytes > 0 && c > (n_ - pos_) / minBytes)) {
            fail(std::string("too many ") + what + " (" + std::to_string(c) + ")");
            return 0;
        }
        return c;
    }
    std::string text(size_t max) {
        const uint64_t len = var();
        if (!ok()) return {};
        if (len > max) {
            fail("a text of " + std::to_string(len) + " bytes");
            return {};
        }
        if (!need(static_cast<size_t>(len))) return {};
        std::string s(reinterpret_cast<const char*>(d_ + pos_), static_cast<size_t>(len));
        pos_ += static_cast<size_t>(len);
        return s;
    }
    float f32() { return std::bit_cast<float>(u32()); }

private:
    bool need(size_t k) {
        if (!ok()) return false;
        // pos_ does not pass n_, so the subtraction cannot wrap, while pos_ + k could for a huge
        // k.
        if (n_ - pos_ < k) {
            fail("it ends too soon");
            return false;
        }
        return true;
    }
    const uint8_t* d_;
    size_t n_;
    size_t pos_ = 0;
    const char* part_;
    std::string why_;
};

// These numbers are stored in the file, so changing one changes the format.
enum : uint8_t { kInt = 0, kFloat = 1, kDouble = 2, kText = 3 };

// Each entry is its name, a type byte and the value. The type is stored so that a float comes back
// as a float and not as a double, which the typed getters would not find.
void writeHeader(Out& o, const ReplayHeader& h) {
    o.var(h.values().size());
    for (const auto& [name, v] : h.values()) {
        o.text(name);
        if (auto* i = std::get_if<int64_t>(&v)) {
            o.u8(kInt);
            o.svar(*i);
        } else if (auto* f = std::get_if<float>(&v)) {
            o.u8(kFloat);
            o.f32(*f);
        } else if (auto* d = std::get_if<double>(&v)) {
            o.u8(kDouble);
            uint64_t u;
            std::memcpy(&u, d, 8);
            o.u64(u);
        } else {
            o.u8(kText);
            o.text(std::get<std::string>(v));
        }
    }
}

void readHeader(In& in, ReplayHeader& h) {
    // An entry takes at least 3 bytes: one for the name's length, one for the type and one for the
    // value.
    const uint64_t n = in.count(kMaxEntries, 3, "header entries");
    for (uint64_t i = 0; i < n && in.ok(); ++i) {
        std::string name = in.text(kMaxName);
        const uint8_t type = in.u8();
        switch (type) {
            // After a failed read the value set here is just zero or empty; both decoders drop the
            // whole header once the reader has failed.
            case kInt: h.set(name, in.svar()); break;
            case kFloat: h.set(name, in.f32()); break;
            case kDouble: {
                const uint64_t u = in.u64();
                double d;
                std::memcpy(&d, &u, 8);
                h.set(name, d);
                break;
            }
            case kText: h.set(name, in.text(kMaxText)); break;
            default: in.fail("a header value of unknown type " + std::to_string(type)); break;
        }
    }
    // Leftover bytes mean that the entry count and the header length disagree.
    if (in.ok() && !in.atEnd()) in.fail("bytes after its last entry");
}

// Durations: blocks of (count << 2 | kind). Kind 0 repeats the previous
// value, kind 1 gives each frame as a change in tenths of a millisecond,
// kind 2 gives raw floats (a duration that is no whole number of tenths),
// kind 3 small changes (-8 to 7 tenths, a window's jitter) two to a byte.
enum : uint8_t { kRepeat = 0, kUnits = 1, kRaw = 2, kNibbles = 3 };

// Works in two passes: the first picks a kind for each frame, the second joins neighbours of the
// same kind into blocks. Durations of 167, 165 and 165 tenths become a change of 167, a small
// change of -2 and a repeat.
void writeDurations(Out& o, const std::vector<float>& d) {
    o.var(d.size());
    struct Item {
        uint8_t kind;
        int64_t delta;
        float raw;
    };
    std::vector<Item> items;
    items.reserve(d.size());
    float prev = 0.f;
    bool havePrev = false;
    int64_t prevUnits = 0;
    for (float v : d) {
        // Compared by bits, so that a repeat gives back exactly the same float; as values, 0 and
        // -0 would count as equal.
        if (havePrev && std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(prev)) {
            items.push_back({kRepeat, 0, 0.f});
        } else if (int64_t u; replayUnitsOf(v, u)) {
            const int64_t delta = u - prevUnits;
            items.push_back({delta >= -8 && delta <= 7 ? kNibbles : kUnits, delta, 0.f});
            prevUnits = u;
        } else {
            items.push_back({kRaw, 0, v});
            // A raw value still moves the base for the next change. readDurations does the same
            // with the same function, or all later changes would be off.
            prevUnits = replayNearestUnits(v);
        }
        prev = v;
        havePrev = true;
    }
    for (size_t i = 0; i < items.size();) {
        size_t j = i;
        while (j < items.size() && items[j].kind == items[i].kind) ++j;
        // Five repeats make 5 << 2 | 0 = 20, a single byte for all five frames.
        o.var((static_cast<uint64_t>(j - i) << 2) | items[i].kind);
        for (size_t k = i; k < j; ++k) {
            if (items[k].kind == kUnits) o.svar(items[k].delta);
            if (items[k].kind == kRaw) o.f32(items[k].raw);
            // Pairs are counted from the start of the block, the first change in the low half: 3
            // and -2 give E3 in hex. With an odd count the last high half is 0, which the reader
            // does not use.
            if (items[k].kind == kNibbles && (k - i) % 2 == 0) {
                const auto lo = static_cast<uint8_t>(items[k].delta & 0xF);
                const auto hi = static_cast<uint8_t>(k + 1 < j ? items[k + 1].delta & 0xF : 0);
                o.u8(static_cast<uint8_t>(lo | (hi << 4)));
            }
        }
        i = j;
    }
}

void readDurations(In& in, std::vector<float>& d) {
    // No minimum per frame here: one short repeat block can stand for thousands of frames, so the
    // bytes left do not limit the count.
    const uint64_t n = in.count(kMaxReplayFrames, 0, "frames");
    d.reserve(static_cast<size_t>(n));
    float prev = 0.f;
    int64_t prevUnits = 0;
    while (in.ok() && d.size() < n) {
        const uint64_t tag = in.var();
        const uint64_t c = tag >> 2;
        const uint8_t kind = static_cast<uint8_t>(tag & 3);
        // An empty block is refused because it adds no frame, and a longer one than the frames
        // still due would overrun the count.
        if (c == 0 || c > n - d.size()) {
            in.fail("a run of frame durations past the frame count");
            return;
        }
        // There is no earlier value to repeat yet; writeDurations starts with another kind for the
        // same reason.
        if (kind == kRepeat && d.empty()) {
            in.fail("a repeat before the first frame duration");
            return;
        }
        uint8_t pair = 0;
        for (uint64_t k = 0; k < c && in.ok(); ++k) {
            // A repeat keeps this value and leaves prevUnits alone, as in the writer.
            float v = prev;
            if (kind == kNibbles) {
                if (k % 2 == 0) pair = in.u8();
                const int nib = (k % 2 == 0 ? pair : pair >> 4) & 0xF;
                // Gives the four bits their sign back: 14 becomes -2, while 0 to 7 stay as they
                // are.
                prevUnits += nib >= 8 ? nib - 16 : nib;
                v = replaySecondsOf(prevUnits);
            } else if (kind == kUnits) {
                prevUnits += in.svar();
                v = replaySecondsOf(prevUnits);
            } else if (kind == kRaw) {
                v = in.f32();
                prevUnits = replayNearestUnits(v);
            }
            // Written as a negation so that NaN, which fails any comparison, is refused too.
            if (!(v >= 0.f) || v > 1.f) {
                in.fail("a frame duration of " + std::to_string(v) + " s");
                return;
            }
            d.push_back(v);
            prev = v;
        }
    }
}

// Axis values: 0, 1 and -1 (keys and buttons) in the code itself.
enum : uint8_t { kZero = 0, kOne = 1, kMinusOne = 2, kRawValue = 3 };

// The durations come before all that carries a frame number, because the reader checks those
// numbers against the frame count. Each list stores its frames as unsigned steps from the previous
// entry, so it must be sorted by frame; a step backwards would wrap to a huge number.
void writeBody(Out& o, const ReplayFile& r) {
    o.var(r.axes.size());
    for (const auto& a : r.axes) {
        o.text(a.name);
        o.u8(a.channel);
    }
    writeDurations(o, r.durations);

    o.var(r.axisEvents.size());
    uint32_t frame = 0;
    for (const auto& e : r.axisEvents) {
        o.var(e.frame - frame);
        frame = e.frame;
        const uint32_t bits = std::bit_cast<uint32_t>(e.value);
        // Zero is tested by its bits, so -0 goes out raw and keeps its sign.
        const uint8_t code = bits == std::bit_cast<uint32_t>(0.f) ? kZero : e.value == 1.f ? kOne : e.value == -1.f ? kMinusOne : kRawValue;
        // Axis 5 going to 1 makes 5 << 2 | 1 = 21, so a key press usually costs one byte besides
        // its frame step.
        o.var((static_cast<uint64_t>(e.axis) << 2) | code);
        if (code == kRawValue) o.u32(bits);
    }

    o.var(r.ops.size());
    frame = 0;
    for (const auto& op : r.ops) {
        o.var(op.frame - frame);
        frame = op.frame;
        o.u8(static_cast<uint8_t>(op.kind));
        o.u8(static_cast<uint8_t>(op.point));
        o.f32(op.value);
    }

    // The first checkpoint sets the word count for all of them; a shorter one is filled up with
    // zeros.
    const size_t words = r.checkpoints.empty() ? 0 : r.checkpoints.front().words.size();
    o.var(words);
    o.var(r.checkpoints.size());
    frame = 0;
    std::vector<uint32_t> prev(words, 0);
    for (const auto& c : r.checkpoints) {
        o.var(c.frame - frame);
        frame = c.frame;
        for (size_t i = 0; i < words; ++i) {
            const uint32_t w = i < c.words.size() ? c.words[i] : 0;
            // An unchanged word becomes 0 and takes one byte; 1234 followed by 1235 in hex leaves
            // just 1.
            o.var(w ^ prev[i]);
            prev[i] = w;
        }
    }
}

void readBody(In& in, ReplayFile& r) {
    // An axis takes at least 2 bytes, the length of its name and its channel.
    const uint64_t na = in.count(kMaxAxes, 2, "axes");
    for (uint64_t i = 0; i < na && in.ok(); ++i) {
        ReplayFile::Axis a;
        a.name = in.text(kMaxName);
        a.channel = in.u8();
        if (a.channel > 1) in.fail("an axis of unknown channel");
        r.axes.push_back(std::move(a));
    }
    readDurations(in, r.durations);
    // The limit for the frame numbers of all the lists that follow.
    const uint64_t frames = r.durations.size();

    const uint64_t ne = in.count(kMaxReplayFrames * 16ull, 2, "axis changes");
    r.axisEvents.reserve(static_cast<size_t>(ne));
    uint64_t frame = 0;
    for (uint64_t i = 0; i < ne && in.ok(); ++i) {
        // Summed in 64 bits and checked against the frame count before it is narrowed to 32.
        frame += in.var();
        const uint64_t tag = in.var();
        const uint64_t axis = tag >> 2;
        float v = 0.f;
        switch (tag & 3) {
            case kZero: v = 0.f; break;
            case kOne: v = 1.f; break;
            case kMinusOne: v = -1.f; break;
            default: v = in.f32(); break;
        }
        if (!in.ok()) break;
        // The axis number is an index into the axes read above, so it has to be inside that list.
        // A change also needs a frame to act on, so the frame count itself is already too late.
        if (frame >= frames || axis >= r.axes.size()) {
            in.fail("an axis change outside the fight");
            break;
        }
        if (!std::isfinite(v) || v < -1.f || v > 1.f) {
            in.fail("an axis value of " + std::to_string(v));
            break;
        }
        r.axisEvents.push_back({static_cast<uint32_t>(frame), static_cast<uint16_t>(axis), v});
    }

    // At least 7 bytes each: the frame step, kind, point and a four-byte float.
    const uint64_t no = in.count(kMaxReplayFrames, 7, "operations");
    frame = 0;
    for (uint64_t i = 0; i < no && in.ok(); ++i) {
        frame += in.var();
        const uint8_t kind = in.u8();
        const uint8_t point = in.u8();
        const float v = in.f32();
        if (!in.ok()) break;
        // Unlike an axis change, an operation may sit at the frame count itself, just after the
        // last frame: with 600 frames, 600 passes and 601 fails.
        if (frame > frames || (kind != 1 && kind != 2) || point > 1 || !std::isfinite(v) || v < 0.f || v > 100.f) {
            in.fail("an operation that makes no sense (kind " + std::to_string(kind) + " at frame " +
                    std::to_string(frame) + ")");
            break;
        }
        r.ops.push_back({static_cast<uint32_t>(frame), static_cast<OpKind>(kind), static_cast<OpPoint>(point), v});
    }

    const uint64_t words = in.count(kMaxWords, 0, "checkpoint words");
    // Each word takes at least one byte and the frame step another, so with 20 words a checkpoint
    // needs 21 bytes. This keeps a damaged count from asking for far more memory than the file
    // could fill.
    const uint64_t nc = in.count(kMaxReplayFrames, 1 + static_cast<size_t>(words), "checkpoints");
    frame = 0;
    std::vector<uint32_t> prev(static_cast<size_t>(words), 0);
    for (uint64_t i = 0; i < nc && in.ok(); ++i) {
        frame += in.var();
        ReplayFile::Checkpoint c;
        c.frame = static_cast<uint32_t>(frame);
        c.words.resize(static_cast<size_t>(words));
        for (size_t k = 0; k < words; ++k) {
            const uint64_t x = in.var();
            // The variable-length form can carry 64 bits, but a checkpoint word has 32; the cast
            // below would quietly drop the rest.
            if (x > 0xFFFFFFFFull) in.fail("a checkpoint word too large");
            prev[k] ^= static_cast<uint32_t>(x);
            c.words[k] = prev[k];
        }
        // As with operations, the frame count itself is allowed, for the state after the last
        // frame.
        if (in.ok() && frame > frames) in.fail("a checkpoint after the last frame");
        r.checkpoints.push_back(std::move(c));
    }
    if (in.ok() && !in.atEnd()) in.fail("bytes after its last checkpoint");
}

struct Prefix {
    uint16_t version = 0;
    uint32_t headerLen = 0, headerCrc = 0, bodyLen = 0, bodyCrc = 0;
};

// The magic is tested first, so a foreign file is not reported as a cut replay. The version comes
// before the lengths and checksum, since another format may place them differently. On success the
// header is known to be complete and intact; the body's length and CRC are left to decodeReplay.
bool readPrefix(const uint8_t* data, size_t size, Prefix& p, std::string& why) {
    if (size < 4 || std::memcmp(data, kMagic, 4) != 0) {
        why = "not a Vornakeltrix replay (it does not start with VKRP)";
        return false;
    }
    if (size < kPrefix) {
        why = "the replay is cut short (" + std::to_string(size) + " bytes)";
        return false;
    }
    In in(data, kPrefix, "start of the file");
    // Steps over the magic, which was compared above.
    in.u32();
    p.version = static_cast<uint16_t>(in.u8() | (in.u8() << 8));
    // Steps over the two zero bytes that encodeReplay puts after the version.
    in.u8();
    in.u8();
    p.headerLen = in.u32();
    p.headerCrc = in.u32();
    p.bodyLen = in.u32();
    p.bodyCrc = in.u32();
    if (p.version != ReplayFile::kVersion) {
        why = "a replay of format version " + std::to_string(p.version) + "; this game reads version " +
              std::to_string(ReplayFile::kVersion);
        return false;
    }
    // size is at least kPrefix by now, so the subtraction cannot wrap.
    if (p.headerLen > size - kPrefix) {
        why = "the replay is cut short (its header needs " + std::to_string(p.headerLen) + " bytes)";
        return false;
    }
    if (crc32(data + kPrefix, p.headerLen) != p.headerCrc) {
        why = "the replay's header is damaged (its checksum does not match)";
        return false;
    }
    return true;
}

}  // namespace

// The inversion at both ends lets a checksum be continued: passing the CRC of a first piece as crc
// gives the CRC of both pieces together.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& t = crcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = t[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

// This and the getters below return def both when the name is missing and when its value has
// another type; nothing is converted, so an integer asked for with getFloat gives the default.
int64_t ReplayHeader::getInt(std::string_view name, int64_t def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    const int64_t* v = std::get_if<int64_t>(&it->second);
    return v ? *v : def;
}

float ReplayHeader::getFloat(std::string_view name, float def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

double ReplayHeader::getDouble(std::string_view name, double def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    const double* v = std::get_if<double>(&it->second);
    return v ? *v : def;
}

std::string ReplayHeader::getText(std::string_view name, std::string def) const {
    auto it = values_.find(name);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

std::vector<uint8_t> encodeReplay(const ReplayFile& r) {
    Out h;
    writeHeader(h, r.header);
    Out b;
    writeBody(b, r);
    Out o;
    for (char c : kMagic) o.u8(static_cast<uint8_t>(c));
    o.u8(static_cast<uint8_t>(ReplayFile::kVersion & 0xFF));
    o.u8(static_cast<uint8_t>(ReplayFile::kVersion >> 8));
    o.u8(0);
    o.u8(0);
    o.u32(static_cast<uint32_t>(h.bytes.size()));
    o.u32(crc32(h.bytes.data(), h.bytes.size()));
    o.u32(static_cast<uint32_t>(b.bytes.size()));
    o.u32(crc32(b.bytes.data(), b.bytes.size()));
    o.bytes.insert(o.bytes.end(), h.bytes.begin(), h.bytes.end());
    o.bytes.insert(o.bytes.end(), b.bytes.begin(), b.bytes.end());
    return std::move(o.bytes);
}

// Reads just the prefix and the header, so a list of replays can be shown without decoding the
// fights. The body's length and checksum are not looked at: success here does not mean that
// decodeReplay will succeed.
bool decodeReplayHeader(const uint8_t* data, size_t size, ReplayHeader& out, std::string& why) {
    Prefix p;
    if (!readPrefix(data, size, p, why)) return false;
    In in(data + kPrefix, p.headerLen, "header");
    ReplayHeader h;
    readHeader(in, h);
    if (!in.ok()) {
        why = "the replay's " + in.why();
        return false;
    }
    out = std::move(h);
    return true;
}

bool decodeReplay(const uint8_t* data, size_t size, ReplayFile& out, std::string& why) {
    Prefix p;
    if (!readPrefix(data, size, p, why)) return false;
    const size_t bodyAt = kPrefix + p.headerLen;
    // readPrefix has made sure that the header fits, so bodyAt is not past size and the difference
    // cannot wrap.
    if (p.bodyLen > size - bodyAt) {
        why = "the replay is cut short (" + std::to_string(size) + " bytes of " +
              std::to_string(bodyAt + static_cast<size_t>(p.bodyLen)) + ")";
        return false;
    }
    // The body has to end exactly where the data ends, so bytes added to a file are noticed
    // although no checksum covers them.
    if (size - bodyAt != p.bodyLen) {
        why = "the replay has " + std::to_string(size - bodyAt - p.bodyLen) + " stray bytes at its end";
        return false;
    }
    if (crc32(data + bodyAt, p.bodyLen) != p.bodyCrc) {
        why = "the replay is damaged (its checksum does not match)";
        return false;
    }
    // Parsed into a local replay and moved out at the end, so a failure halfway leaves the
    // caller's object as it was.
    ReplayFile r;
    In hin(data + kPrefix, p.headerLen, "header");
    readHeader(hin, r.header);
    if (!hin.ok()) {
        why = "the replay's " + hin.why();
        return false;
    }
    In bin(data + bodyAt, p.bodyLen, "fight record");
    readBody(bin, r);
    if (!bin.ok()) {
        why = "the replay's " + bin.why();
        return false;
    }
    out = std::move(r);
    return true;
}

// The type and size are checked before the file is opened, so a folder or an oversized file is
// refused without allocating memory for it.
bool readReplayFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = "no replay at " + path;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = path + " is not a replay file";
        return false;
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxReplayBytes) {
        why = path + " is too large for a replay (" + std::to_string(st.st_size) + " bytes)";
        return false;
    }
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        why = "cannot read " + path;
        return false;
    }
    bytes.assign(static_cast<size_t>(st.st_size), 0);
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that has shrunk since its size was taken gives fewer bytes than asked for and is
    // refused here.
    if (static_cast<size_t>(f.gcount()) != bytes.size()) {
        why = "cannot read all of " + path;
        return false;
    }
    return true;
}

bool loadReplay(const std::string& path, ReplayFile& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!readReplayFile(path, bytes, why)) return false;
    if (!decodeReplay(bytes.data(), bytes.size(), out, why)) {
        // decodeReplay does not know the path, so it is put in front of the reason; readReplayFile
        // already names it.
        why = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace vk
