#pragma once
// Reading pictures the front end drew: a picture as it reads back (RGBA, rows
// from the top), the colour at a point, counting the pixels of a rectangle
// that pass a test or lie near a colour, and PNG files in and out.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/sdl/png_io.h"
#include "platform/math.h"

namespace vk::test {

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
    // Red, green and blue added up: how bright a pixel is.
    int sum(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; }

    // Pixels inside r (x0, y0, x1, y1 in window pixels, cut to the picture)
    // that pass `test`.
    int count(const Vec4& r, const std::function<bool(const uint8_t*)>& test) const {
        int n = 0;
        forEachIn(r, [&](const uint8_t* q) { n += test(q); });
        return n;
    }
    // The share of them (0 for a rectangle wholly outside).
    float share(const Vec4& r, const std::function<bool(const uint8_t*)>& test) const {
        int hit = 0, all = 0;
        forEachIn(r, [&](const uint8_t* q) {
            ++all;
            hit += test(q);
        });
        return all ? static_cast<float>(hit) / static_cast<float>(all) : 0.f;
    }
    // Pixels inside r whose every channel is at most `tol` away from c's.
    int countWithin(const Vec4& r, const Color& c, float tol) const {
        return count(r, [&](const uint8_t* q) {
            return std::abs(q[0] - c.r * 255.f) <= tol && std::abs(q[1] - c.g * 255.f) <= tol &&
                   std::abs(q[2] - c.b * 255.f) <= tol;
        });
    }

private:
    template <typename F>
    void forEachIn(const Vec4& r, F&& f) const {
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, static_cast<int>(r.w)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, static_cast<int>(r.z)); ++x) f(at(x, y));
    }
};

// Every channel of p less than `tol` away from c's.
inline bool near(const uint8_t* p, const Color& c, float tol) {
    return std::abs(p[0] - c.r * 255.f) < tol && std::abs(p[1] - c.g * 255.f) < tol && std::abs(p[2] - c.b * 255.f) < tol;
}
// Text on the screens' dark grounds, and the grounds themselves.
inline bool light(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
inline bool dark(const uint8_t* p) { return p[0] < 70 && p[1] < 70 && p[2] < 70; }

inline bool readPicture(const std::string& path, Picture& p, std::string& why) {
    return sdl::readPng(path, p.w, p.h, p.px, why);
}
inline bool writePicture(const std::string& path, const Picture& p, std::string& why) {
    return sdl::writePng(path, p.w, p.h, p.px, why);
}

}  // namespace vk::test
