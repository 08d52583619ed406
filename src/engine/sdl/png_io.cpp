/*
 * Converts between RGBA pixel vectors and PNG files through libpng. Both writers check the size
 * first, build the whole PNG in a string and pass that to writePlayerFile(), while readPng()
 * decodes straight from the path into the caller's vector. Failures come back as false with a
 * reason in `why`.
 */
#include "engine/sdl/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/player_file.h"

namespace vk::sdl {

// The picture is made in memory and written through writePlayerFile, so a
// pipe or a folder at the path is refused without waiting on it and a
// half-written picture never takes the place of a whole one.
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
    png_alloc_size_t size = 0;
    std::string bytes;
    // The first call only measures; the second fills the string and sets size to the bytes really
    // written. A size of 0 stands for failure of either call.
    if (png_image_write_get_memory_size(img, size, 0, rgba.data(), width * 4, nullptr)) {
        bytes.resize(size);
        if (!png_image_write_to_memory(&img, bytes.data(), &size, 0, rgba.data(), width * 4, nullptr)) size = 0;
    }
    if (size == 0) {
        why = img.message[0] ? img.message : "libpng could not make it";
        return false;
    }
    bytes.resize(size);
    return writePlayerFile(path, bytes, why);
}

namespace {
void appendToString(png_structp png, png_bytep data, png_size_t n) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Nothing to flush in a string, yet the function is needed: given null, libpng would use its own
// flush, which treats the io pointer as a FILE.
void flushNothing(png_structp) {}
}  // namespace

bool writeCompactPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                     std::string& why) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * height * 4) {
        why = "no picture to save";
        return false;
    }
    bool opaque = true;
    // Looks at bytes 3, 7, 11 and so on, and stops at the first alpha that is not 255.
    for (size_t i = 3; i < rgba.size() && opaque; i += 4) opaque = rgba[i] == 255;
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Volatile because a plain local changed after setjmp has no dependable value once libpng has
    // jumped back.
    volatile bool ok = false;  // set after the last call that may jump back
    // A libpng error inside this block returns here with a nonzero value, skips the block and
    // reaches the clean-up below with ok still false.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &bytes, appendToString, flushNothing);
        png_set_compression_level(png, 9);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = rgba.data() + static_cast<size_t>(y) * width * 4;
            if (opaque) {
                // Drops the fourth byte of each pixel: pixel 2 goes from source bytes 8 to 10 into
                // row bytes 6 to 8.
                for (int x = 0; x < width; ++x) std::memcpy(&row[static_cast<size_t>(x) * 3], src + x * 4, 3);
            } else {
                std::memcpy(row.data(), src, row.size());
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        why = "libpng could not make it";
        return false;
    }
    return writePlayerFile(path, bytes, why);
}

bool readPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& why) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        why = img.message[0] ? img.message : "cannot read the file";
        return false;
    }
    // Set after the header is read, because that call fills in the file's own format. From here on
    // libpng converts whatever the file holds to RGBA.
    img.format = PNG_FORMAT_RGBA;
    // Refuse absurd sizes from a damaged header before allocating.
    if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192) {
        png_image_free(&img);
        why = "picture size out of range";
        return false;
    }
    // At the 8192 x 8192 limit this is 256 MiB.
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        why = img.message[0] ? img.message : "corrupt picture";
        png_image_free(&img);
        return false;
    }
    // The caller's width and height change only on success; rgba may already have been resized
    // when decoding fails.
    width = static_cast<int>(img.width);
    height = static_cast<int>(img.height);
    return true;
}

}  // namespace vk::sdl
