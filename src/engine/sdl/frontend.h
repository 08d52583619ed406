#pragma once
// The windowed front end: an SDL window with an OpenGL 3.3 core context,
// the 3D and UI renderers behind the engine's Renderer hook, SDL input,
// SDL_mixer sound and game-pad rumble for the device's vibrations.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sdl/debug_draw_renderer.h"
#include "engine/sdl/input_bridge.h"
#include "engine/sdl/mixer_output.h"
#include "engine/sdl/scene_renderer.h"
#include "engine/sdl/ui_renderer.h"
#include "platform/rendering.h"

namespace vk {
class Engine;
}

namespace vk::sdl {

struct FrontendOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Vornakeltrix";
    bool sound = true;
    // Draw even when SDL finds no display and only its offscreen driver
    // works: nobody sees the window then, which is right for a screenshot
    // and nothing else.
    bool offscreenOk = false;
};

class Frontend : public Renderer {
public:
    explicit Frontend(Engine& engine);
    ~Frontend() override;
    Frontend(const Frontend&) = delete;
    Frontend& operator=(const Frontend&) = delete;

    // Window, context, renderers, sound; plugs itself into the engine.
    // False (with the reason) when there is no display to open (or only an
    // invisible one, unless o.offscreenOk). Says in one log line what it
    // opened; what the libraries print meanwhile goes to the log file alone.
    bool open(const FrontendOptions& o, std::string& why);

    // Handles waiting events. False once the window should close (its close
    // button, or the device asked to quit).
    bool pumpEvents();
    void render(Engine& engine) override;
    void swap();
    // The last rendered frame as RGBA rows, top first (before swap()).
    bool readFrame(int& width, int& height, std::vector<uint8_t>& rgba);
    bool saveScreenshot(const std::string& path, std::string& why);

    // Moves the window to another engine: from now on its events, sound,
    // rumble and drawing go there (the replay viewer runs an engine of its
    // own in the game's window).
    void attach(Engine& engine);
    Engine& engine() const { return *engine_; }

    void toggleFullscreen();
    bool vsync() const { return vsync_; }
    void rumble(int ms, int player);
    InputBridge& input() { return input_; }
    MixerOutput* audio() { return audio_ && audio_->isOpen() ? audio_.get() : nullptr; }
    const SceneRenderer& scene() const { return scene_; }
    std::string glRenderer() const;
    // SDL's video driver ("x11", "wayland", or "offscreen" when there is no display).
    std::string videoDriver() const;
    // A driver that draws without showing anything (offscreen, dummy).
    bool invisible() const;

private:
    void plug();    // into engine_: sound output, rumble, the renderer hook
    void unplug();
    void ensureTargets(int w, int h, int samples);
    void releaseTargets();
    bool drawFrozen(Engine& engine, int w, int h);
    void captureFrozen(int w, int h, GLuint readFbo);

    Engine* engine_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool sdlInit_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    InputBridge input_;
    SceneRenderer scene_;
    DebugDrawRenderer debug_;  // the engine's debug shapes, over the 3D picture
    UiRenderer ui_;
    std::unique_ptr<MixerOutput> audio_;
    bool renderersReady_ = false;
    // Offscreen targets of the 3D picture: multisampled, then resolved (and scaled).
    GLuint msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = -1;
    int maxSamples_ = 0;
    bool directOk_ = false;
    GLuint copyProgram_ = 0, copyVao_ = 0;  // the window has the depth and stencil the 3D pass needs
    // The knock-out hold: the captured picture and its shader.
    GLuint freezeProgram_ = 0, freezeTex_ = 0;
    GLint freezeAge_ = -1;
    int freezeW_ = 0, freezeH_ = 0;
};

}  // namespace vk::sdl
