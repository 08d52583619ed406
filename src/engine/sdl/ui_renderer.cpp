/*
 * Draws the 2D interface over whatever the framebuffer already holds: panel effects first, then
 * the widgets in the order the UI gives, then the lists of expanded drop-downs. Widgets and
 * effects are laid out in a 1280x720 reference frame, which draw() fits to the window through
 * frame_ before anything is placed. The drawing helpers do not draw at once: they end in rect(),
 * which appends tinted, textured quads to verts_ and batches_, and draw() uploads and draws these
 * in one go. Fonts, rendered texts and pictures are made on first use and cached. init() must
 * succeed before draw(), and both, like release(), need the GL context current.
 */
#include "engine/sdl/ui_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/sdl/gl_util.h"
#include "engine/sdl/png_io.h"
#include "platform/content_file.h"
#include "platform/effects.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace vk::sdl {

namespace {

// Positions arrive in window pixels with y growing downwards, so y is flipped on the way to clip
// space: in a 720 pixel high window y = 0 gives +1 (top) and y = 720 gives -1 (bottom).
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_col;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_col;
void main() {
    v_uv = a_uv;
    v_col = a_col;
    gl_Position = vec4(a_pos.x / u_screen.x * 2.0 - 1.0, 1.0 - a_pos.y / u_screen.y * 2.0, 0.0, 1.0);
}
)";
// The vertex colour multiplies the texel, alpha included. That is how one white text or disc
// texture serves every tint, and how the white texel leaves a plain panel's colour unchanged.
const char* kFs = R"(#version 330 core
in vec2 v_uv;
in vec4 v_col;
uniform sampler2D u_tex;
out vec4 o_color;
void main() {
    o_color = v_col * texture(u_tex, v_uv);
}
)";

}  // namespace

// The walk starts at the effect's own object, so a tag there counts as well as one on an ancestor.
bool isPanelEffect(const Effect& e) {
    for (GameObject* o = e.gameObject(); o; o = o->parent())
        if (o->tag() == Ui::kPanelTag) return true;
    return false;
}

// The smaller of the two ratios keeps the whole reference frame visible, and the rest is split
// into equal margins. A 1920x1200 window gives min(1.5, 1.67) = 1.5, offsetX 0 and offsetY (1200 -
// 1080) / 2 = 60. The floor of 0.01 keeps the scale above zero, because drawWidget() divides by
// it.
UiFrame UiFrame::forWindow(int width, int height) {
    UiFrame f;
    f.scale = std::max(0.01f, std::min(width / 1280.f, height / 720.f));
    f.offsetX = (width - 1280.f * f.scale) * 0.5f;
    f.offsetY = (height - 720.f * f.scale) * 0.5f;
    return f;
}

// Fails, with the reason in why, if the shaders do not build or SDL_ttf does not start. Missing
// fonts are only logged, and the interface then runs without texts. The log is kept by pointer, so
// it must outlive the renderer.
bool UiRenderer::init(Log& log, const std::string& contentDir, std::string& why) {
    log_ = &log;
    contentDir_ = contentDir;
    program_ = buildProgram(kVs, kFs, why);
    if (!program_) return false;
    uScreen_ = glGetUniformLocation(program_, "u_screen");
    // Plain panels sample a 1x1 white texture, so every quad takes one path.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete and would not sample properly, so each texture made here sets its own filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Soft disc and ring for the screen's effects: white, shaped by alpha.
    auto makeSprite = [](GLuint& tex, bool ring) {
        const int n = 64;
        std::vector<uint8_t> px(n * n * 4, 255);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres are mapped to -1..1, which keeps the sprite symmetrical: columns 0
                // and 63 land on -0.984 and +0.984.
                float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
                float r = std::sqrt(dx * dx + dy * dy);
                // The ring peaks at radius 0.8 and falls to zero at 0.68 and 0.92, inside the
                // sprite's edge. The disc is (1 - r²)², about 0.56 at half radius and zero from
                // radius 1 on, so the corners of the quad stay invisible.
                float a = ring ? std::max(0.f, 1.f - std::pow((r - 0.8f) / 0.12f, 2.f))
                               : std::pow(std::max(0.f, 1.f - r * r), 2.f);
                px[(y * n + x) * 4 + 3] = static_cast<uint8_t>(std::clamp(a, 0.f, 1.f) * 255.f);
            }
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    makeSprite(softDisc_, false);
    makeSprite(softRing_, true);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // Eight floats per vertex: position, texture coordinate, colour. rect() must append them in
    // this same order. Each call also records the buffer bound at that moment in the vertex array,
    // so the buffer is bound first.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    if (!TTF_WasInit() && TTF_Init() != 0) {
        why = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    std::error_code ec;
    // The first folder holding the regular face wins. The error code argument makes exists()
    // report a failure instead of throwing. If neither folder fits, fontDir_ stays empty and
    // font() returns null.
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu"}) {
        if (std::filesystem::exists(std::string(dir) + "/DejaVuSans.ttf", ec)) {
            fontDir_ = dir;
            break;
        }
    }
    if (fontDir_.empty()) log.line("no DejaVu fonts found (package fonts-dejavu-core): texts are not drawn");
    return true;
}

// Frees the caches as well as the fixed GL objects. Fonts are closed before TTF_Quit(), since they
// belong to the library being shut down. Zeroed names and emptied maps leave nothing to delete
// twice.
void UiRenderer::release() {
    for (auto& [k, t] : texts_) glDeleteTextures(1, &t.tex);
    texts_.clear();
    for (auto& [k, p] : pictures_)
        if (p.tex) glDeleteTextures(1, &p.tex);
    pictures_.clear();
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
    fonts_.clear();
    for (GLuint* t : {&white_, &softDisc_, &softRing_})
        if (*t) glDeleteTextures(1, t), *t = 0;
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    vbo_ = vao_ = program_ = 0;
    if (TTF_WasInit()) TTF_Quit();
}

// Sizes are real pixels, after scaling, so resizing the window opens new sizes. A missing styled
// face falls back to the regular one. A null result is cached too, so a font that cannot be opened
// is tried once per size and style and not on every frame.
TTF_Font* UiRenderer::font(int px, bool bold, bool italic) {
    auto key = std::make_tuple(px, bold, italic);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = nullptr;
    if (!fontDir_.empty()) {
        const char* file = bold ? (italic ? "DejaVuSans-BoldOblique.ttf" : "DejaVuSans-Bold.ttf")
                                : (italic ? "DejaVuSans-Oblique.ttf" : "DejaVuSans.ttf");
        f = TTF_OpenFont((fontDir_ + "/" + file).c_str(), px);
        if (!f) f = TTF_OpenFont((fontDir_ + "/DejaVuSans.ttf").c_str(), px);
        if (!f && !fontMissingSaid_) {
            fontMissingSaid_ = true;
            log_->line(std::string("cannot open the DejaVu font: ") + TTF_GetError());
        }
    }
    fonts_[key] = f;
    return f;
}

// Colour is left out of the key because the tint is applied later, so a text and its drop shadow
// share one texture. Returns null for an empty string or when the font or a conversion fails, and
// callers then skip the quad. The stamp in lastUsed is what evict() goes by.
const UiRenderer::TextTexture* UiRenderer::textTexture(const std::string& s, int px, bool bold, bool italic) {
    auto key = std::make_tuple(s, px, bold, italic);
    auto it = texts_.find(key);
    if (it != texts_.end()) {
        it->second.lastUsed = frameNo_;
        return &it->second;
    }
    TTF_Font* f = font(px, bold, italic);
    if (!f || s.empty()) return nullptr;
    // Rendered white once; colour comes from the tint at draw time.
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return nullptr;
    // On a little-endian machine this format lies in memory as R, G, B, A bytes, which is what the
    // upload below expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surf);
    if (!rgba) return nullptr;
    TextTexture t;
    t.w = rgba->w;
    t.h = rgba->h;
    t.lastUsed = frameNo_;
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    // Surface rows may be padded beyond the visible width, so GL is told the true row length in
    // pixels. It goes back to 0 after the upload, otherwise the next tightly packed picture would
    // be read with the wrong stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &texts_.emplace(key, t).first->second;
}

// A name that fails leaves a slot with texture 0, so later calls return null at once without
// touching the disk, and the widget is drawn as a plain coloured panel. Slots last until
// release(), so a file changed on disk is not picked up before then.
const UiRenderer::Picture* UiRenderer::picture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second.tex ? &it->second : nullptr;
    Picture p;
    // Names come from content; keep them inside the pictures folder.
    bool safe = !name.empty() && name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
                name.find('\\') == std::string::npos;
    std::string path = contentDir_ + "/pictures/" + name + ".png";
    // Only a regular file of sane size goes to the PNG reader (a pipe there
    // would hang it); anything else is drawn as a plain panel, like a missing one.
    std::string why;
    const bool usable = safe && contentFileUsable(path, why, kMediaFileCap);
    if (safe && !usable && why != "is missing")
        log_->line("picture " + path + " " + why + "; drawn as a plain panel");
    if (usable) {
        std::vector<uint8_t> px;
        if (readPng(path, p.w, p.h, px, why)) {
            glGenTextures(1, &p.tex);
            glBindTexture(GL_TEXTURE_2D, p.tex);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.w, p.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        } else {
            log_->line("picture " + path + ": " + why + "; drawn as a plain panel");
        }
    } else {
        // Said once per name (the empty slot is remembered below).
        log_->line("picture \"" + name + "\": " + (safe ? "no file " + path : std::string("not a plain name")) +
                   "; drawn as a plain panel");
    }
    auto& slot = pictures_[name] = p;
    return slot.tex ? &slot : nullptr;
}

// Empty, inverted or fully transparent quads are dropped here, so callers can pass a fill of 0
// without a check. Texture 0 stands for the white texel. u0 and u1 are the texture's left and
// right coordinates, and u0 > u1 mirrors it.
void UiRenderer::rect(float x0, float y0, float x1, float y1, const Color& c, GLuint tex, float u1, float u0) {
    if (x1 <= x0 || y1 <= y0 || c.a <= 0.f) return;
    // Quads are gathered and drawn at the end of the frame with one upload:
    // rewriting a buffer the rasteriser still reads would stall it per quad.
    if (!tex) tex = white_;
    const float q[6][4] = {{x0, y0, u0, 0}, {x1, y0, u1, 0}, {x1, y1, u1, 1}, {x0, y0, u0, 0}, {x1, y1, u1, 1}, {x0, y1, u0, 1}};
    // Only neighbouring quads with the same texture share a batch, because blending depends on the
    // order. Two panels, a text and a panel give three batches: first 0 count 12, first 12 count
    // 6, first 18 count 6.
    if (batches_.empty() || batches_.back().tex != tex)
        batches_.push_back({tex, static_cast<GLint>(verts_.size() / 8), 0});
    for (auto& v : q) verts_.insert(verts_.end(), {v[0], v[1], v[2], v[3], c.r, c.g, c.b, c.a});
    batches_.back().count += 6;
}

void UiRenderer::drawText(const std::string& plain, Color color, float fontSize, int align, float x0, float y0,
                          float x1, float y1) {
    if (plain.empty()) return;
    drawText(std::vector<TextRun>{TextRun{plain, false, false, color, fontSize}}, align, x0, y0, x1, y1);
}

// align is 0 for left, 1 for centre and anything else for right; vertically the block is always
// centred. Works in window pixels and in passes: split, measure, fill lines, draw. Nothing is
// clipped, so a word wider than the rectangle sticks out and too many lines spill equally above
// and below.
void UiRenderer::drawText(const std::vector<TextRun>& runs, int align, float x0, float y0, float x1, float y1) {
    // Break into words (keeping their trailing space) and line breaks, and
    // lay them out in lines that fit the rectangle's width.
    struct Piece {
        std::string s;
        // Borrowed from the caller's runs. Its address also tells later which pieces may be
        // merged.
        const TextRun* run;
        int px;
        float w, h;
        bool newline;
    };
    std::vector<Piece> pieces;
    for (const TextRun& r : runs) {
        // Run sizes are in reference units: size 24 at scale 1.5 becomes 36 pixels. Tiny windows
        // stop at 4 pixels.
        int px = std::max(4, static_cast<int>(std::lround(r.size * frame_.scale)));
        size_t i = 0;
        while (i < r.text.size()) {
            if (r.text[i] == '\n') {
                pieces.push_back({"", &r, px, 0, 0, true});
                ++i;
                continue;
            }
            // "Go now\nok" becomes "Go ", "now", a line break and "ok". The piece takes at least
            // one character, even when it starts at a space, so the loop always advances.
            size_t end = r.text.find_first_of(" \n", i);
            if (end == std::string::npos)
                end = r.text.size();
            else if (r.text[end] == ' ')
                ++end;
            pieces.push_back({r.text.substr(i, end - i), &r, px, 0, 0, false});
            i = end;
        }
    }
    for (Piece& p : pieces) {
        if (p.newline) continue;
        TTF_Font* f = font(p.px, p.run->bold, p.run->italic);
        // Without a font nothing can be measured, so the whole text is dropped.
        if (!f) return;
        int w = 0, h = 0;
        TTF_SizeUTF8(f, p.s.c_str(), &w, &h);
        p.w = static_cast<float>(w);
        p.h = static_cast<float>(TTF_FontHeight(f));
    }
    struct Line {
        // Points into pieces, which no longer grows once lines are being filled, so the addresses
        // stay valid.
        std::vector<Piece*> items;
        float w = 0, h = 0;
    };
    std::vector<Line> lines(1);
    float maxW = std::max(1.f, x1 - x0);
    for (Piece& p : pieces) {
        if (p.newline) {
            if (lines.back().h == 0) lines.back().h = static_cast<float>(TTF_FontHeight(font(p.px, false, false)));
            lines.emplace_back();
            continue;
        }
        // One pixel of slack absorbs rounding: with maxW 100, widths 60 + 41 stay together and 60
        // + 42 wrap. The test for items keeps an overlong first word from leaving an empty line
        // before it.
        if (!lines.back().items.empty() && lines.back().w + p.w > maxW + 1.f) lines.emplace_back();
        lines.back().items.push_back(&p);
        lines.back().w += p.w;
        lines.back().h = std::max(lines.back().h, p.h);
    }
    float total = 0;
    for (auto& l : lines) total += l.h;
    float y = (y0 + y1) * 0.5f - total * 0.5f;
    for (auto& l : lines) {
        // Runs of the same style on a line are drawn as one texture (kerning stays right).
        float x = align == 0 ? x0 : align == 1 ? (x0 + x1) * 0.5f - l.w * 0.5f : x1 - l.w;
        size_t k = 0;
        while (k < l.items.size()) {
            size_t j = k;
            std::string s;
            float w = 0;
            // Joins the neighbouring pieces of one run. x later advances by their measured widths,
            // including spaces trimmed from the drawn string.
            while (j < l.items.size() && l.items[j]->run == l.items[k]->run) {
                s += l.items[j]->s;
                w += l.items[j]->w;
                ++j;
            }
            const Piece& p = *l.items[k];
            while (!s.empty() && s.back() == ' ' && j == l.items.size()) s.pop_back();
            if (const TextTexture* t = textTexture(s, p.px, p.run->bold, p.run->italic)) {
                // Smaller runs sit on the bottom of the line: a piece 24 high in a line of 40
                // starts 16 lower.
                float ty = y + (l.h - p.h);
                // A drop shadow keeps light text readable over the 3D picture.
                const Color& tc = p.run->color;
                // Weighted brightness: white gives 1 and gets a shadow, while the near-black text
                // of input fields stays below 0.5 and gets none.
                if (tc.r * 0.3f + tc.g * 0.59f + tc.b * 0.11f > 0.5f) {
                    Color sh{0, 0, 0, 0.55f * tc.a};
                    // The shadow's offset grows with the text, 2.25 pixels at size 36, and is at
                    // least 1.
                    float d = std::max(1.f, p.px / 16.f);
                    rect(std::round(x + d), std::round(ty + d), std::round(x + d) + t->w, std::round(ty + d) + t->h, sh,
                         t->tex);
                }
                // Appended after the shadow so that it lies on top. Whole-pixel corners map texels
                // one to one, which keeps the linear filter from blurring the letters.
                rect(std::round(x), std::round(ty), std::round(x) + t->w, std::round(ty) + t->h, p.run->color, t->tex);
            }
            x += w;
            k = j;
        }
        y += l.h;
    }
}

// The UI gives left, top, right and bottom in reference units as x, y, z, w; they become window
// pixels here. A widget type without a branch below draws nothing.
void UiRenderer::drawWidget(Engine& engine, Widget& w) {
    Vec4 r = engine.ui().screenRect(w);
    float s = frame_.scale;
    float x0 = frame_.offsetX + r.x * s, y0 = frame_.offsetY + r.y * s, x1 = frame_.offsetX + r.z * s,
          y1 = frame_.offsetY + r.w * s;
    auto shade = [](Color c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a}; };
    // Four strips inside the rectangle. The side strips leave out the corners, which would
    // otherwise be blended twice with a translucent colour.
    auto border = [&](float a0, float b0, float a1, float b1, Color c, float t) {
        rect(a0, b0, a1, b0 + t, c);
        rect(a0, b1 - t, a1, b1, c);
        rect(a0, b0 + t, a0 + t, b1 - t, c);
        rect(a1 - t, b0 + t, a1, b1 - t, c);
    };
    float bt = std::max(1.f, std::round(2.f * s));
    if (auto* t = dynamic_cast<Text*>(&w)) {
        int align = t->align == TextAlign::Left ? 0 : t->align == TextAlign::Center ? 1 : 2;
        if (!t->text.empty()) drawText(t->runs(), align, x0, y0, x1, y1);
    } else if (auto* im = dynamic_cast<Image*>(&w)) {
        // The fill cuts both the quad and the texture range, so the picture is cropped and not
        // squeezed. At 0.25 the left quarter of the area shows the picture's left quarter, or,
        // mirrored, its right quarter read backwards from u = 1 to 0.75.
        float fill = std::clamp(im->fillAmount, 0.f, 1.f);
        const Picture* p = im->picture.empty() ? nullptr : picture(im->picture);
        // Mirrored: the picture read from its right edge (a portrait turned to face the other way).
        if (im->mirrored)
            rect(x0, y0, x0 + (x1 - x0) * fill, y1, im->color, p ? p->tex : 0, 1.f - fill, 1.f);
        else
            rect(x0, y0, x0 + (x1 - x0) * fill, y1, im->color, p ? p->tex : 0, fill);
    } else if (auto* b = dynamic_cast<Button*>(&w)) {
        bool selected = engine.ui().currentSelected() == b->gameObject();
        // Pressed wins over selected, and selected over normal.
        Color c = b->pressed ? b->pressedColor : selected ? b->selectedColor : b->normalColor;
        if (!b->interactable) c = Color{c.r * 0.5f + 0.1f, c.g * 0.5f + 0.1f, c.b * 0.5f + 0.1f, c.a * 0.7f};
        rect(x0, y0, x1, y1, c);
        rect(x0, y0, x1, y0 + (y1 - y0) * 0.45f, Color{1, 1, 1, 0.07f});
        border(x0, y0, x1, y1, selected ? Color{1, 0.95f, 0.7f, 1} : shade(c, 1.6f), bt);
        // Dividing by s returns to reference units, because drawText() applies the scale again. A
        // button 40 units high gets size 20.
        float fs = std::min(28.f, (y1 - y0) / s * 0.5f);
        if (!b->label.empty())
            drawText(richTextRuns(b->label, Color{1, 1, 1, b->interactable ? 1.f : 0.6f}, fs), 1, x0 + 4 * s, y0,
                     x1 - 4 * s, y1);
    } else if (auto* sl = dynamic_cast<Slider*>(&w)) {
        float span = sl->maxValue - sl->minValue;
        // An empty range puts the handle at the start instead of dividing by zero. Values outside
        // the range are held at the ends.
        float k = span != 0.f ? std::clamp((sl->value() - sl->minValue) / span, 0.f, 1.f) : 0.f;
        float cy = (y0 + y1) * 0.5f, th = std::max(4.f, (y1 - y0) * 0.25f);
        rect(x0, cy - th * 0.5f, x1, cy + th * 0.5f, Color{0.12f, 0.12f, 0.16f, 0.9f});
        Color fillC = sl->interactable ? Color{0.9f, 0.6f, 0.1f, 1} : Color{0.5f, 0.5f, 0.5f, 1};
        rect(x0, cy - th * 0.5f, x0 + (x1 - x0) * k, cy + th * 0.5f, fillC);
        float hx = x0 + (x1 - x0) * k, hh = (y1 - y0) * 0.45f;
        bool selected = engine.ui().currentSelected() == sl->gameObject();
        rect(hx - hh * 0.6f, cy - hh, hx + hh * 0.6f, cy + hh, selected ? Color{1, 0.95f, 0.7f, 1} : Color{0.9f, 0.9f, 0.95f, 1});
    } else if (auto* d = dynamic_cast<Dropdown*>(&w)) {
        bool selected = engine.ui().currentSelected() == d->gameObject();
        rect(x0, y0, x1, y1, Color{0.15f, 0.17f, 0.24f, 0.95f});
        border(x0, y0, x1, y1, selected ? Color{0.9f, 0.6f, 0.1f, 1} : Color{0.45f, 0.5f, 0.6f, 1}, bt);
        float fs = std::min(26.f, (y1 - y0) / s * 0.5f);
        // An index outside the options gives an empty text, which drawText() ignores.
        std::string cur = d->value() >= 0 && d->value() < static_cast<int>(d->options.size()) ? d->options[d->value()] : "";
        // The text wraps 30 units short of the right edge, which leaves room for the mark drawn
        // next.
        drawText(cur, Color{1, 1, 1, 1}, fs, 0, x0 + 10 * s, y0, x1 - 30 * s, y1);
        drawText("\xE2\x96\xBC", Color{0.9f, 0.9f, 0.9f, 1}, fs * 0.8f, 2, x0, y0, x1 - 8 * s, y1);
    } else if (auto* f = dynamic_cast<InputField*>(&w)) {
        rect(x0, y0, x1, y1, Color{0.95f, 0.95f, 0.97f, f->interactable ? 1.f : 0.6f});
        border(x0, y0, x1, y1, f->focused ? Color{0.9f, 0.6f, 0.1f, 1} : Color{0.4f, 0.4f, 0.45f, 1}, bt);
        float fs = std::min(26.f, (y1 - y0) / s * 0.5f);
        std::string shown = f->text.empty() ? f->placeholder : f->text;
        // On for 500 ms, off for 500 ms: at 1200 ms the quotient is 2, so the caret shows.
        bool blink = f->focused && (SDL_GetTicks() / 500) % 2 == 0;
        if (blink && !f->text.empty()) shown += "|";
        drawText(shown, f->text.empty() ? Color{0.5f, 0.5f, 0.55f, 1} : Color{0.08f, 0.08f, 0.1f, 1}, fs, 0,
                 x0 + 10 * s, y0, x1 - 10 * s, y1);
        // In an empty field the placeholder stays unchanged, so the caret is a separate bar, 2
        // units wide, at the left.
        if (blink && f->text.empty()) rect(x0 + 10 * s, y0 + (y1 - y0) * 0.2f, x0 + 12 * s, y1 - (y1 - y0) * 0.2f, Color{0, 0, 0, 1});
    }
}

// Called after all widgets are queued, since the list covers those below its drop-down.
void UiRenderer::drawDropdownList(Engine& engine, Dropdown& d) {
    float s = frame_.scale;
    Vec4 r = engine.ui().screenRect(d);
    // The rectangle is still in reference units here, so unlike in drawWidget() there is no
    // division by the scale.
    float fs = std::min(26.f, std::fabs(r.w - r.y) * 0.5f);
    for (size_t i = 0; i < d.options.size(); ++i) {
        Vec4 o = engine.ui().optionRect(d, static_cast<int>(i));
        float x0 = frame_.offsetX + o.x * s, y0 = frame_.offsetY + o.y * s, x1 = frame_.offsetX + o.z * s,
              y1 = frame_.offsetY + o.w * s;
        bool on = static_cast<int>(i) == d.value();
        rect(x0, y0, x1, y1, on ? Color{0.9f, 0.6f, 0.1f, 0.97f} : Color{0.1f, 0.11f, 0.16f, 0.97f});
        rect(x0, y1 - 1.f, x1, y1, Color{0.3f, 0.32f, 0.4f, 1});
        drawText(d.options[i], Color{1, 1, 1, 1}, fs, 0, x0 + 10 * s, y0, x1 - 10 * s, y1);
    }
}

// Queued before the widgets, so the effects appear behind them. Only playing effects on active
// objects below a tagged panel are taken.
void UiRenderer::drawPanelEffects(Engine& engine) {
    const float pi = 3.14159265f;
    for (Effect* e : engine.effects().all()) {
        GameObject* o = e->gameObject();
        if (!o || !o->activeInHierarchy() || !e->playing() || !isPanelEffect(*e)) continue;
        // Centre: the nearest widget above, else the middle of the reference frame.
        Vec2 c{Ui::kRefWidth * 0.5f, Ui::kRefHeight * 0.5f};
        // The search starts at the parent, so a widget on the effect's own object does not set the
        // centre.
        for (GameObject* p = o->parent(); p; p = p->parent())
            if (auto* w = p->getComponent<Widget>()) {
                Vec4 r = engine.ui().screenRect(*w);
                c = {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
                break;
            }
        // The local position is a shift in reference units, and positive y moves the effect down
        // the screen.
        c += Vec2(o->localPosition.x, o->localPosition.y);
        float s = frame_.scale;
        float cx = frame_.offsetX + c.x * s, cy = frame_.offsetY + c.y * s;
        float size = std::max(e->size, 0.f) * kPanelEffectUnit * s;
        // The lower limit keeps the division and fmod() below defined for a duration of 0.
        float dur = std::max(e->duration, 0.01f);
        // Progress from 0 to 1. With duration 2 and age 5 a looping effect is at 0.5, while a
        // single one stays at 1.
        float t = e->loop ? std::fmod(e->age(), dur) / dur : std::clamp(e->age() / dur, 0.f, 1.f);
        // rx and ry are half sizes, and alpha scales the effect's own opacity.
        auto sprite = [&](float x, float y, float rx, float ry, float alpha, GLuint tex) {
            Color col = e->color;
            col.a *= std::clamp(alpha, 0.f, 1.f);
            rect(x - rx, y - ry, x + rx, y + ry, col, tex);
        };
        switch (e->kind) {
            case EffectKind::Glow:
                // Fades in until age 0.125. A looping glow then stays full, while a single one
                // dims by t², slowly at first.
                sprite(cx, cy, size, size, (e->loop ? 1.f : 1.f - t * t) * std::min(1.f, e->age() * 8.f), softDisc_);
                break;
            case EffectKind::Ring:
            case EffectKind::Wave:
            case EffectKind::Shield:
                // Grows from 0.2 to 1.2 times the size while fading out.
                sprite(cx, cy, size * (0.2f + t), size * (0.2f + t), 1.f - t, softRing_);
                break;
            case EffectKind::Burst:
                for (int i = 0; i < 10; ++i) {
                    float a = 2.f * pi * i / 10.f;
                    // Fast at first, then slowing: halfway through, the discs have already covered
                    // 0.75 of the distance.
                    float d = size * (1.f - (1.f - t) * (1.f - t));
                    sprite(cx + std::cos(a) * d, cy + std::sin(a) * d, size * 0.15f, size * 0.15f, 1.f - t, softDisc_);
                }
                break;
            case EffectKind::Aura:
                // Flickering tongues rising from the centre.
                for (int i = 0; i < 6; ++i) {
                    // Each tongue runs a sixth of a cycle after its neighbour. The pace comes from
                    // the age alone, so the duration does not change it.
                    float ph = std::fmod(e->age() * 1.5f + i / 6.f, 1.f);
                    float x = cx + (static_cast<float>(i) - 2.5f) * size * 0.25f;
                    // The sine is zero at both ends of the rise, which hides the jump back to the
                    // centre.
                    sprite(x, cy - ph * size, size * 0.22f, size * 0.32f, std::sin(ph * pi) * 0.7f, softDisc_);
                }
                break;
            case EffectKind::Banner: {
                // Opens to full width in the first fifth and fades in the last 30 percent: at t =
                // 0.85 half the opacity is left.
                float open = std::min(1.f, t * 5.f), fade = t > 0.7f ? (1.f - t) / 0.3f : 1.f;
                sprite(cx, cy, size * 2.f * open, size * 0.35f, fade * 0.9f, softDisc_);
                break;
            }
        }
    }
}

// The cache is scanned every 120 frames, so a text goes 301 to 420 frames after its last use.
// Texts that change often would otherwise pile up textures. Pictures and fonts are kept until
// release().
void UiRenderer::evict() {
    // Texts not drawn for a few seconds give their textures back.
    if (frameNo_ % 120 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frameNo_ - it->second.lastUsed > 300) {
            glDeleteTextures(1, &it->second.tex);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// The frame counter and frame_ come first, because the cache stamps and all placement depend on
// them.
void UiRenderer::draw(Engine& engine, int width, int height) {
    ++frameNo_;
    width_ = width;
    height_ = height;
    frame_ = UiFrame::forWindow(width, height);
    std::vector<Widget*> items = engine.ui().drawOrder();
    glViewport(0, 0, width, height);
    // The quads all lie at the same depth, so only their order decides what covers what. Depth
    // testing is still off on return.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha gets its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5
    // + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    verts_.clear();
    batches_.clear();
    drawPanelEffects(engine);
    for (Widget* w : items) drawWidget(engine, *w);
    // An open drop-down list lies above everything else.
    for (Widget* w : items)
        if (auto* d = dynamic_cast<Dropdown*>(w); d && d->expanded) drawDropdownList(engine, *d);
    if (!verts_.empty()) {
        glUseProgram(program_);
        glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The whole store is replaced each frame, so its size follows the number of quads. The
        // batches index into it by vertex.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), verts_.data(),
                     GL_STREAM_DRAW);
        for (const Batch& b : batches_) {
            glBindTexture(GL_TEXTURE_2D, b.tex);
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
        }
        glBindVertexArray(0);
    }
    glDisable(GL_BLEND);
    evict();
}

}  // namespace vk::sdl
