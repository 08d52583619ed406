#pragma once
// Writing the player's files (bindings, feedback, the device identifier,
// replays, pictures, the log). The same care as reading content
// (platform/content_file.h): only a regular file is written, and nothing
// waits on what it finds, so a named pipe, a device or a folder put where
// one of our files belongs cannot freeze the game. A whole file is written
// beside its place and renamed over it, so a crash, a kill or a full disk
// mid-write leaves the old file whole, never half of the new one.
//
// The temporary files are ours by name: ".<file>.<six letters>.tmp" next to
// the file. One that a killed run left behind is removed at the next start
// (removeStaleTempFiles).
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

class Log;

// What stands at `path` when it is neither a regular file nor nothing:
// "is a named pipe, not a regular file" (a link is followed). Empty when a
// regular file, or nothing, is there.
std::string notRegularFile(const std::string& path);

// Writes `bytes` as the whole new content of `path`: through a fresh
// temporary file (synced), renamed over the old one. A link in its place
// is followed, so the file it names is replaced and the link stays. False
// with `why` ("is a named pipe, not a regular file", "cannot be written:
// No space left on device") when it cannot be done; the old file, if any,
// is then as it was.
bool writePlayerFile(const std::string& path, std::string_view bytes, std::string& why);

// For a file that only grows (the log): a descriptor open for appending,
// or -1 with `why`. Made when missing; never waits on a pipe or device.
int openPlayerFileToAppend(const std::string& path, std::string& why);

// Whether `name` is one of our temporary files: ".<file>.<six>.tmp", and
// the names earlier versions used (".<replay>.vkr.tmp", "<file>.tmp").
bool isOwnTempName(std::string_view name);

// Removes our temporary files in `folders` last changed more than `age`
// ago (a run killed while writing; a younger one may be another copy of
// the game writing right now), and says in one line what went. Returns
// how many were removed.
size_t removeStaleTempFiles(const std::vector<std::string>& folders, Log& log,
                            std::chrono::seconds age = std::chrono::seconds(60));

}  // namespace vk
