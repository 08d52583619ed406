#pragma once
// One recorded fight as it is kept on disk (*.vkr): what the fight was set
// up with, and per frame its duration, the named axes that changed for
// either fighter, the operations that touched the simulation from outside
// (pause, resume) and, every 60 frames, a checkpoint of the fight's state.
//
// File layout (all numbers little-endian):
//   "VKRP"  u16 format version  u16 0  u32 header length  u32 header CRC-32
//   u32 body length  u32 body CRC-32  header bytes  body bytes
// The header is a list of named values (a name, a type, a value), so a list
// of replays reads it alone and a later version may add names freely. The
// body is varint-coded streams: the axis names, the frame durations (runs
// of equal ones, or changes in tenths of a millisecond), the axis changes,
// the operations, the checkpoints (each word XORed with the previous
// checkpoint's, so what did not move costs a byte).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vk {

// CRC-32 (the zlib / PNG polynomial).
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

class ReplayHeader {
public:
    using Value = std::variant<int64_t, float, double, std::string>;

    void set(const std::string& name, int64_t v) { values_[name] = v; }
    void set(const std::string& name, int v) { values_[name] = static_cast<int64_t>(v); }
    void set(const std::string& name, bool v) { values_[name] = static_cast<int64_t>(v ? 1 : 0); }
    void set(const std::string& name, float v) { values_[name] = v; }
    void set(const std::string& name, double v) { values_[name] = v; }
    void set(const std::string& name, std::string v) { values_[name] = std::move(v); }
    void set(const std::string& name, const char* v) { values_[name] = std::string(v); }

    bool has(std::string_view name) const { return values_.find(name) != values_.end(); }
    // The value, or `def` when it is missing or of another type.
    int64_t getInt(std::string_view name, int64_t def = 0) const;
    float getFloat(std::string_view name, float def = 0.f) const;
    double getDouble(std::string_view name, double def = 0.0) const;
    std::string getText(std::string_view name, std::string def = {}) const;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    std::map<std::string, Value, std::less<>>& values() { return values_; }
    bool operator==(const ReplayHeader&) const = default;

private:
    std::map<std::string, Value, std::less<>> values_;
};

// Where in a frame an operation is played back.
enum class OpPoint : uint8_t {
    BeforeFrame = 0,  // before the frame starts (it came between frames, or after the last one's delayed calls)
    FrameStart = 1,   // at the frame's start, before its delayed calls
};
enum class OpKind : uint8_t {
    Pause = 1,   // the time scale the pause set (0)
    Resume = 2,  // the time scale the resume set (1)
};

struct ReplayFile {
    static constexpr uint16_t kVersion = 1;

    struct Axis {
        std::string name;  // "Horizontal", "HighPunch2", ...
        uint8_t channel;   // 0 hardware, 1 virtual
        bool operator==(const Axis&) const = default;
    };
    struct AxisEvent {
        uint32_t frame;
        uint16_t axis;  // index into axes
        float value;
        bool operator==(const AxisEvent&) const = default;
    };
    struct Op {
        uint32_t frame;
        OpKind kind;
        OpPoint point;
        float value;
        bool operator==(const Op&) const = default;
    };
    struct Checkpoint {
        uint32_t frame;  // taken at the start of this frame: after `frame` frames
        std::vector<uint32_t> words;
        bool operator==(const Checkpoint&) const = default;
    };

    ReplayHeader header;
    std::vector<Axis> axes;
    std::vector<float> durations;  // real seconds of each frame (before the time scale)
    std::vector<AxisEvent> axisEvents;  // by frame
    std::vector<Op> ops;                // by frame
    std::vector<Checkpoint> checkpoints;
    bool operator==(const ReplayFile&) const = default;
};

// Limits a reader holds a file to: far above a real fight (a 3-round fight
// is some 20,000 frames), low enough that a damaged count cannot make it
// allocate gigabytes.
inline constexpr uint32_t kMaxReplayFrames = 4'000'000;
inline constexpr uint32_t kMaxReplayBytes = 64u * 1024u * 1024u;

std::vector<uint8_t> encodeReplay(const ReplayFile& r);
// False, with the reason in `why`, for anything that is not a whole,
// undamaged replay of this version.
bool decodeReplay(const uint8_t* data, size_t size, ReplayFile& out, std::string& why);
// The header alone (what the replay list shows); checks the header's own CRC.
bool decodeReplayHeader(const uint8_t* data, size_t size, ReplayHeader& out, std::string& why);

// Reads a whole file (at most kMaxReplayBytes, regular files only).
bool readReplayFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
bool loadReplay(const std::string& path, ReplayFile& out, std::string& why);

}  // namespace vk
