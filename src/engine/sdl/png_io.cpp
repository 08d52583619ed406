#include "engine/sdl/png_io.h"

#include <png.h>

#include <cstring>

namespace vk::sdl {

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string& why) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        why = "no picture to save";
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width);
    img.height = static_cast<png_uint_32>(height);
    img.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&img, path.c_str(), 0, rgba.data(), width * 4, nullptr)) {
        why = img.message[0] ? img.message : "cannot write the file";
        return false;
    }
    return true;
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& why) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        why = img.message[0] ? img.message : "cannot read the file";
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    // Refuse absurd sizes from a damaged header before allocating.
    if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192) {
        png_image_free(&img);
        why = "picture size out of range";
        return false;
    }
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        why = img.message[0] ? img.message : "corrupt picture";
        png_image_free(&img);
        return false;
    }
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    return true;
}

}  // namespace vk::sdl
