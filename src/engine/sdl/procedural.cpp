/*
 * Paints one repeat of a floor pattern and traces the silhouette of a skyline, both from a
 * stateless integer hash. The hash feeds noise, noise is summed by fbm, and makePatternPixels
 * computes each pixel on its own from these and its position. skylineOutline either samples waves
 * at even steps or lays blocks from left to right, with hash values choosing their sizes. No
 * random state is carried between calls, so changing a seed constant changes the look of what is
 * drawn with it.
 */
#include "engine/sdl/procedural.h"

#include <algorithm>
#include <cmath>

namespace vk::sdl {

namespace {

// Each xor-shift and each multiplication by an odd constant can be undone modulo 2^32, so
// different inputs give different results; 0 maps to 0.
uint32_t mix32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
float rnd(uint32_t x) { return static_cast<float>(mix32(x) & 0xffffff) / static_cast<float>(0xffffff); }

// Smooth value noise on a wrapping lattice of `cells` per side (so the
// texture tiles).
float noise(float x, float y, int cells, uint32_t seed) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    auto at = [&](int i, int j) {
        // The second modulo brings negative indices into range: with 8 cells, -1 becomes 7, and 8
        // becomes 0. cells must be above zero.
        i = ((i % cells) + cells) % cells;
        j = ((j % cells) + cells) % cells;
        return rnd(seed + static_cast<uint32_t>(i * 7919 + j * 104729));
    };
    // Eases the blend so its slope is zero at the lattice points, which hides the cell edges: 0.25
    // becomes 0.15625 and 0.5 stays 0.5.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    float b = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return a + (b - a) * sy;
}

// Three octaves, each with twice the cells and half the weight; whole cell counts keep every
// octave wrapping at u = 1. The weights 0.5 + 0.25 + 0.125 make 0.875, so the final division
// brings the result back to 0..1.
float fbm(float u, float v, int cells, uint32_t seed) {
    float s = 0.f, amp = 0.5f;
    for (int o = 0; o < 3; ++o) {
        s += noise(u * cells, v * cells, cells, seed + o * 31) * amp;
        cells *= 2;
        amp *= 0.5f;
    }
    return s / 0.875f;
}

Color lerpC(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.f};
}
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.f}; }

// Distance to the nearest line of a grid of `n` cells per side, in cell units.
float lineDist(float u, int n) {
    // Runs from 0 on a line to 0.5 in mid-cell: u = 0.48 with n = 2 gives a fraction of 0.96 and a
    // distance of 0.04.
    float f = u * n - std::floor(u * n);
    return std::min(f, 1.f - f);
}

}  // namespace

std::vector<uint8_t> makePatternPixels(SurfacePattern p, Color a, Color b, int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at pixel centres keeps u and v between 0 and 1 without touching either, so
            // the cell indices cast from them below stay in range. A size of 4 gives 0.125, 0.375,
            // 0.625 and 0.875.
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float grain = fbm(u, v, 8, 11) - 0.5f;
            Color c = a;
            switch (p) {
                case SurfacePattern::None: break;
                case SurfacePattern::Tiles: {
                    // Two by two square tiles, each a little different, with grout.
                    int ti = static_cast<int>(u * 2), tj = static_cast<int>(v * 2);
                    float k = 0.92f + 0.16f * rnd(static_cast<uint32_t>(ti * 3 + tj * 5 + 1));
                    c = shade(a, k + grain * 0.12f);
                    float d = std::min(lineDist(u, 2), lineDist(v, 2));
                    if (d < 0.03f) c = b;
                    break;
                }
                case SurfacePattern::Checker: {
                    // An even number of squares per side keeps the alternation going across the
                    // edge of the repeat.
                    bool odd = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2;
                    c = shade(odd ? b : a, 1.f + grain * 0.1f);
                    break;
                }
                case SurfacePattern::Planks: {
                    // Boards along u, staggered joints, wood grain.
                    int row = static_cast<int>(v * 4);
                    // Shifts each row of boards by up to half a repeat. The joint falls where uu
                    // passes 1, so an offset of 0.3 puts it at u = 0.7, where col also changes
                    // from 0 to 1.
                    float off = rnd(static_cast<uint32_t>(row + 17)) * 0.5f;
                    float uu = u + off;
                    int col = static_cast<int>(uu * 1.f);
                    float k = 0.85f + 0.25f * rnd(static_cast<uint32_t>(row * 13 + col + 5));
                    float ring = 0.5f + 0.5f * std::sin((v * 4 - row) * 18.f + fbm(uu, v, 4, 3) * 9.f);
                    c = shade(lerpC(a, b, ring * 0.25f), k);
                    if (lineDist(v, 4) < 0.05f || (uu - std::floor(uu)) < 0.008f) c = shade(b, 0.6f);
                    break;
                }
                case SurfacePattern::Stone: {
                    // Irregular flagstones: cells of a jittered grid, nearest-seed distance.
                    const int n = 3;
                    float best = 9.f, second = 9.f;
                    uint32_t id = 0;
                    // Seeds are visited one cell beyond each side, and the modulo gives those the
                    // hash of the opposite side (i = -1 uses 2), so stones cut by the edge
                    // continue on the next repeat.
                    for (int j = -1; j <= n; ++j)
                        for (int i = -1; i <= n; ++i) {
                            uint32_t h = static_cast<uint32_t>(((i + n) % n) * 31 + ((j + n) % n) * 57);
                            float sx = (i + 0.2f + 0.6f * rnd(h + 1)) / n, sy = (j + 0.2f + 0.6f * rnd(h + 2)) / n;
                            float d = std::hypot(u - sx, v - sy);
                            if (d < best) {
                                second = best;
                                best = d;
                                id = h;
                            } else if (d < second) {
                                second = d;
                            }
                        }
                    float k = 0.85f + 0.25f * rnd(id + 9);
                    c = shade(a, k + grain * 0.25f);
                    // Near a border between two stones the nearest and second-nearest seeds are
                    // almost equally far, so a small difference marks the joint.
                    if (second - best < 0.018f) c = b;
                    break;
                }
                case SurfacePattern::Sand: {
                    // Six whole waves over v meet at the edge of the repeat; the noise shifts them
                    // by up to 0.4 of it, which bends the ripples.
                    float ripple = 0.5f + 0.5f * std::sin((v + fbm(u, v, 2, 7) * 0.4f) * 6.2831853f * 6.f);
                    c = shade(lerpC(a, b, ripple * 0.35f), 1.f + grain * 0.18f);
                    break;
                }
                case SurfacePattern::Grid: {
                    c = shade(a, 1.f + grain * 0.08f);
                    float d = std::min(lineDist(u, 4), lineDist(v, 4));
                    if (d < 0.04f) c = b;
                    else if (d < 0.09f) c = lerpC(a, b, 0.3f);
                    break;
                }
                case SurfacePattern::Hex: {
                    // Hexagonal cells: distance to the nearest centre of two offset lattices.
                    const float sx = 2.f, sy = 3.4641016f;
                    auto cell = [&](float ox, float oy) {
                        float qx = u * sx * 2.f - ox, qy = v * sy - oy;
                        float cx = std::round(qx / 2.f) * 2.f, cy = std::round(qy / sy * 1.f) * sy;
                        return std::hypot(qx - cx, (qy - cy) * 1.0f);
                    };
                    float d = std::min(cell(0.f, 0.f), cell(1.f, sy * 0.5f));
                    c = shade(a, 1.f + grain * 0.15f);
                    // Edges between neighbours lie 1 from a centre and corners about 1.155, so
                    // everything outside a disc of radius 0.92 takes the joint colour.
                    if (d > 0.92f) c = b;
                    break;
                }
                case SurfacePattern::Plates: {
                    // Riveted metal plates.
                    c = shade(a, 0.95f + grain * 0.2f + 0.05f * std::sin(u * 60.f));
                    float d = std::min(lineDist(u, 2), lineDist(v, 2));
                    if (d < 0.02f) c = b;
                    float ru = u * 2 - std::floor(u * 2), rv = v * 2 - std::floor(v * 2);
                    for (float cu : {0.08f, 0.92f})
                        for (float cv : {0.08f, 0.92f})
                            if (std::hypot(ru - cu, rv - cv) < 0.025f) c = shade(b, 1.6f);
                    break;
                }
                case SurfacePattern::Grass: {
                    float n2 = fbm(u, v, 16, 23);
                    c = lerpC(a, b, std::clamp(n2 * 1.4f - 0.3f, 0.f, 1.f));
                    c = shade(c, 1.f + grain * 0.2f);
                    break;
                }
                case SurfacePattern::Rings: {
                    // Concentric bands about the middle of the repeat, for arenas.
                    float r = std::hypot(u - 0.5f, v - 0.5f);
                    float band = 0.5f + 0.5f * std::cos(r * 6.2831853f * 3.f);
                    c = shade(lerpC(a, b, band * 0.5f), 1.f + grain * 0.1f);
                    break;
                }
            }
            uint8_t* o = &px[(static_cast<size_t>(y) * size + x) * 4];
            // Clamping comes before the cast because shade can push a channel past 1, and a float
            // outside the byte's range has no defined conversion. 0.5 becomes 127.
            o[0] = static_cast<uint8_t>(std::clamp(c.r, 0.f, 1.f) * 255.f);
            o[1] = static_cast<uint8_t>(std::clamp(c.g, 0.f, 1.f) * 255.f);
            o[2] = static_cast<uint8_t>(std::clamp(c.b, 0.f, 1.f) * 255.f);
            o[3] = 255;
        }
    return px;
}

std::vector<Vec2> skylineOutline(const SkylineLayer& l, float span) {
    std::vector<Vec2> out;
    const float H = std::max(l.height, 0.f);
    const uint32_t seed = l.seed * 7919u + 13u;
    // Every point goes through here, so no outline drops below zero, even where the wave sums turn
    // negative.
    auto push = [&](float z, float h) { out.push_back({z, std::max(h, 0.f)}); };
    auto smooth = [&](float z, float freq, float amp) {
        // A sum of waves with a seeded phase: rolling ground.
        float s = 0.f, f = freq, a = amp;
        for (int o = 0; o < 4; ++o) {
            s += std::sin(z * f + rnd(seed + o) * 6.28f) * a;
            f *= 2.03f;
            a *= 0.5f;
        }
        return s;
    };
    switch (l.kind) {
        case SkylineKind::Mountains:
        case SkylineKind::Hills: {
            const bool hills = l.kind == SkylineKind::Hills;
            const float step = hills ? 3.f : 2.f;
            for (float z = -span; z <= span; z += step) {
                // abs folds the negative waves upward and leaves sharp creases for valleys, while
                // hills keep the plain sum. Adding 5000 keeps the value cast to unsigned from
                // going negative for z down to about -1666.
                float h = hills ? H * (0.55f + smooth(z, 0.03f, 0.35f))
                                : H * (0.5f + std::abs(smooth(z, 0.025f, 0.55f)) * 0.9f - 0.15f * rnd(seed + static_cast<uint32_t>(z * 3.f + 5000)));
                push(z, h);
            }
            break;
        }
        case SkylineKind::Waves:
            for (float z = -span; z <= span; z += 2.f) push(z, H * (0.15f + 0.1f * std::sin(z * 0.3f) + smooth(z, 0.05f, 0.05f)));
            break;
        default: {
            // Blocks from left to right: buildings, spires, trees, crystals, domes.
            float z = -span;
            uint32_t i = 0;
            const float base = l.kind == SkylineKind::Crystals ? 0.1f * H : 0.06f * H;
            // Every case must advance z before its continue, which goes on with this loop. The
            // test is made only where a block starts, so the last block can reach past span.
            while (z < span) {
                float w = 0.f, h = 0.f;
                // Each block has three hash values of its own (block 1 takes seed + 3 to seed +
                // 5); using a fourth would need a wider stride.
                float r0 = rnd(seed + i * 3), r1 = rnd(seed + i * 3 + 1), r2 = rnd(seed + i * 3 + 2);
                ++i;
                switch (l.kind) {
                    case SkylineKind::City: {
                        w = 5.f + 9.f * r0;
                        h = H * (0.3f + 0.7f * r1);
                        push(z, base);
                        push(z, h);
                        if (r2 > 0.7f) {  // an antenna or a stepped top
                            push(z + w * 0.45f, h);
                            push(z + w * 0.45f, h + H * 0.12f);
                            push(z + w * 0.55f, h + H * 0.12f);
                            push(z + w * 0.55f, h);
                        }
                        push(z + w, h);
                        push(z + w, base);
                        z += w + 0.6f * r2;
                        continue;
                    }
                    case SkylineKind::Chimneys: {
                        w = 8.f + 10.f * r0;
                        h = H * (0.25f + 0.3f * r1);
                        push(z, base);
                        push(z, h);
                        // A saw-tooth roof, then a tall chimney.
                        push(z + w * 0.3f, h + H * 0.1f);
                        push(z + w * 0.3f, h);
                        push(z + w * 0.6f, h + H * 0.1f);
                        push(z + w * 0.6f, h);
                        if (r2 > 0.35f) {
                            push(z + w * 0.72f, h);
                            // r2 is above 0.35 here, so the chimney top lies between 0.87 and 1.0
                            // of H, over a roof that reaches 0.65 of H at most.
                            push(z + w * 0.72f, H * (0.8f + 0.2f * r2));
                            push(z + w * 0.8f, H * (0.8f + 0.2f * r2));
                            push(z + w * 0.8f, h);
                        }
                        push(z + w, h);
                        push(z + w, base);
                        z += w + 2.f * r2;
                        continue;
                    }
                    case SkylineKind::Spires:
                    case SkylineKind::Crystals: {
                        const bool cr = l.kind == SkylineKind::Crystals;
                        w = cr ? 3.f + 6.f * r0 : 2.f + 4.f * r0;
                        h = H * (0.35f + 0.65f * r1);
                        push(z, base);
                        push(z + w * (cr ? 0.2f + 0.6f * r2 : 0.5f), h);
                        push(z + w, base);
                        // Crystals advance by 0.7 of their width, so each starts inside the one
                        // before; spires leave a gap of up to twice their width.
                        z += w * (cr ? 0.7f : 1.f + 2.f * r2);
                        continue;
                    }
                    case SkylineKind::Trees: {
                        w = 4.f + 7.f * r0;
                        h = H * (0.4f + 0.6f * r1);
                        for (int k = 0; k <= 6; ++k) {
                            float a = 3.14159265f * k / 6.f;
                            push(z + w * 0.5f - std::cos(a) * w * 0.5f, base + (h - base) * std::pow(std::sin(a), 0.6f));
                        }
                        z += w * (0.6f + 0.5f * r2);
                        continue;
                    }
                    case SkylineKind::Domes: {
                        w = 10.f + 12.f * r0;
                        h = H * (0.35f + 0.4f * r1);
                        push(z, base);
                        push(z, h * 0.6f);
                        for (int k = 0; k <= 8; ++k) {
                            float a = 3.14159265f * k / 8.f;
                            // The arc spans the middle 0.8 of the width and climbs from 0.6 h to
                            // h, reaching its top at k = 4, where the spire can stand.
                            push(z + w * 0.5f - std::cos(a) * w * 0.4f, h * 0.6f + std::sin(a) * h * 0.4f);
                            if (k == 4 && r2 > 0.4f) {  // a spire on the top
                                push(z + w * 0.5f, h + H * 0.25f);
                                push(z + w * 0.5f + 0.3f, h);
                            }
                        }
                        push(z + w, h * 0.6f);
                        push(z + w, base);
                        z += w + 3.f * r2;
                        continue;
                    }
                    case SkylineKind::Pagodas: {
                        w = 9.f + 6.f * r0;
                        h = H * (0.5f + 0.5f * r1);
                        // Three tiers for r2 below 0.5 and four from there on; five only when r2
                        // is exactly 1.
                        const int tiers = 3 + static_cast<int>(r2 * 2.f);
                        push(z, base);
                        // Up the left side tier by tier (each roof flares out), then down the right.
                        for (int t = 0; t < tiers; ++t) {
                            float y0 = base + (h - base) * t / tiers, y1 = base + (h - base) * (t + 1) / tiers;
                            float in = w * 0.08f * t;
                            // The eave sits 0.06 w outside the tier's side and the wall top 0.06 w
                            // inside: with w = 10 and t = 1, in is 0.8 and the points are at z +
                            // 0.2 and z + 1.4.
                            push(z + in - w * 0.06f, y0 + (y1 - y0) * 0.55f);
                            push(z + in + w * 0.06f, y1);
                        }
                        push(z + w * 0.5f, h + H * 0.12f);
                        // Mirrors the climb in reverse, wall top before eave, so the line runs on
                        // down from the peak; the same numbers give z + 8.6 and z + 9.8.
                        for (int t = tiers - 1; t >= 0; --t) {
                            float y0 = base + (h - base) * t / tiers, y1 = base + (h - base) * (t + 1) / tiers;
                            float in = w * 0.08f * t;
                            push(z + w - in - w * 0.06f, y1);
                            push(z + w - in + w * 0.06f, y0 + (y1 - y0) * 0.55f);
                        }
                        push(z + w, base);
                        z += w + 4.f + 10.f * r2;
                        continue;
                    }
                    default:
                        // A kind without a case of its own ends the loop here and gets an empty
                        // outline.
                        z = span;
                        break;
                }
            }
            break;
        }
    }
    return out;
}

}  // namespace vk::sdl
