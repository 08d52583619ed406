#pragma once
// Small file and process helpers the test programs share: reading a file
// whole, quoting a path for the shell, and finding the program itself and the
// game built beside it.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vk::test {

// The whole of a file; "" when it cannot be read (a child that never wrote
// its log, say), so a failure message shows what there was.
inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One word for sh, whatever the text holds: in single quotes, and a quote
// inside closed, escaped and reopened.
inline std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
inline std::string shellQuoted(const std::filesystem::path& p) { return shellQuoted(p.string()); }
inline std::string shellQuoted(const char* text) { return shellQuoted(std::string(text)); }

// This test program, for running it again as a child.
inline std::filesystem::path selfExe() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

// The game executable as the build lays it out: build/vornakeltrix beside
// build/tests/. Tests that run it skip where it is not there.
inline std::filesystem::path gameExe() { return selfExe().parent_path().parent_path() / "vornakeltrix"; }

}  // namespace vk::test
