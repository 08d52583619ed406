/*
 * Builds a fighter's skinned mesh in code from a description of its looks. buildFighterLook()
 * measures where the bones rest and gives the mesh component a builder, which calls
 * makeFighterMesh() with a detail level. That function runs the Body methods one after another;
 * they append tubes, ellipsoids and cones to one shared MeshBuilder, and finish() must come last
 * because it computes the normals and moves the data out. readLookStyle() fills the part names
 * from JSON, and Body compares those same strings to choose shapes and colours. Bone numbers, bone
 * names, rest positions and bind matrices all share one order.
 */
#include "fighter/fighter_look.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace vk {

namespace {

using nlohmann::json;

// The order must match lookBoneNames(): these numbers are stored in the vertices and index the
// bone list and the bind matrices. makeFighterMesh() also uses Head as a plain 5.
enum Bone { Root, Hips, Spine, Chest, Neck, Head, UArmL, LArmL, UArmR, LArmR, ULegL, LLegL, AnkL, ULegR, LLegR, AnkR };

// Which bones a vertex follows: a by w, b by the rest.
struct Bw {
    int a = Root, b = Root;
    float w = 1.f;
};
// Both slots name the same bone, so the vertex is rigid whatever is made of the second slot.
Bw only(int bone) { return {bone, bone, 1.f}; }

// A joint of a vertical chain at rest: above it the vertex follows `above`,
// below it `below`, and across +-zone it blends, which is what keeps a bent
// knee or elbow in one piece.
struct Joint {
    float y;
    int above, below;
    float zone;
};
// Joints must be listed from top to bottom with zones that don't overlap, because the first one
// that matches wins. With the elbow at 1.19 and zone 0.045, y 1.19 gives (1.19 - 1.145) / 0.09 =
// 0.5, half upper and half lower arm; from 1.235 up the upper arm has it all. Below the last zone
// the last joint's lower bone is used, and an empty list gives Root.
Bw chain(float y, std::initializer_list<Joint> joints) {
    const Joint* last = nullptr;
    for (const Joint& j : joints) {
        if (y >= j.y + j.zone) return only(j.above);
        if (y > j.y - j.zone) return {j.above, j.below, (y - (j.y - j.zone)) / (2.f * j.zone)};
        last = &j;
    }
    return last ? only(last->below) : only(Root);
}

// Channels are capped at 1 and alpha is set to 1, so a caller that wants alpha 0 has to set it
// after this call.
Color scaled(Color c, float k) { return {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), 1.f}; }

// One ring of a tube: centre, radii along the part's two side axes, the
// roundness (2 an ellipse, higher boxier), colour and bones.
struct Ring {
    Vec3 c;
    float ru, rv;
    Color col;
    Bw bw;
    float power = 2.f;
};

class MeshBuilder {
public:
    // The scale is applied in add() alone, so all sizes handed to the shape methods are in the
    // unscaled metres of the profiles.
    MeshBuilder(float scale, bool coarse) : s_(scale), coarse_(coarse) {}
    bool coarse() const { return coarse_; }

    // Rings joined into a tube, closed at either end by a fan; a change of
    // colour between two rings gets a seam of its own so the colours do not
    // smear. `arc` below 1 leaves the front open (coat tails).
    void tube(const std::vector<Ring>& rings, Vec3 u, Vec3 v, int segs, bool capStart, bool capEnd, float arc = 1.f) {
        // A single ring has no sides to join, so nothing is added. In coarse mode the segment
        // count falls to three fifths but not below 5: 14 becomes 8, and 8 becomes 5.
        if (rings.size() < 2) return;
        if (coarse_) segs = std::max(5, segs * 3 / 5);
        const bool open = arc < 0.999f;
        // A closed ring comes back to its first vertex, while an open one needs a last column of
        // its own: 14 segments make 15 vertices and 14 quads.
        const int cols = open ? segs + 1 : segs;
        // Wind the sides so that their faces look outwards whichever way the rings run.
        flip_ = glm::dot(glm::cross(axis(rings), v), u) < 0.f;
        // Index of the first vertex of the ring to join from, or -1 when there is none, as at the
        // start and just after a seam.
        int prev = -1;
        Color prevCol{};
        for (size_t i = 0; i < rings.size(); ++i) {
            const Ring& r = rings[i];
            if (prev >= 0 && !(r.col == prevCol)) {
                // Close the band in the old colour at this ring, start the new one here.
                Ring seam = r;
                // The seam ring and the new ring lie at the same place but share no vertices. So
                // finish() also keeps their normals apart, and the shading breaks with the colour
                // there.
                seam.col = prevCol;
                int k = ring(seam, u, v, segs, arc);
                join(prev, k, cols, open);
                prev = -1;
            }
            int k = ring(r, u, v, segs, arc);
            if (prev >= 0) join(prev, k, cols, open);
            prev = k;
            prevCol = r.col;
            // The fans hang on the ring in its own colour, after any seam, and point away from the
            // tube along its overall axis. An open tube never gets one, as its ring has a gap.
            if (i == 0 && capStart && !open) fan(k, cols, r, -axis(rings), true);
            if (i + 1 == rings.size() && capEnd && !open) fan(k, cols, r, axis(rings), false);
        }
    }

    // An ellipsoid with radii along the given axes (rotated by `rot`).
    void ellipsoid(Vec3 c, Vec3 radii, Color col, Bw bw, int segs = 10, int rows = 7, const Mat4& rot = Mat4(1.f)) {
        const float pi = 3.14159265f;
        if (coarse_) segs = std::max(5, segs * 3 / 5), rows = std::max(3, rows * 3 / 5);
        // The grid has rows + 1 rings of segs vertices, and the last column wraps to the first. At
        // the poles a whole ring falls on one point; the triangles that collapse there have next
        // to no area, so they hardly weigh in the normals.
        const uint32_t first = static_cast<uint32_t>(v_.size());
        flip_ = false;
        for (int j = 0; j <= rows; ++j) {
            const float ph = pi * j / rows;
            for (int i = 0; i < segs; ++i) {
                const float th = 2.f * pi * i / segs;
                Vec3 d(std::sin(ph) * std::cos(th), std::cos(ph), std::sin(ph) * std::sin(th));
                // The rotation is applied to the offset before the centre is added, so the shape
                // turns in place.
                Vec3 p = Vec3(rot * Vec4(d * radii, 0.f)) + c;
                add(p, col, bw);
            }
        }
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < segs; ++i) {
                uint32_t a = first + j * segs + i, b = first + j * segs + (i + 1) % segs;
                uint32_t c2 = a + segs, d = b + segs;
                tri(a, b, c2);
                tri(b, d, c2);
            }
    }

    // A cone (a spike of hair) from base to tip.
    void cone(Vec3 base, Vec3 tip, float radius, Color col, Bw bw) {
        // Base and tip must differ, or the direction has no length to normalise by.
        Vec3 ax = glm::normalize(tip - base);
        // The helper axis must not run along the cone, or the cross product would vanish; a steep
        // cone, with |y| of 0.9 or more, takes x instead of y.
        Vec3 ref = std::abs(ax.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        Vec3 u = glm::normalize(glm::cross(ax, ref)), v = glm::cross(ax, u);
        // The first ring lies half a radius behind the base, which sinks the root into the head.
        // The tip keeps 0.08 of the radius, so the last ring still has a width to close.
        tube({{base - ax * radius * 0.5f, radius * 0.6f, radius * 0.6f, col, bw},
              {base, radius, radius, col, bw},
              {tip, radius * 0.08f, radius * 0.08f, col, bw}},
             u, v, 7, true, true);
    }

    float s() const { return s_; }
    // Call it once, after the last part: the vertex and index lists are moved into the result.
    SkinMeshData finish() {
        // Smooth normals from the faces around each vertex (area weighted);
        // parts never share vertices, so each keeps its own outline.
        for (auto& x : v_) x.normal = Vec3(0.f);
        for (size_t i = 0; i + 2 < idx_.size(); i += 3) {
            SkinVertex &a = v_[idx_[i]], &b = v_[idx_[i + 1]], &c = v_[idx_[i + 2]];
            // Left unnormalised on purpose of the weighting: the length of the cross product is
            // twice the triangle's area, so large faces count for more.
            Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n, b.normal += n, c.normal += n;
        }
        for (auto& x : v_) {
            float l = glm::length(x.normal);
            // A vertex whose faces have no area or cancel out would divide by zero; it gets
            // straight up instead.
            x.normal = l > 1e-12f ? x.normal / l : Vec3(0, 1, 0);
        }
        SkinMeshData d;
        d.vertices = std::move(v_);
        d.indices = std::move(idx_);
        return d;
    }

private:
    // Direction from the first ring to the last, whatever bends lie between. If both centres
    // coincide it falls back to up, so that the winding test and the caps still have a unit
    // vector.
    static Vec3 axis(const std::vector<Ring>& r) {
        Vec3 d = r.back().c - r.front().c;
        float l = glm::length(d);
        return l > 1e-6f ? d / l : Vec3(0, 1, 0);
    }
    void add(Vec3 p, Color col, Bw bw) {
        SkinVertex x;
        x.position = p * s_;
        x.color = col;
        x.bone[0] = static_cast<uint8_t>(bw.a);
        x.bone[1] = static_cast<uint8_t>(bw.b);
        x.weight = bw.w;
        v_.push_back(x);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) {
        // flip_ is shared state: tube() and ellipsoid() set it before adding triangles, and
        // swapping two corners turns the face round.
        if (flip_)
            idx_.insert(idx_.end(), {a, c, b});
        else
            idx_.insert(idx_.end(), {a, b, c});
    }
    int ring(const Ring& r, Vec3 u, Vec3 v, int segs, float arc) {
        // Returns the index of the ring's first vertex, which join() and fan() count on from. For
        // the coat's arc of 0.62 the angles start at 0.88 pi and span 1.24 pi. The middle is 1.5
        // pi, straight behind when v is +z, and a gap of 0.76 pi stays open in front.
        const float pi = 3.14159265f;
        const int first = static_cast<int>(v_.size());
        const bool open = arc < 0.999f;
        const int n = open ? segs + 1 : segs;
        // An open ring spans the back: from one side round behind to the other.
        const float start = open ? pi * (1.5f - arc) : 0.f, span = 2.f * pi * arc;
        for (int i = 0; i < n; ++i) {
            float th = start + span * i / segs;
            float c = std::cos(th), sn = std::sin(th);
            // The exponent makes a superellipse. Power 2 gives e = 1, a plain ellipse; power 3
            // gives e = 0.667, which moves the 45 degree point from 0.707 to 0.794 of each radius
            // while the points on the axes stay put. The sign is taken off first and put back,
            // since a negative base with a fractional exponent yields NaN.
            float e = 2.f / r.power;
            float cu = std::copysign(std::pow(std::abs(c), e), c), cv = std::copysign(std::pow(std::abs(sn), e), sn);
            add(r.c + u * (r.ru * cu) + v * (r.rv * cv), r.col, r.bw);
        }
        return first;
    }
    // Both rings must have the same number of columns. Each quad between them becomes two
    // triangles, and an open ring has one quad fewer than it has columns.
    void join(int a, int b, int cols, bool open) {
        const int n = open ? cols - 1 : cols;
        for (int i = 0; i < n; ++i) {
            int i2 = open ? i + 1 : (i + 1) % cols;
            uint32_t p = a + i, q = a + i2, r = b + i, t = b + i2;
            tri(p, r, q);
            tri(q, r, t);
        }
    }
    void fan(int ringStart, int cols, const Ring& r, Vec3 out, bool reverse) {
        const uint32_t centre = static_cast<uint32_t>(v_.size());
        // The centre is pushed out by 0.35 of the smaller radius, so the cap is a low dome: a
        // radius of 0.05 rises 0.0175. The rim reuses the ring's vertices, which lets the normals
        // round over the edge.
        add(r.c + out * std::min(r.ru, r.rv) * 0.35f, r.col, r.bw);
        (void)reverse;
        for (int i = 0; i < cols; ++i) {
            uint32_t a = ringStart + i, b = ringStart + (i + 1) % cols;
            // The winding is chosen per triangle by comparing its normal with the outward
            // direction, so the caps don't depend on flip_.
            Vec3 n = glm::cross(v_[a].position - v_[centre].position, v_[b].position - v_[centre].position);
            if (glm::dot(n, out) >= 0.f)
                idx_.insert(idx_.end(), {centre, a, b});
            else
                idx_.insert(idx_.end(), {centre, b, a});
        }
    }

    float s_;
    bool coarse_ = false;
    bool flip_ = false;
    std::vector<SkinVertex> v_;
    std::vector<uint32_t> idx_;
};

// --- the body, in metres of the rig at rest (x left, y up, z forward) ---------

struct Body {
    // Holds references, so the look and the builder must outlive it. Build and bulk factors change
    // girths and sideways or depth offsets; the heights that have to match the joints stay fixed.
    const FighterLook& look;
    const LookStyle& st;
    MeshBuilder& m;
    float bulk;

    Color top() const { return look.body; }
    Color bottom() const { return look.trim; }

    void torso() {
        // Shoulders, waist and hips each widen their own rows of the profile. Shoulders 1.2 with
        // bulk 1 give 1.272, so the half width at 1.31 is 0.185 * 1.272 = 0.235. The hip factor
        // widens sideways but not in depth.
        const float sh = st.shoulders * bulk * 1.06f, wa = st.waist * bulk, hp = st.hips * bulk;
        const bool bare = st.top == "bare" || st.top.empty();
        const bool armor = st.top == "armor";
        const Color up = bare ? look.skin : top();
        const Color belt = st.belt ? look.accent : up;
        auto bw = [](float y) {
            return chain(y, {{1.52f, Neck, Chest, 0.03f}, {1.27f, Chest, Spine, 0.06f}, {1.05f, Spine, Hips, 0.06f}});
        };
        // These two heights are also rows of the profile below, which gives the belt clean edges.
        const float beltLo = 0.975f, beltHi = 1.035f;
        struct P {
            float y, rx, rz, dz;
        };
        // Crotch to the base of the neck.
        const P prof[] = {{0.80f, 0.07f, 0.06f, 0.f},      {0.84f, 0.145f * hp, 0.10f, 0.f},
                          {0.90f, 0.165f * hp, 0.115f, 0.f}, {beltLo, 0.158f * hp, 0.112f, 0.f},
                          {beltHi, 0.148f * wa, 0.108f * wa, 0.f}, {1.10f, 0.145f * wa, 0.11f * wa, 0.005f},
                          {1.20f, 0.162f * sh, 0.118f * sh, 0.01f}, {1.31f, 0.185f * sh, 0.125f * sh, 0.012f},
                          {1.41f, 0.19f * sh, 0.115f * sh, 0.005f}, {1.47f, 0.165f * sh, 0.095f, 0.f},
                          {1.52f, 0.075f, 0.065f, 0.f}};
        std::vector<Ring> rings;
        for (const P& p : prof) {
            // A ring's colour holds from its height up to the next ring, because tube() ends the
            // old colour at the new ring. So 0.90 is trim, 0.975 starts the belt and 1.035 starts
            // the top; the 0.001 keeps rounding from putting an edge row in the band below it.
            // Without a belt its colour equals the top's and no seam arises.
            Color c = p.y < beltLo - 0.001f ? bottom() : p.y < beltHi - 0.001f ? belt : up;
            float k = (st.belt && p.y >= beltLo - 0.001f && p.y < beltHi - 0.001f) ? 1.035f : 1.f;
            if (armor && p.y > 1.15f) k *= 1.06f;
            rings.push_back({{0.f, p.y, p.dz}, p.rx * k, p.rz * k, c, bw(p.y), 2.6f});
        }
        m.tube(rings, {1, 0, 0}, {0, 0, 1}, 14, true, true);

        // Neck.
        const Color neckC = look.skin;
        std::vector<Ring> neck;
        // It starts below the top of the torso and ends above the chin at normal head size, so
        // both ends lie inside other parts and need no caps.
        for (float y : {1.46f, 1.53f, 1.60f, 1.67f})
            neck.push_back({{0.f, y, 0.005f}, 0.052f * std::max(0.8f, st.arms * bulk), 0.05f, neckC,
                            chain(y, {{1.61f, Head, Neck, 0.03f}, {1.52f, Neck, Chest, 0.03f}})});
        m.tube(neck, {1, 0, 0}, {0, 0, 1}, 8, false, false);
    }

    void arm(float side) {
        const int ua = side > 0 ? UArmL : UArmR, la = side > 0 ? LArmL : LArmR;
        // Limbs a little heavier than life: a drawn fighter, read from afar.
        const float t = st.arms * bulk * 1.22f, x = 0.21f * side;
        // The top row at 1.53 is above the shoulder zone and so stays with the chest, which keeps
        // the arm attached when it is raised.
        auto bw = [&](float y) { return chain(y, {{1.49f, Chest, ua, 0.035f}, {1.19f, ua, la, 0.045f}}); };
        // Where the sleeve ends and what the forearm wears.
        float sleeve = 1.5f;  // none
        if (st.top == "shirt" || st.top == "gi") sleeve = 1.32f;
        if (st.top == "longsleeve" || st.top == "coat") sleeve = 0.96f;
        const bool flare = st.top == "gi";
        // Height below which the forearm is covered, 0 for no cover. Plain gloves leave the
        // forearm alone and show at the fist.
        const float wrap = st.gloves == "wraps" ? 1.02f : st.gloves == "gauntlets" ? 1.09f : 0.f;
        const Color wrapC = st.gloves == "wraps" ? look.accent : look.trim;
        struct P {
            float y, r;
        };
        const P prof[] = {{1.53f, 0.055f}, {1.47f, 0.072f}, {1.40f, 0.064f}, {1.33f, 0.058f}, {1.25f, 0.05f},
                          {1.19f, 0.046f}, {1.12f, 0.05f},  {1.04f, 0.046f}, {0.97f, 0.04f},  {0.93f, 0.036f}};
        std::vector<Ring> rings;
        // Taken by reference because the cuff test looks at the row after this one; the last row
        // has none and is excluded. With a gi the sleeve ends at 1.32: row 1.33 is inside, 1.25 is
        // not, so an extra ring goes in at 1.315, 8% wider.
        for (const P& p : prof) {
            Color c = look.skin;
            float k = 1.f;
            // The sleeve is tested before the wraps, so a long sleeve hides them down to its end
            // at 0.96. A vest has no sleeve, yet its colour still reaches the top row at 1.53.
            if (p.y >= sleeve && st.top != "bare" && !st.top.empty()) {
                c = top();
                if (flare && p.y < 1.4f) k = 1.25f;
            } else if (wrap > 0.f && p.y < wrap) {
                c = wrapC;
                k = st.gloves == "gauntlets" ? 1.18f : 1.06f;
            }
            rings.push_back({{x, p.y, 0.f}, p.r * t * k, p.r * t * k, c, bw(p.y)});
            // A cuff where the sleeve stops.
            if (p.y >= sleeve && sleeve > 0.95f && sleeve < 1.5f && &p != &prof[9] && (&p + 1)->y < sleeve)
                rings.push_back({{x, sleeve - 0.005f, 0.f}, p.r * t * k * 1.08f, p.r * t * k * 1.08f, top(), bw(sleeve)});
        }
        m.tube(rings, {1, 0, 0}, {0, 0, 1}, 10, true, true);

        // The fist, at the end of the forearm where the strike volume sits.
        Color fistC = st.gloves == "gloves" || st.gloves == "gauntlets" ? look.trim
                      : st.gloves == "wraps"                            ? look.accent
                                                                        : look.skin;
        float fr = st.gloves == "gloves" ? 1.3f : st.gloves == "gauntlets" ? 1.15f : 1.f;
        // The arm factor is held to 0.95..1.3 here, so extreme arms don't give extreme fists: arms
        // 1.6 with bulk 1 make t 1.95, and the fist uses 1.3. It follows the forearm bone alone,
        // as the rig has no hand bone.
        m.ellipsoid({x, 0.885f, 0.012f}, Vec3(0.05f, 0.058f, 0.06f) * fr * std::clamp(t, 0.95f, 1.3f), fistC, only(la), 8, 6);
    }

    void leg(float side) {
        const int ul = side > 0 ? ULegL : ULegR, ll = side > 0 ? LLegL : LLegR, an = side > 0 ? AnkL : AnkR;
        const float t = st.legs * bulk * 1.12f, x = 0.10f * side;
        auto bw = [&](float y) {
            return chain(y, {{0.93f, Hips, ul, 0.05f}, {0.47f, ul, ll, 0.05f}, {0.05f, ll, an, 0.03f}});
        };
        const bool hakama = st.bottom == "hakama", shorts = st.bottom == "shorts", tights = st.bottom == "tights";
        // Height of the shaft; 0 for shoes and bare feet, where the leg keeps its colour or turns
        // to skin further down.
        const float bootTop = st.boots == "boots" ? 0.24f : st.boots == "tall" ? 0.44f : 0.f;
        const float trouserEnd = shorts ? 0.62f : 0.f;
        struct P {
            float y, r;
        };
        const P prof[] = {{1.0f, 0.08f},  {0.9f, 0.092f}, {0.78f, 0.085f}, {0.66f, 0.076f}, {0.55f, 0.066f},
                          {0.47f, 0.06f}, {0.38f, 0.064f}, {0.28f, 0.058f}, {0.18f, 0.048f}, {0.1f, 0.042f},
                          {0.06f, 0.04f}};
        std::vector<Ring> rings;
        for (const P& p : prof) {
            float r = p.r * t;
            Color c = bottom();
            if (tights) r *= 0.93f;
            // The cloth widens towards the floor and never gets narrower than the leg. At 0.47
            // with t 1.12 it is (0.095 + 0.33 * 0.11) * 1.12 = 0.147 against a leg of 0.067. The
            // limit of 1.2 keeps heavy legs from flaring further.
            if (hakama && p.y < 0.8f) r = std::max(r, (0.095f + (0.8f - p.y) * 0.11f) * std::min(t, 1.2f));
            if (p.y < trouserEnd) c = look.skin;
            if (bootTop > 0.f && p.y <= bootTop) {
                c = look.shoes;
                // A lower limit before the 10% keeps the shaft from pinching at the ankle: at 0.18
                // the leg's 0.048 becomes 0.056 * 1.1 = 0.062, times t.
                r = std::max(r, 0.056f * t) * 1.1f;
            } else if (st.boots == "bare" && p.y < 0.2f && !hakama) {
                c = look.skin;
            }
            rings.push_back({{x, p.y, 0.f}, r, r, c, bw(p.y)});
            // Adds a hem between the rows 0.66 and 0.55. The last row lies below the hem height,
            // so looking one row ahead stays inside the table.
            if (shorts && p.y > trouserEnd && (&p + 1)->y < trouserEnd)
                rings.push_back({{x, trouserEnd + 0.005f, 0.f}, r * 1.06f, r * 1.06f, bottom(), bw(trouserEnd)});
        }
        // The upper end is left open because it starts inside the hips; the lower one is closed.
        m.tube(rings, {1, 0, 0}, {0, 0, 1}, 10, false, true);

        // The foot, along +z from the heel; the sole is the floor.
        const bool bare = st.boots == "bare";
        Color footC = bare ? look.skin : look.shoes;
        // Width grows with the leg but height does not. The centres lie about one half-height
        // above zero, such as 0.045 with 0.046, and making h grow would push the sole through the
        // floor.
        const float fw = bare ? 0.9f : 1.f;
        struct F {
            float z, y, w, h;
        };
        const F fp[] = {{-0.075f, 0.05f, 0.03f, 0.03f}, {-0.06f, 0.048f, 0.045f, 0.045f}, {0.0f, 0.045f, 0.05f, 0.046f},
                        {0.07f, 0.038f, 0.05f, 0.036f},  {0.13f, 0.03f, 0.046f, 0.028f},  {0.175f, 0.024f, 0.03f, 0.02f}};
        std::vector<Ring> foot;
        for (const F& f : fp)
            foot.push_back({{x, f.y, f.z}, f.w * fw * std::max(0.9f, t), f.h, footC, only(an), 3.f});
        // These rings run along z, so the side axes are x and y here, unlike the upright parts.
        m.tube(foot, {1, 0, 0}, {0, 1, 0}, 8, true, true);
    }

    // The head: a lathe from chin to crown, the face on its front (+z).
    void head() {
        const float hs = look.head;
        const Vec3 c(0.f, 1.715f, 0.012f);
        const Vec3 R = Vec3(0.088f, 0.112f, 0.1f) * hs;
        std::vector<Ring> rings;
        const int rows = 9;
        for (int i = 0; i <= rows; ++i) {
            // Going from pi to 0 makes the rings rise from chin to crown, the same direction as
            // the other upright tubes.
            float a = 3.14159265f * (1.f - static_cast<float>(i) / rows);  // chin (pi) to crown (0)
            float y = std::cos(a), w = std::sin(a);
            // The end rings would shrink to a point; a small width leaves the caps something to
            // close.
            if (i == 0 || i == rows) w = 0.06f;
            // The jaw narrows and comes forward; the crown sits back a little.
            float jaw = y < 0.f ? 1.f + y * 0.18f : 1.f;
            // Neither offset grows with the head size. At y -0.5 the jaw is 0.91 as wide and lies
            // 0.006 forward; at the crown the ring is 0.01 back.
            float dz = y < 0.f ? -y * 0.012f : -y * 0.01f;
            rings.push_back({c + Vec3(0, y * R.y, dz), w * R.x * jaw, w * R.z, look.skin, only(Head)});
        }
        m.tube(rings, {1, 0, 0}, {0, 0, 1}, 14, true, true);

        // Depth 1 lies on the plain ellipsoid of the head and less is sunk into it. The direction
        // is normalised before the radii stretch it, so its length doesn't matter.
        auto onFace = [&](Vec3 dir, float depth) { return c + glm::normalize(dir) * R * depth; };
        if (m.coarse()) {
            // A shadow or a far-off fighter has no face to show.
            beard(c, R);
            hair(c, R);
            return;
        }
        // Face details carry no ink line (alpha 0 tells the outline pass):
        // a ring round each eye would read as goggles.
        const Color white{0.96f, 0.96f, 0.94f, 0.f}, iris{0.08f, 0.07f, 0.08f, 0.f};
        Color lip = scaled(look.skin, 0.62f), browC = st.hair == "none" || st.hair.empty() ? scaled(look.skin, 0.45f)
                                                                                              : scaled(look.hair, 0.8f);
        // Has to follow scaled(), which sets alpha to 1.
        lip.a = browC.a = 0.f;
        Color nose = look.skin;
        nose.a = 0.f;
        // Ears and nose shape the profile the side camera sees.
        for (float s : {-1.f, 1.f}) m.ellipsoid(onFace({s, -0.05f, -0.05f}, 0.97f), Vec3(0.014f, 0.028f, 0.02f) * hs,
                                                look.skin, only(Head), 6, 4);
        m.ellipsoid(onFace({0.f, -0.08f, 1.f}, 1.0f), Vec3(0.013f, 0.022f, 0.02f) * hs, nose, only(Head), 6, 4);
        float tilt = st.face == "fierce" ? 0.32f : st.face == "stern" ? 0.15f : st.face == "cheerful" ? -0.18f : 0.f;
        for (float s : {-1.f, 1.f}) {
            Vec3 eye = onFace({0.42f * s, 0.08f, 0.9f}, 0.9f);
            m.ellipsoid(eye, Vec3(0.017f, 0.013f, 0.015f) * hs, white, only(Head), 6, 4);
            m.ellipsoid(onFace({0.44f * s, 0.072f, 0.9f}, 0.985f), Vec3(0.01f, 0.011f, 0.008f) * hs, iris, only(Head),
                        5, 3);
            Mat4 rot = glm::rotate(Mat4(1.f), -tilt * s, Vec3(0, 0, 1));
            m.ellipsoid(onFace({0.42f * s, 0.33f, 0.86f}, 1.0f), Vec3(0.027f, 0.0075f, 0.012f) * hs, browC,
                        only(Head), 6, 3, rot);
        }
        float smile = st.face == "cheerful" ? 1.4f : st.face == "fierce" ? 0.9f : 1.f;
        m.ellipsoid(onFace({0.f, -0.5f, 0.86f}, 0.99f), Vec3(0.025f * smile, 0.006f, 0.01f) * hs, lip, only(Head), 6, 3);
        beard(c, R);
        hair(c, R);
    }

    void beard(Vec3 c, Vec3 R) {
        // part() turns "none" into an empty string, so this covers both a missing beard and an
        // unknown one.
        if (st.beard.empty()) return;
        const Color h = look.hair;
        auto at = [&](Vec3 dir, float depth) { return c + glm::normalize(dir) * R * depth; };
        if (st.beard == "full") {
            m.ellipsoid(at({0.f, -0.75f, 0.5f}, 0.92f), Vec3(0.075f, 0.06f, 0.065f) * look.head, h, only(Head), 12, 7);
        } else if (st.beard == "goatee") {
            m.ellipsoid(at({0.f, -0.85f, 0.6f}, 0.98f), Vec3(0.025f, 0.04f, 0.03f) * look.head, h, only(Head), 8, 5);
        } else if (st.beard == "moustache") {
            m.ellipsoid(at({0.f, -0.32f, 0.95f}, 0.98f), Vec3(0.035f, 0.008f, 0.012f) * look.head, h, only(Head), 8, 4);
        }
    }

    void hair(Vec3 c, Vec3 R) {
        const std::string& k = st.hair;
        // Both spellings are accepted, since a style that didn't come through part() may still
        // hold "none".
        if (k.empty() || k == "none") return;
        const Color h = look.hair;
        const float hs = look.head;
        auto cap = [&](float grow) {
            // A larger shell set up and back from the skull. At size 1 it reaches 0.096 forward,
            // short of the face's 0.1, but 0.136 back and 0.100 sideways against 0.088, so hair
            // shows there and the face stays free.
            m.ellipsoid(c + Vec3(0.f, 0.034f, -0.02f) * hs, Vec3(R.x * 1.14f, R.y * 0.98f, R.z * 1.16f) * grow, h,
                        only(Head), 12, 7);
        };
        if (k == "short") {
            cap(1.f);
        } else if (k == "spiky") {
            cap(1.f);
            const Vec3 dirs[] = {{0.f, 1.f, 0.3f},   {0.5f, 0.9f, 0.1f}, {-0.5f, 0.9f, 0.1f}, {0.f, 0.8f, -0.6f},
                                 {0.6f, 0.5f, -0.5f}, {-0.6f, 0.5f, -0.5f}, {0.f, 0.4f, -0.95f}, {0.3f, 1.f, -0.3f}};
            for (Vec3 d : dirs) {
                d = glm::normalize(d);
                // Starts at 0.85 of the surface, inside the cap, so no gap shows at the root.
                Vec3 base = c + Vec3(0.f, 0.03f, -0.016f) * hs + d * R * 0.85f;
                m.cone(base, base + d * 0.085f * hs, 0.03f * hs, h, only(Head));
            }
        } else if (k == "long") {
            cap(1.02f);
            std::vector<Ring> back;
            for (float y : {1.80f, 1.70f, 1.58f, 1.46f, 1.36f}) {
                float z = -0.07f - (1.8f - y) * 0.18f;
                // The upper part turns with the head and the lower end lies on the chest, with the
                // neck between, so long hair bends instead of swinging as one stiff sheet.
                Bw bw = chain(y, {{1.60f, Head, Neck, 0.04f}, {1.5f, Neck, Chest, 0.04f}});
                back.push_back({{0.f, y, z}, 0.095f * hs, 0.045f * hs, h, bw});
            }
            m.tube(back, {1, 0, 0}, {0, 0, 1}, 12, true, true);
        } else if (k == "ponytail") {
            cap(1.f);
            std::vector<Ring> tail;
            const Vec3 p[] = {{0.f, 1.79f, -0.1f}, {0.f, 1.74f, -0.16f}, {0.f, 1.64f, -0.2f}, {0.f, 1.52f, -0.21f}};
            const float r[] = {0.03f, 0.038f, 0.032f, 0.016f};
            // The head size scales how far back the points lie and how thick the tail is, but not
            // their heights. The whole tail follows the head stiffly.
            for (int i = 0; i < 4; ++i) tail.push_back({p[i] * Vec3(1.f, 1.f, hs), r[i] * hs, r[i] * hs, h, only(Head)});
            m.tube(tail, {1, 0, 0}, {0, 0, 1}, 8, true, true);
        } else if (k == "mohawk") {
            m.ellipsoid(c + Vec3(0.f, 0.085f, -0.02f) * hs, Vec3(0.02f, 0.075f, 0.12f) * hs, h, only(Head), 10, 7);
        } else if (k == "bun") {
            cap(1.f);
            m.ellipsoid(c + Vec3(0.f, 0.1f, -0.09f) * hs, Vec3(0.05f) * hs, h, only(Head), 10, 6);
        } else if (k == "topknot") {
            m.ellipsoid(c + Vec3(0.f, 0.02f, -0.02f) * hs, Vec3(R.x * 1.04f, R.y * 0.92f, R.z * 1.06f), h, only(Head),
                        14, 8);
            m.ellipsoid(c + Vec3(0.f, 0.14f, -0.02f) * hs, Vec3(0.032f, 0.05f, 0.032f) * hs, h, only(Head), 8, 6);
        } else if (k == "afro") {
            // Set back and up so that the face stays clear.
            m.ellipsoid(c + Vec3(0.f, 0.06f, -0.05f) * hs, Vec3(0.145f, 0.13f, 0.13f) * hs, h, only(Head), 14, 9);
        } else if (k == "braid") {
            cap(1.f);
            for (int i = 0; i < 5; ++i) {
                float y = 1.70f - i * 0.065f;
                // Same split as for long hair: the beads from 1.70 down to 1.44 pass from head to
                // neck to chest, each 8% of the first one's size smaller than the one before.
                Bw bw = chain(y, {{1.60f, Head, Neck, 0.04f}, {1.5f, Neck, Chest, 0.04f}});
                m.ellipsoid({0.f, y, -0.12f - i * 0.012f}, Vec3(0.03f, 0.04f, 0.03f) * hs * (1.f - i * 0.08f), h, bw, 8,
                            5);
            }
        }
    }

    void extras() {
        const std::string& k = st.extra;
        const float sh = st.shoulders * bulk;
        // Armour brings its own pads, so asking for pads as well adds no second pair. They follow
        // arm and chest half and half, and so rise partly when the arm does.
        if (st.top == "armor" || k == "pads") {
            for (float s : {-1.f, 1.f})
                m.ellipsoid({0.225f * s * std::max(1.f, sh), 1.5f, 0.f}, Vec3(0.09f, 0.05f, 0.085f) * sh,
                            st.top == "armor" ? scaled(look.body, 0.8f) : look.accent,
                            {s > 0 ? UArmL : UArmR, Chest, 0.5f}, 12, 6);
        }
        if (k == "scarf") {
            // The wrap is shared between chest and neck, while its tail hangs from the chest
            // alone.
            m.ellipsoid({0.f, 1.5f, 0.005f}, Vec3(0.1f, 0.04f, 0.09f), look.accent, {Chest, Neck, 0.6f}, 14, 6);
            std::vector<Ring> tail;
            for (float i : {0.f, 1.f, 2.f, 3.f})
                tail.push_back({{0.05f, 1.48f - i * 0.08f, -0.1f - i * 0.05f}, 0.035f, 0.012f, look.accent, only(Chest)});
            m.tube(tail, {1, 0, 0}, {0, 0, 1}, 6, true, true);
        } else if (k == "cape") {
            std::vector<Ring> cape;
            const float ys[] = {1.49f, 1.3f, 1.05f, 0.8f, 0.6f};
            for (float y : ys) {
                // Wider zones than the torso's, 0.1 instead of 0.06, spread the bend over more
                // cloth; they still end before they meet, at 1.17 and 1.15.
                Bw bw = chain(y, {{1.27f, Chest, Spine, 0.1f}, {1.05f, Spine, Hips, 0.1f}});
                float z = -0.13f * sh - (1.49f - y) * 0.12f;
                cape.push_back({{0.f, y, z}, (0.2f + (1.49f - y) * 0.1f) * sh, 0.025f, scaled(look.accent, 0.85f), bw});
            }
            m.tube(cape, {1, 0, 0}, {0, 0, 1}, 10, true, true);
        } else if (k == "sash") {
            for (float s : {1.f}) {
                std::vector<Ring> end;
                for (float i : {0.f, 1.f, 2.f})
                    end.push_back({{0.15f * s, 1.0f - i * 0.09f, 0.04f}, 0.012f, 0.035f, look.accent, only(Hips)});
                m.tube(end, {1, 0, 0}, {0, 0, 1}, 6, true, true);
            }
        }
        if (st.top == "coat") {
            // Tails from the waist to the knees, open in front so that kicks come through.
            std::vector<Ring> tails;
            for (float y : {1.0f, 0.85f, 0.7f, 0.55f})
                tails.push_back({{0.f, y, -0.01f}, (0.175f + (1.f - y) * 0.08f) * st.hips * bulk,
                                 (0.125f + (1.f - y) * 0.08f) * bulk, top(), only(Hips)});
            m.tube(tails, {1, 0, 0}, {0, 0, 1}, 14, false, false, 0.62f);
        }
        // Closed all round and tied to the hips, so it doesn't follow the legs. It flares with the
        // drop: at 0.62 the half width is 0.17 + 0.38 * 0.16 = 0.231 before the hip and bulk
        // factors.
        if (st.bottom == "kilt") {
            std::vector<Ring> kilt;
            for (float y : {1.0f, 0.8f, 0.62f})
                kilt.push_back({{0.f, y, 0.f}, (0.17f + (1.f - y) * 0.16f) * st.hips * bulk,
                                (0.125f + (1.f - y) * 0.14f) * bulk, look.trim, only(Hips)});
            m.tube(kilt, {1, 0, 0}, {0, 0, 1}, 16, false, false);
        }
    }
};

// Names accepted from the data, also listed in the log for an unknown one. A new part needs an
// entry here and a branch in Body; names without a branch of their own, such as "vest" or
// "trousers", get the default shape.
const char* const kHair[] = {"none", "short", "spiky", "long", "ponytail", "mohawk", "bun", "topknot", "afro", "braid"};
const char* const kBeard[] = {"none", "full", "goatee", "moustache"};
const char* const kFace[] = {"calm", "fierce", "stern", "cheerful"};
const char* const kTop[] = {"bare", "vest", "shirt", "longsleeve", "gi", "coat", "armor"};
const char* const kBottom[] = {"trousers", "shorts", "hakama", "tights", "kilt"};
const char* const kGloves[] = {"none", "wraps", "gloves", "gauntlets"};
const char* const kBoots[] = {"bare", "shoes", "boots", "tall"};
const char* const kExtra[] = {"none", "scarf", "cape", "pads", "sash"};

// Ends the reading of the style. Wrong types and out-of-range numbers come here, whereas unknown
// names and keys are logged and skipped.
[[noreturn]] void bad(const std::string& where, const std::string& what) {
    throw std::runtime_error("\"" + where + "\" " + what);
}

// A part name: one we know, or logged and left out ("none").
template <size_t N>
std::string part(const json& j, const std::string& where, const char* const (&known)[N], Log& log,
                 const std::string& path) {
    // An unknown name gives an empty string, which the caller stores, so it replaces the earlier
    // value instead of keeping it.
    if (!j.is_string()) bad(where, "must be a text naming a part");
    std::string v = j.get<std::string>();
    for (const char* k : known)
        if (v == k) return v == "none" ? std::string() : v;
    std::string list;
    for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
    log.line("fighter data \"" + path + "\": " + where + ": no part \"" + v + "\" (known: " + list + "); left out");
    return {};
}

}  // namespace

const std::vector<std::string>& lookBoneNames() {
    // Must stay in the order of Bone, with which these positions are used interchangeably.
    static const std::vector<std::string> names = {"Root",      "Hips",      "Spine",     "Chest",
                                                   "Neck",      "Head",      "UpperArmL", "LowerArmL",
                                                   "UpperArmR", "LowerArmR", "UpperLegL", "LowerLegL",
                                                   "AnkleL",    "UpperLegR", "LowerLegR", "AnkleR"};
    return names;
}

// Keys that are absent leave their fields alone, so the caller's values serve as defaults. Fields
// are written as they are read: after an exception, those before the bad one have already changed.
void readLookStyle(const json& j, const std::string& where, LookStyle& out, Log& log, const std::string& path) {
    if (auto b = j.find("build"); b != j.end()) {
        if (!b->is_object()) bad(where + ".build", "must be an object of girths");
        struct F {
            const char* key;
            float* field;
        } fields[] = {{"shoulders", &out.shoulders}, {"waist", &out.waist}, {"hips", &out.hips},
                      {"arms", &out.arms},           {"legs", &out.legs}};
        for (auto it = b->begin(); it != b->end(); ++it) {
            auto f = std::find_if(std::begin(fields), std::end(fields), [&](const F& x) { return it.key() == x.key; });
            if (f == std::end(fields)) {
                log.line("fighter data \"" + path + "\": " + where + ".build." + it.key() + ": unknown key, ignored");
                continue;
            }
            const std::string w = where + ".build." + it.key();
            if (!it->is_number()) bad(w, "must be a number");
            float v = it->get<float>();
            // Written as a negated range so that NaN fails too. A value outside is refused, not
            // clamped: 1.7 throws.
            if (!(v >= 0.6f && v <= 1.6f)) bad(w, "must lie between 0.6 and 1.6");
            *f->field = v;
        }
    }
    if (auto h = j.find("hairStyle"); h != j.end()) out.hair = part(*h, where + ".hairStyle", kHair, log, path);
    if (auto h = j.find("beard"); h != j.end()) out.beard = part(*h, where + ".beard", kBeard, log, path);
    if (auto f = j.find("face"); f != j.end()) {
        out.face = part(*f, where + ".face", kFace, log, path);
        // A face has no "none", so an unknown name falls back to calm.
        if (out.face.empty()) out.face = "calm";
    }
    if (auto o = j.find("outfit"); o != j.end()) {
        if (!o->is_object()) bad(where + ".outfit", "must be an object");
        for (auto it = o->begin(); it != o->end(); ++it) {
            const std::string w = where + ".outfit." + it.key();
            if (it.key() == "top")
                out.top = part(*it, w, kTop, log, path);
            else if (it.key() == "bottom")
                out.bottom = part(*it, w, kBottom, log, path);
            else if (it.key() == "gloves")
                out.gloves = part(*it, w, kGloves, log, path);
            else if (it.key() == "boots")
                out.boots = part(*it, w, kBoots, log, path);
            else if (it.key() == "extra")
                out.extra = part(*it, w, kExtra, log, path);
            else if (it.key() == "belt") {
                if (!it->is_boolean()) bad(w, "must be true or false");
                out.belt = it->get<bool>();
            } else
                log.line("fighter data \"" + path + "\": " + w + ": unknown key, ignored");
        }
    }
}

SkinMeshData makeFighterMesh(const FighterLook& look, const std::vector<Vec3>& rest, int detail) {
    // The profiles below are in metres of a rig whose head sits 1.61 up.
    const size_t head = 5;
    // One factor for the whole body, taken from the head's height alone: a head at 1.77 gives
    // 1.10. Without a usable head position the profiles keep their own size.
    const float scale = rest.size() > head && rest[head].y > 0.f ? rest[head].y / 1.61f : 1.f;
    MeshBuilder m(scale, detail > 0);
    Body b{look, look.style, m, look.bulk};
    // The parts share no vertices, so their order decides where they lie in the buffers and not
    // how they look.
    b.torso();
    b.arm(1.f);
    b.arm(-1.f);
    b.leg(1.f);
    b.leg(-1.f);
    b.head();
    b.extras();
    SkinMeshData d = m.finish();
    // Filled with identity first, so a bone without a rest position still has a matrix.
    d.inverseBind.resize(lookBoneNames().size(), Mat4(1.f));
    // Rest rotations are identity: binding a bone is undoing its rest offset.
    for (size_t i = 0; i < d.inverseBind.size() && i < rest.size(); ++i)
        d.inverseBind[i] = glm::translate(Mat4(1.f), -rest[i]);
    return d;
}

GameObject* buildFighterLook(Scene& scene, GameObject* root, const char* name, const FighterLook& look,
                             const std::map<std::string, GameObject*>& bones) {
    GameObject* obj = scene.createTemplateObject(name, root);
    auto* mesh = obj->addComponent<SkinnedMesh>();
    std::vector<Vec3> rest;
    for (const std::string& n : lookBoneNames()) {
        auto it = bones.find(n);
        GameObject* b = it == bones.end() ? nullptr : it->second;
        // A bone that isn't found still takes its slot as null; skipping it would shift every
        // later bone against the numbers in the vertices.
        mesh->bones.emplace_back(b);
        // Rest position in the fighter root's space.
        Vec3 p(0.f);
        // Climbs from the bone to the root, applying scale, rotation and position of each object
        // on the way and leaving out the root's own. A missing bone stays at zero, and if that is
        // the head, makeFighterMesh() falls back to scale 1.
        for (GameObject* o = b; o && o != root; o = o->parent()) p = o->localRotation * (o->localScale * p) + o->localPosition;
        rest.push_back(p);
    }
    // Look and rest positions are captured by value, so the builder stays valid after this
    // function's arguments are gone. A detail above 0 gives the coarse mesh.
    mesh->setBuilder([look, rest](int detail) { return makeFighterMesh(look, rest, detail); });
    return obj;
}

}  // namespace vk
