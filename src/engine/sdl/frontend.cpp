/*
 * Runs the window side of the game on SDL and OpenGL 3.3: window, context, pads, sound output and
 * the drawing of each frame. open builds these in order and ends in plug, which registers the
 * sound output, the vibration callback and this object as renderer with the engine; unplug takes
 * them back, and attach uses both to change engines. In a frame, pumpEvents feeds the input,
 * render draws into the back buffer and swap shows it. A screenshot reads that same back buffer,
 * so it belongs between render and swap.
 */
#include "engine/sdl/frontend.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/headless_device.h"
#include "engine/sdl/gl_util.h"
#include "engine/sdl/png_io.h"
#include "engine/sdl/quiet_stderr.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace vk::sdl {

Frontend::Frontend(Engine& engine) : engine_(&engine), input_(engine) {}

Frontend::~Frontend() {
    // The order matters: the engine must let go of the sound output and this renderer before they
    // die, GL objects need the context, and pads are closed while SDL is still up. open may have
    // failed at any step, hence the tests. The engine itself must still be alive, as unplug uses
    // it.
    unplug();
    audio_.reset();
    if (gl_) {
        releaseTargets();
        if (renderersReady_) {
            scene_.release();
            debug_.release();
            ui_.release();
        }
        if (copyProgram_) glDeleteProgram(copyProgram_);
        if (freezeProgram_) glDeleteProgram(freezeProgram_);
        if (freezeTex_) glDeleteTextures(1, &freezeTex_);
        if (copyVao_) glDeleteVertexArrays(1, &copyVao_);
        SDL_GL_DeleteContext(gl_);
    }
    input_.closeAll();
    if (window_) SDL_DestroyWindow(window_);
    if (sdlInit_) SDL_Quit();
}

bool Frontend::open(const FrontendOptions& o, std::string& why) {
    // Touches are handled as fingers; no mouse copies of them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Libraries print their own lines while SDL looks for a display (the
    // Wayland client when there is none, Mesa's loader); the game's own
    // line says what happened.
    QuietStderr quiet;
    // Each way out of the window and context setup passes through here, so that the quieting of
    // stderr ends and what was held back goes to the log.
    auto done = [&](bool ok) {
        keepInLogFile(engine_->log(), "video library", quiet.finish());
        return ok;
    };
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        why = std::string("SDL: ") + SDL_GetError();
        return done(false);
    }
    // Set before invisible is asked, since videoDriver returns an empty name until then; the
    // destructor quits SDL only when this is set.
    sdlInit_ = true;
    if (invisible() && !o.offscreenOk) {
        why = "SDL found only its " + videoDriver() + " driver";
        return done(false);
    }
    // SDL reads these when it creates the window and context, so they come first. Depth and
    // stencil sizes are wishes; what was granted is read back below.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        why = std::string("cannot open a window: ") + SDL_GetError();
        return done(false);
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
        why = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
        return done(false);
    }
    done(true);
    SDL_GL_MakeCurrent(window_, gl_);
    // Vsync is refused by some displays (Xvfb); frame pacing then comes from sleeping.
    vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // Planar shadows need a stencil buffer; without one in the window, draw offscreen.
    int depthBits = 0, stencilBits = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencilBits);
    directOk_ = depthBits >= 16 && stencilBits >= 8;

    std::string err;
    if (!scene_.init(err) || !debug_.init(err) || !ui_.init(engine_->log(), engine_->config().contentDir, err)) {
        why = "renderer: " + err;
        return false;
    }
    // The copy of an offscreen picture to the window: one triangle over the screen.
    copyProgram_ = buildProgram(kScreenTriangleVs,
                                R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
out vec4 o_color;
void main() { o_color = vec4(texture(u_tex, v_uv).rgb, 1.0); }
)",
                                err);
    if (!copyProgram_) {
        why = "renderer: " + err;
        return false;
    }
    // u_age grows during the hold. The flash starts at 70% white and is gone at 1/7, about 0.14;
    // at 0.4 the push in has taken 2.4% off the sampled width.
    freezeProgram_ = buildProgram(kScreenTriangleVs,
                                  R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_tex;
uniform float u_age;
out vec4 o_color;
void main() {
    // A slow push in, the colour drained a little, a white flash at first.
    vec2 uv = (v_uv - 0.5) * (1.0 - u_age * 0.06) + 0.5;
    vec3 c = texture(u_tex, uv).rgb;
    float l = dot(c, vec3(0.3, 0.59, 0.11));
    c = mix(c, vec3(l) * vec3(1.05, 0.98, 0.9), 0.45);
    float flash = max(0.0, 1.0 - u_age * 7.0);
    o_color = vec4(mix(c, vec3(1.0), flash * 0.7), 1.0);
}
)",
                                  err);
    if (!freezeProgram_) {
        why = "renderer: " + err;
        return false;
    }
    // u_tex is left unset in both programs: a sampler starts at unit 0, and the draws bind their
    // texture there.
    freezeAge_ = glGetUniformLocation(freezeProgram_, "u_age");
    // An empty vertex array: the core profile refuses to draw without one bound, and the screen
    // triangle takes no vertex data.
    glGenVertexArrays(1, &copyVao_);
    renderersReady_ = true;
    int w = 0, h = 0;
    // Window units, not pixels: on a high-DPI display the two differ, and SDL reports mouse
    // positions in window units.
    SDL_GetWindowSize(window_, &w, &h);
    input_.setWindowSize(w, h);
    SDL_StartTextInput();

    // Pads already plugged in (hot-plug events follow for later ones).
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        // A made-up event sends these pads down the same path as later ones. For this event type,
        // which is a device index, not an instance id.
        SDL_Event e{};
        e.type = SDL_CONTROLLERDEVICEADDED;
        e.cdevice.which = i;
        input_.handle(e);
    }

    if (o.sound) {
        audio_ = std::make_unique<MixerOutput>(engine_->log(), engine_->config().contentDir);
        // No sound is not a failure of open: the output is dropped, and plug and unplug skip it.
        if (!audio_->open()) audio_.reset();
    }
    plug();
    engine_->log().line((invisible() ? "drawing offscreen (no display, " + videoDriver() + " driver) at "
                                    : std::string("window ")) +
                       std::to_string(w) + "x" + std::to_string(h) + ", " + glRenderer() +
                       (vsync_ ? ", vsync" : ", no vsync"));
    return true;
}

void Frontend::plug() {
    if (audio_) engine_->audio().setOutput(audio_.get());
    // Other kinds of device fail the cast and get no rumble. The callback holds this object, so
    // unplug must clear it before the object goes or the engine is changed.
    if (auto* dev = dynamic_cast<HeadlessDevice*>(&engine_->device()))
        dev->onVibrate = [this](int ms, int player) { rumble(ms, player); };
    engine_->rendering().setRenderer(this);
}

void Frontend::unplug() {
    if (auto* dev = dynamic_cast<HeadlessDevice*>(&engine_->device())) dev->onVibrate = nullptr;
    // The output is taken away only if it is still ours, so one set by someone else since then
    // stays.
    if (audio_ && engine_->audio().output() == audio_.get()) engine_->audio().setOutput(nullptr);
    engine_->rendering().setRenderer(nullptr);
}

void Frontend::attach(Engine& engine) {
    if (&engine == engine_) return;
    // unplug and plug both work on engine_, so the old engine is released before the pointer
    // changes. Until open has built the renderers nothing is plugged in here; open does it at its
    // end.
    unplug();
    engine_ = &engine;
    input_.attach(engine);
    if (renderersReady_) plug();
}

std::string Frontend::glRenderer() const {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + " (GL " + (v ? v : "?") + ")";
}

std::string Frontend::videoDriver() const {
    const char* d = sdlInit_ ? SDL_GetCurrentVideoDriver() : nullptr;
    return d ? d : "";
}

bool Frontend::invisible() const {
    std::string d = videoDriver();
    return d == "offscreen" || d == "dummy" || d == "evdev";
}

bool Frontend::pumpEvents() {
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            keepGoing = false;
            continue;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            input_.setWindowSize(e.window.data1, e.window.data2);
            continue;
        }
        // Repeats of a held key go straight to the input, so holding F11 switches once.
        if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            // Esc is the game's own key (back in menus, pause in a fight):
            // the window closes only by its close button or a menu's quit.
            SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
                toggleFullscreen();
                continue;
            }
        }
        input_.handle(e);
    }
    return keepGoing && !engine_->device().quitRequested();
}

void Frontend::toggleFullscreen() {
    // Flipped first and flipped back on refusal, so the flag keeps matching the window.
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine_->log().line(std::string("full screen refused: ") + SDL_GetError());
        fullscreen_ = !fullscreen_;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    input_.setWindowSize(w, h);
}

void Frontend::rumble(int ms, int player) {
    // A negative player number means the first pad; a slot still negative after that means no pad,
    // and nothing shakes.
    int slot = player < 0 ? input_.firstPadSlot() : player;
    SDL_GameController* gc = slot >= 0 ? input_.padController(slot) : nullptr;
    if (!gc || !SDL_GameControllerHasRumble(gc)) return;
    // The clamp also keeps a negative time from turning into a huge unsigned one: -1 would become
    // 4294967295 ms.
    SDL_GameControllerRumble(gc, 0xA000, 0xFFFF, static_cast<Uint32>(std::clamp(ms, 0, 5000)));
}

void Frontend::releaseTargets() {
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
    targetW_ = targetH_ = 0;
    targetSamples_ = -1;
}

void Frontend::ensureTargets(int w, int h, int samples) {
    if (w == targetW_ && h == targetH_ && samples == targetSamples_) return;
    releaseTargets();
    auto makeRb = [](GLuint& rb, int s, GLenum fmt, int w, int h) {
        glGenRenderbuffers(1, &rb);
        glBindRenderbuffer(GL_RENDERBUFFER, rb);
        if (s > 0)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, fmt, w, h);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, fmt, w, h);
    };
    // fbo_ is made with or without multisampling: it is drawn into directly, or receives the
    // resolved picture, since a multisampled renderbuffer cannot be sampled as a texture.
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // A texture, so the final pass can scale it up with a plain textured draw.
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // A picture of half the size is doubled pixel for pixel: one fetch per
    // pixel of the window instead of four, where every pixel counts.
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window_, &ww, &wh);
    // For a window of 1920x1080, a target of 960x540 takes nearest; 1440x810 takes linear.
    const GLint filter = w * 2 == ww && h * 2 == wh ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    makeRb(depth_, 0, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (samples > 0) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        makeRb(msColor_, samples, GL_RGBA8, w, h);
        makeRb(msDepth_, samples, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            engine_->log().line("multisampling refused; drawing without it");
            glDeleteFramebuffers(1, &msFbo_);
            glDeleteRenderbuffers(1, &msColor_);
            glDeleteRenderbuffers(1, &msDepth_);
            msFbo_ = msColor_ = msDepth_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    targetW_ = w;
    targetH_ = h;
    // The count asked for is kept, even after a refusal, so the same request is not tried again
    // each frame.
    targetSamples_ = samples;
}

// The knock-out hold: the picture of the blow stays up a moment, bleached
// and flashing, while the fight goes on beneath it.
bool Frontend::drawFrozen(Engine& engine, int w, int h) {
    const PresentationState& p = engine.rendering().presentation();
    // The frame with freezeStart set must be drawn live, because render takes the picture from it.
    // A picture of another window size is not used either; the live scene is drawn instead.
    if (p.freeze <= 0.f || p.freezeStart || !freezeTex_ || freezeW_ != w || freezeH_ != h) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(freezeProgram_);
    // With 0.4 of the hold left the age is 0; with 0.3 left it is 0.1, where the flash is 0.3 and
    // mixes in 21% white.
    glUniform1f(freezeAge_, 0.4f - p.freeze);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, freezeTex_);
    glBindVertexArray(copyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // The UI is drawn live over the held picture.
    ui_.draw(engine, w, h);
    return true;
}

void Frontend::captureFrozen(int w, int h, GLuint readFbo) {
    if (!freezeTex_) glGenTextures(1, &freezeTex_);
    glBindTexture(GL_TEXTURE_2D, freezeTex_);
    if (freezeW_ != w || freezeH_ != h) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        freezeW_ = w;
        freezeH_ = h;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    if (readFbo == 0) glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
}

void Frontend::render(Engine& engine) {
    if (!window_) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    if (drawFrozen(engine, w, h)) return;
    const bool capture = engine.rendering().presentation().freezeStart;
    QualitySettings q = qualitySettings(engine.rendering().qualityLevel());
    int samples = std::min(q.msaaSamples, maxSamples_);
    // Cut to whole pixels: 1281 at a scale of 0.5 gives 640. The minimum of 1 keeps a tiny window
    // from asking for an empty target.
    int sw = std::max(1, static_cast<int>(w * q.resolutionScale)), sh = std::max(1, static_cast<int>(h * q.resolutionScale));
    if (sw == w && sh == h && samples == 0 && directOk_) {
        // Full size without multisampling: straight into the window, no copy.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        scene_.draw(engine, w, h, q);
        // Taken before the debug shapes and the UI, so neither is frozen into the picture.
        if (capture) captureFrozen(w, h, 0);
        debug_.draw(engine, scene_.lastViewProj(), w, h);
        ui_.draw(engine, w, h);
        return;
    }
    ensureTargets(sw, sh, samples);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
    scene_.draw(engine, sw, sh, q);
    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        // A multisample resolve has to keep the size, so scaling to the window is left to the
        // textured draw below.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(copyProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_);
    glBindVertexArray(copyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    if (capture) captureFrozen(w, h, 0);
    // Debug shapes and UI are drawn at window size after the scaling, so a lower resolutionScale
    // does not blur them.
    debug_.draw(engine, scene_.lastViewProj(), w, h);
    ui_.draw(engine, w, h);
}

void Frontend::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

bool Frontend::readFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (!window_) return false;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(width) * 4;
    // GL's first row is the bottom one, while the result starts at the top: its row 0 comes from
    // row height - 1.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + (height - 1 - y) * row, row, rgba.data() + y * row);
    // The window's alpha is whatever drawing left there; 255 makes the picture opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Frontend::saveScreenshot(const std::string& path, std::string& why) {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!readFrame(w, h, px)) {
        why = "no frame to save";
        return false;
    }
    return writePng(path, w, h, px, why);
}

}  // namespace vk::sdl
