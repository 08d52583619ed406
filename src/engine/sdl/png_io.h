#pragma once
// PNG files for screenshots and UI pictures (libpng's simplified API).
#include <cstdint>
#include <string>
#include <vector>

namespace vk::sdl {

// RGBA rows, top row first. Returns false (with `why`) on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& why);
// The same, as small as zlib makes it: the content pictures that are
// committed. An opaque picture is stored without its alpha channel.
bool writeCompactPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                     std::string& why);
bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& why);

}  // namespace vk::sdl
