#pragma once
// Reading one content file (data/...). Every loader goes through here, so a
// named pipe, a device or a folder put where a content file belongs cannot
// hang the game at start, and a runaway file cannot fill its memory: only
// regular files are read, and only up to a size cap. Whatever else is found
// comes back as a short reason for the caller's log line (which names the
// file) and is treated as a missing file.
#include <cstddef>
#include <string>

namespace vk {

// Far above any real content: the largest data file (the fighters' clips)
// is about 110 KB, the longest sound about 1 MB.
inline constexpr size_t kContentFileCap = size_t{4} << 20;  // JSON content
inline constexpr size_t kMediaFileCap = size_t{32} << 20;    // WAV sounds, PNG pictures

enum class ContentFileStatus {
    Ok,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a folder, named pipe, device or socket
    TooLarge,    // over the cap
    Unreadable,  // exists, but opening or reading failed
};

struct ContentFile {
    ContentFileStatus status = ContentFileStatus::Missing;
    std::string bytes;  // the whole file when Ok
    // When not Ok: what was wrong, to follow the file's name in a log line
    // ("is a named pipe, not a regular file").
    std::string why;
    bool ok() const { return status == ContentFileStatus::Ok; }
};

// Never blocks on what it finds at `path` (pipes and devices are opened
// without waiting, and only looked at).
ContentFile readContentFile(const std::string& path, size_t cap = kContentFileCap);

// Whether `path` names a regular file that readContentFile would read;
// `why` as above otherwise. For loaders that hand the path on to a library.
bool contentFileUsable(const std::string& path, std::string& why, size_t cap = kContentFileCap);

}  // namespace vk
