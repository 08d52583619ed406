#pragma once
// The engine's replay facilities in one game-wide object: the recorder
// every fight goes through, the library of replays in the data folder, and
// the replay the player asked to watch (the replay screen sets it; the
// windowed run opens the viewer for it).
#include <memory>
#include <optional>
#include <string>

namespace vk {

class Engine;
class ReplayRecorder;
class ReplayLibrary;

class ReplayDesk {
public:
    ReplayDesk();
    ~ReplayDesk();
    // This engine's desk, made on first use (the library in
    // <data folder>/replays; none without a data folder).
    static ReplayDesk& of(Engine& engine);
    ReplayRecorder& recorder() { return *recorder_; }
    ReplayLibrary& library() { return *library_; }

    // A replay the player chose to watch; the windowed run takes it, and
    // says how watching ended: empty when it played, else why it could not.
    std::string watchRequest;
    std::optional<std::string> watchEnded;

private:
    // The library outlives the recorder: a fight still running when the
    // engine goes is saved on the way out.
    std::unique_ptr<ReplayLibrary> library_;
    std::unique_ptr<ReplayRecorder> recorder_;
};

}  // namespace vk
