#include "flow/badge_art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vk {

namespace {

struct Rgb {
    float r, g, b;
};

// Metal of each rank: the rim's light and dark, and the face.
struct Metal {
    Rgb light, dark, face;
};
constexpr std::array<Metal, kBadgeCount> kMetals{{
    {{0.95f, 0.66f, 0.4f}, {0.45f, 0.24f, 0.1f}, {0.62f, 0.36f, 0.18f}},    // bronze
    {{0.97f, 0.97f, 1.f}, {0.42f, 0.45f, 0.52f}, {0.62f, 0.65f, 0.72f}},    // silver
    {{1.f, 0.92f, 0.45f}, {0.6f, 0.4f, 0.05f}, {0.86f, 0.64f, 0.12f}},      // gold
    {{0.7f, 1.f, 0.97f}, {0.08f, 0.42f, 0.46f}, {0.16f, 0.62f, 0.66f}},     // jade
    {{1.f, 0.55f, 0.62f}, {0.42f, 0.02f, 0.1f}, {0.72f, 0.08f, 0.2f}},      // ruby
}};

constexpr float kPi = 3.14159265f;

// Inside a five-pointed star centred at (cx, cy) with outer radius R.
bool inStar(float x, float y, float cx, float cy, float R) {
    const float r = R * 0.42f;
    // The star's ten corners, the first pointing up; even-odd crossing test.
    float px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2.f + static_cast<float>(i) * kPi / 5.f;
        const float rad = i % 2 == 0 ? R : r;
        px[i] = cx + rad * std::cos(a);
        py[i] = cy + rad * std::sin(a);
    }
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) in = !in;
    }
    return in;
}

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// One sample of the medal at (x, y) in a unit square (0..1, y down): its
// colour and whether it is covered at all.
bool sample(int index, float x, float y, Rgb& out) {
    const Metal& m = kMetals[static_cast<size_t>(index)];
    const float dx = x - 0.5f, dy = y - 0.5f;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 0.47f) return false;
    // Light from the top left across the rim; the face a little darker
    // toward the bottom, as a dish of metal.
    const float across = std::clamp(0.5f + (-dx - dy) * 1.1f, 0.f, 1.f);
    if (d > 0.39f) {
        out = mix(m.dark, m.light, across);
        if (d > 0.455f) out = mix(out, m.dark, 0.6f);  // the outer edge
        return true;
    }
    if (d > 0.37f) {  // the groove between rim and face
        out = mix(m.dark, m.face, 0.3f);
        return true;
    }
    out = mix(m.face, m.light, std::clamp(0.35f - dy * 0.9f - dx * 0.4f, 0.f, 1.f) * 0.55f);
    // index + 1 stars: one large in the middle, or a row of smaller ones on an arc.
    const int stars = index + 1;
    const float starR = stars == 1 ? 0.22f : stars <= 3 ? 0.12f : 0.085f;
    for (int s = 0; s < stars; ++s) {
        float cx = 0.5f, cy = 0.5f;
        if (stars > 1) {
            const float spread = stars <= 3 ? 0.55f : 0.95f;  // radians either side of the top
            const float a = -kPi / 2.f + spread * (2.f * static_cast<float>(s) / static_cast<float>(stars - 1) - 1.f);
            cx = 0.5f + 0.2f * std::cos(a);
            cy = 0.56f + 0.2f * std::sin(a) + (stars > 3 ? 0.06f : 0.f);
        }
        if (inStar(x, y, cx, cy, starR)) {
            out = mix({1.f, 0.98f, 0.88f}, m.light, 0.25f);
            if (inStar(x, y, cx + starR * 0.06f, cy + starR * 0.08f, starR * 0.8f) == false)
                out = mix(out, m.dark, 0.35f);  // the star's shaded lower edge
            return true;
        }
    }
    return true;
}

}  // namespace

std::vector<uint8_t> drawBadge(int index, int size) {
    index = std::clamp(index, 0, kBadgeCount - 1);
    size = std::max(1, size);
    std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
    // Four by four samples a pixel: smooth edges without a blur.
    constexpr int kSub = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0.f, g = 0.f, b = 0.f;
            int covered = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    Rgb c;
                    const float u = (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSub) / static_cast<float>(size);
                    const float v = (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSub) / static_cast<float>(size);
                    if (!sample(index, u, v, c)) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    ++covered;
                }
            if (covered == 0) continue;
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
            const float n = static_cast<float>(covered);
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(r / n, 0.f, 1.f) * 255.f));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(g / n, 0.f, 1.f) * 255.f));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(b / n, 0.f, 1.f) * 255.f));
            p[3] = static_cast<uint8_t>(std::lround(n / (kSub * kSub) * 255.f));
        }
    return px;
}

}  // namespace vk
