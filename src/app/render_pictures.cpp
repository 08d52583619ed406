// --render-pictures DIR: the content pictures, made by the game itself.
// Each fighter is posed in the portrait studio (flow/portrait_studio.h) and
// drawn by the front end's own renderer, offscreen when there is no
// display: a full figure for its promo picture and a close-up of head and
// shoulders for its icon. The five badges are drawn by code
// (flow/badge_art.h). scripts/gen_pictures.sh runs this into data/pictures/.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "fighter/fighter_template.h"
#include "flow/badge_art.h"
#include "flow/game_scene.h"
#include "flow/portrait_studio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"

#ifdef VK_HAVE_FRONTEND
#include "engine/sdl/frontend.h"
#include "engine/sdl/png_io.h"
#endif

namespace vk::app {

#ifdef VK_HAVE_FRONTEND
namespace {

// The studio renders at this size and the pictures are averaged down from
// it: smoother edges than the multisampling alone gives.
constexpr int kStudioSize = 512;
constexpr int kPromoSize = 256;
constexpr int kIconSize = 96;
constexpr int kBadgeSize = 96;
// Frames of idling before the shot: the pose settles into its breath.
constexpr int kPoseFrames = 40;

// Area average of a square RGBA picture down to `to` x `to`.
std::vector<uint8_t> shrink(const std::vector<uint8_t>& px, int from, int to) {
    std::vector<uint8_t> out(static_cast<size_t>(to) * to * 4);
    const double k = static_cast<double>(from) / to;
    for (int y = 0; y < to; ++y)
        for (int x = 0; x < to; ++x) {
            double sum[4] = {0, 0, 0, 0}, weight = 0;
            const double x0 = x * k, x1 = (x + 1) * k, y0 = y * k, y1 = (y + 1) * k;
            for (int sy = static_cast<int>(y0); sy < from && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int sx = static_cast<int>(x0); sx < from && sx < x1; ++sx) {
                    const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    const uint8_t* p = &px[(static_cast<size_t>(sy) * from + sx) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c] * w;
                    weight += w;
                }
            }
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * to + x) * 4 + c] = static_cast<uint8_t>(sum[c] / weight + 0.5);
        }
    return out;
}

}  // namespace
#endif

int renderPictures(const Options& o) {
#ifndef VK_HAVE_FRONTEND
    (void)o;
    std::fprintf(stderr, "vornakeltrix: this build has no renderer, so it cannot draw pictures\n");
    return 1;
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(o.renderPictures, ec);
    if (ec || !fs::is_directory(o.renderPictures)) {
        std::fprintf(stderr, "vornakeltrix: cannot make the folder %s\n", o.renderPictures.c_str());
        return 1;
    }
    auto engine = makeEngine(o);
    sdl::Frontend fe(*engine);
    sdl::FrontendOptions fo;
    fo.width = fo.height = kStudioSize;
    fo.title = "Vornakeltrix pictures";
    fo.sound = false;
    fo.offscreenOk = true;  // nobody needs to see the studio
    std::string why;
    if (!fe.open(fo, why)) {
        std::fprintf(stderr, "vornakeltrix: cannot open the renderer: %s\n", why.c_str());
        return 1;
    }
    // Only the frames that are kept are drawn.
    engine->rendering().setRenderer(nullptr);
    engine->rendering().setQualityLevel(5);

    Scene& scene = engine->scene();
    registerFighterTemplates(scene, engine->config().contentDir);
    const GameSceneConfig config = loadGameSceneConfig(*engine);
    int written = 0, failed = 0;
    uintmax_t bytes = 0;
    auto save = [&](const std::string& name, int size, const std::vector<uint8_t>& px) {
        const std::string path = (fs::path(o.renderPictures) / (name + ".png")).string();
        std::string err;
        if (!sdl::writeCompactPng(path, size, size, px, err)) {
            std::fprintf(stderr, "vornakeltrix: cannot write %s: %s\n", path.c_str(), err.c_str());
            ++failed;
            return;
        }
        ++written;
        bytes += fs::file_size(path, ec);
    };
    auto shoot = [&](PortraitStudio& st, PortraitFraming framing, int size) {
        framePortrait(st, framing);
        fe.render(*engine);
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        if (!fe.readFrame(w, h, px) || w != kStudioSize || h != kStudioSize) return std::vector<uint8_t>();
        return shrink(px, kStudioSize, size);
    };

    for (size_t i = 0; i < config.characters.size(); ++i) {
        const std::string& name = config.characters[i];
        PortraitStudio st = buildPortraitStudio(scene, name, config.tints[i]);
        if (!st.root) {
            std::fprintf(stderr, "vornakeltrix: fighter %zu (\"%s\") cannot be built; no pictures of it\n", i,
                         name.c_str());
            ++failed;
            continue;
        }
        engine->runFrames(kPoseFrames, 1.f / 60.f);
        for (auto [framing, size, prefix] : {std::tuple{PortraitFraming::FullBody, kPromoSize, "promo_"},
                                             std::tuple{PortraitFraming::HeadAndShoulders, kIconSize, "icon_"}}) {
            std::vector<uint8_t> px = shoot(st, framing, size);
            if (px.empty()) {
                std::fprintf(stderr, "vornakeltrix: the renderer gave no picture of %s\n", name.c_str());
                ++failed;
                continue;
            }
            save(prefix + name, size, px);
        }
        scene.destroy(st.root);
        engine->runFrames(1, 1.f / 60.f);
    }
    for (int b = 0; b < kBadgeCount; ++b) save("badge_" + std::to_string(b), kBadgeSize, drawBadge(b, kBadgeSize));

    std::printf("%d pictures written to %s (%ju bytes)%s\n", written, o.renderPictures.c_str(), bytes,
                failed ? "; some could not be made (see above)" : "");
    return failed ? 1 : 0;
#endif
}

}  // namespace vk::app
