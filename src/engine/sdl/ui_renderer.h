#pragma once
// The 2D half of the front end: widgets drawn over the 3D picture, laid out
// in the 1280x720 reference frame and scaled uniformly to the window.
#include <epoxy/gl.h>

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/math.h"

namespace vk {
class Engine;
class Log;
class Widget;
class Dropdown;
class Effect;
struct TextRun;
}

namespace vk::sdl {

// Window placement of the reference frame: uniform scale plus centring.
// Effects under a panel (an object tagged "Canvas") belong to the screen, not
// the world: they are drawn with the widgets, centred on the nearest widget
// above them (or the middle of the screen) moved by their local position in
// reference pixels, with a size of 1 meaning 100 reference pixels.
bool isPanelEffect(const Effect& e);
constexpr float kPanelEffectUnit = 100.f;

struct UiFrame {
    float scale = 1.f;
    float offsetX = 0.f, offsetY = 0.f;
    static UiFrame forWindow(int width, int height);
    Vec2 toReference(float px, float py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
};

class UiRenderer {
public:
    bool init(Log& log, const std::string& contentDir, std::string& why);
    void release();
    void draw(Engine& engine, int width, int height);

private:
    struct TextTexture {
        GLuint tex = 0;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    struct Picture {
        GLuint tex = 0;
        int w = 0, h = 0;
    };
    TTF_Font* font(int px, bool bold, bool italic);
    const TextTexture* textTexture(const std::string& s, int px, bool bold, bool italic);
    const Picture* picture(const std::string& name);
    void rect(float x0, float y0, float x1, float y1, const Color& c, GLuint tex = 0, float u1 = 1.f, float u0 = 0.f);
    // Runs as the engine splits a label (Text::runs, richTextRuns), laid out
    // in lines that fit the rectangle.
    void drawText(const std::vector<TextRun>& runs, int align, float x0, float y0, float x1, float y1);
    void drawText(const std::string& plain, Color color, float fontSize, int align, float x0, float y0, float x1,
                  float y1);
    void drawWidget(Engine& engine, Widget& w);
    void drawDropdownList(Engine& engine, Dropdown& d);
    void drawPanelEffects(Engine& engine);
    void evict();

    Log* log_ = nullptr;
    std::string contentDir_;
    std::string fontDir_;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint uScreen_ = -1;
    GLuint white_ = 0, softDisc_ = 0, softRing_ = 0;
    struct Batch {
        GLuint tex;
        GLint first;
        GLsizei count;
    };
    std::vector<float> verts_;  // x, y, u, v, r, g, b, a
    std::vector<Batch> batches_;
    int width_ = 0, height_ = 0;
    UiFrame frame_;
    uint64_t frameNo_ = 0;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool, bool>, TextTexture> texts_;
    std::map<std::string, Picture> pictures_;
    bool fontMissingSaid_ = false;
};

}  // namespace vk::sdl
