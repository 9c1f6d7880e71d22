// A busy synthetic frame drawn through the engine and, as the baseline, by a hand-written SDL loop
// on the same renderer in the same run. Goal: engine median under 4 ms, within 1.25x of the loop.
//
// The frame: a full-screen JPEG background, 250 rotated tinted sprites of 30-90 units, 30 labels
// and a 201-vertex rounded panel with a 2-unit outline, at 768 x 1366 on the headless GL view.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/draw_node.h"
#include "engine/files.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/random.h"
#include "engine/scene_runner.h"
#include "engine/sprite.h"

namespace {

constexpr float kWidth = 768;
constexpr float kHeight = 1366;
constexpr int kSprites = 250;
constexpr int kLabels = 30;
constexpr int kFrames = 400;  // of each drawer
constexpr int kBlock = 10;
const char* kBackground = "bg_1.jpg";
const char* kPicture = "Orchard/1.png";
const char* kFont = "Roboto-Regular.ttf";

struct SpriteItem {
    float x, y, size, rotation;
    SDL_Color tint;
};
struct LabelItem {
    float x, y;
    int fontSize;
    std::string text;
};

// The scene's contents, shared by both drawers so they draw the same thing.
struct FrameContent {
    std::vector<SpriteItem> sprites;
    std::vector<LabelItem> labels;
    std::vector<engine::Vec2> panel;  // closed outline, relative to the panel's centre
    engine::Vec2 panelCentre{384, 683};
};

// Four cubic corner arcs of 50 pieces each plus the closing point: 201 vertices.
std::vector<engine::Vec2> roundedPanel(float w, float h, float r) {
    const float k = 0.44777155f;
    const engine::Vec2 corners[4][4] = {
        {{0, r}, {0, r * k}, {r * k, 0}, {r, 0}},
        {{w - r, 0}, {w - r * k, 0}, {w, r * k}, {w, r}},
        {{w, h - r}, {w, h - r * k}, {w - r * k, h}, {w - r, h}},
        {{r, h}, {r * k, h}, {0, h - r * k}, {0, h - r}},
    };
    std::vector<engine::Vec2> points;
    for (const auto& p : corners) {
        for (int i = 0; i < 50; ++i) {
            float t = i / 50.0f;
            float u = 1 - t;
            points.push_back(p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) +
                             p[3] * (t * t * t));
        }
    }
    points.push_back(corners[0][0]);
    for (engine::Vec2& p : points) {
        p = p - engine::Vec2(w / 2, h / 2);
    }
    return points;
}

FrameContent makeContent() {
    FrameContent content;
    engine::Random::seed(12345);
    auto unit = [] { return static_cast<float>(engine::Random::nextUnit()); };
    for (int i = 0; i < kSprites; ++i) {
        SDL_Color tint{static_cast<Uint8>(128 + 127 * unit()),
                       static_cast<Uint8>(128 + 127 * unit()),
                       static_cast<Uint8>(128 + 127 * unit()), 255};
        content.sprites.push_back(
            {unit() * kWidth, unit() * kHeight, 30 + 60 * unit(), unit() * 360, tint});
    }
    for (int i = 0; i < kLabels; ++i) {
        content.labels.push_back(
            {60 + (i % 3) * 250.0f, 80 + (i / 3) * 125.0f, 28 + (i % 4) * 6,
             "Level " + std::to_string(i + 1) + "  Move:" + std::to_string(i)});
    }
    content.panel = roundedPanel(600, 400, 40);
    return content;
}

// --- the engine ---------------------------------------------------------------------------

engine::Scene* buildEngineScene(const FrameContent& content) {
    auto* scene = engine::Scene::create();
    auto* background = engine::Sprite::create(kBackground);
    background->setPosition(kWidth / 2, kHeight / 2);
    background->setScaleX(kWidth / background->getContentSize().width);
    background->setScaleY(kHeight / background->getContentSize().height);
    scene->addChild(background);
    for (const SpriteItem& s : content.sprites) {
        auto* sprite = engine::Sprite::create(kPicture);
        sprite->setPosition(s.x, s.y);
        sprite->setScale(s.size / sprite->getContentSize().width);
        sprite->setRotation(s.rotation);
        sprite->setColor({s.tint.r, s.tint.g, s.tint.b});
        scene->addChild(sprite);
    }
    for (const LabelItem& l : content.labels) {
        auto* label = engine::Label::create(l.text, kFont, static_cast<float>(l.fontSize));
        label->setAnchorPoint({0, 0});
        label->setPosition(l.x, l.y);
        scene->addChild(label);
    }
    auto* panel = engine::DrawNode::create();
    panel->drawPolygon(content.panel.data(), static_cast<int>(content.panel.size()),
                       engine::RgbaF(engine::Rgba(217, 218, 221, 200)), 2,
                       engine::RgbaF(1, 1, 1, 1));
    panel->setPosition(content.panelCentre);
    scene->addChild(panel);
    return scene;
}

// --- the hand-written loop ----------------------------------------------------------------

// What a careful SDL program keeps between frames: the uploaded textures and the geometry
// buffers; every frame it builds the quads from the objects' state and sends one call per texture.
class HandLoop {
public:
    HandLoop(SDL_Renderer* renderer, const FrameContent& content)
        : renderer_(renderer), content_(content) {
        engine::Files& files = engine::Files::instance();
        background_ = load(files.fullPathForName(kBackground), bgSize_);
        picture_ = load(files.fullPathForName(kPicture), pictureSize_);
        std::string fontPath = files.fullPathForName(kFont);
        if (TTF_WasInit() == 0) {
            TTF_Init();
        }
        for (const LabelItem& l : content.labels) {
            TTF_Font* font = TTF_OpenFont(fontPath.c_str(), l.fontSize);
            SDL_Surface* text =
                font != nullptr ? TTF_RenderUTF8_Blended(font, l.text.c_str(), {255, 255, 255, 255})
                                : nullptr;
            Text t;
            if (text != nullptr) {
                t.w = static_cast<float>(text->w);
                t.h = static_cast<float>(text->h);
                t.texture = SDL_CreateTextureFromSurface(renderer_, text);
                SDL_FreeSurface(text);
            }
            if (font != nullptr) {
                TTF_CloseFont(font);
            }
            texts_.push_back(t);
        }
    }
    ~HandLoop() {
        SDL_DestroyTexture(background_);
        SDL_DestroyTexture(picture_);
        for (Text& t : texts_) {
            SDL_DestroyTexture(t.texture);
        }
    }
    bool ready() const { return background_ != nullptr && picture_ != nullptr; }

    // present false: leave the frame in the back buffer to be read.
    void drawFrame(bool present = true) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Color white{255, 255, 255, 255};

        begin();
        quad(kWidth / 2, kHeight / 2, kWidth, kHeight, 0, white);
        send(background_);

        begin();
        for (const SpriteItem& s : content_.sprites) {
            quad(s.x, s.y, s.size, s.size, s.rotation, s.tint);
        }
        send(picture_);

        for (size_t i = 0; i < texts_.size(); ++i) {
            const LabelItem& l = content_.labels[i];
            begin();
            quadFromCorner(l.x, l.y, texts_[i].w, texts_[i].h, white);
            send(texts_[i].texture);
        }

        begin();
        panel();
        send(nullptr);
        if (present) {
            SDL_RenderPresent(renderer_);
        }
    }

private:
    struct Text {
        SDL_Texture* texture = nullptr;
        float w = 0, h = 0;
    };

    SDL_Texture* load(const std::string& path, SDL_Point& size) {
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (surface == nullptr) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            return nullptr;
        }
        size = {surface->w, surface->h};
        // SDL blends what has an alpha channel and copies what has none (the JPEG).
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
        return texture;
    }

    void begin() {
        vertices_.clear();
        indices_.clear();
    }
    void send(SDL_Texture* texture) {
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }
    // y up in, y down out.
    SDL_FPoint out(float x, float y) const { return {x, kHeight - y}; }

    // A quad of w x h centred on (cx, cy), turned clockwise by `degrees`.
    void quad(float cx, float cy, float w, float h, float degrees, SDL_Color tint) {
        float radians = degrees * static_cast<float>(M_PI) / 180;
        float c = std::cos(radians);
        float s = std::sin(radians);
        const float corners[4][4] = {{-w / 2, -h / 2, 0, 1},
                                     {w / 2, -h / 2, 1, 1},
                                     {w / 2, h / 2, 1, 0},
                                     {-w / 2, h / 2, 0, 0}};
        int base = static_cast<int>(vertices_.size());
        for (const auto& k : corners) {
            vertices_.push_back(
                {out(cx + k[0] * c + k[1] * s, cy - k[0] * s + k[1] * c), tint, {k[2], k[3]}});
        }
        for (int i : {0, 1, 2, 0, 2, 3}) {
            indices_.push_back(base + i);
        }
    }
    void quadFromCorner(float x, float y, float w, float h, SDL_Color tint) {
        quad(x + w / 2, y + h / 2, w, h, 0, tint);
    }

    // The panel as a fan, then its outline as a strip of mitred quads.
    void panel() {
        const std::vector<engine::Vec2>& ring = content_.panel;
        const engine::Vec2 centre = content_.panelCentre;
        const SDL_Color fill{217, 218, 221, 200};
        const SDL_Color line{255, 255, 255, 255};
        const int n = static_cast<int>(ring.size()) - 1;  // the last point closes the ring
        for (int i = 0; i < n; ++i) {
            vertices_.push_back({out(centre.x + ring[i].x, centre.y + ring[i].y), fill, {0, 0}});
        }
        for (int i = 1; i + 1 < n; ++i) {
            for (int index : {0, i, i + 1}) {
                indices_.push_back(index);
            }
        }
        int base = static_cast<int>(vertices_.size());
        for (int i = 0; i < n; ++i) {
            engine::Vec2 prev = ring[(i + n - 1) % n];
            engine::Vec2 next = ring[(i + 1) % n];
            engine::Vec2 d0 = ring[i] - prev;
            engine::Vec2 d1 = next - ring[i];
            d0 = d0 * (1 / d0.length());
            d1 = d1 * (1 / d1.length());
            engine::Vec2 miter{-d0.y - d1.y, d0.x + d1.x};
            miter = miter * (1 / miter.length());
            float along = miter.x * -d1.y + miter.y * d1.x;
            engine::Vec2 offset = miter * (1 / std::max(along, 0.25f));
            engine::Vec2 p = centre + ring[i];
            vertices_.push_back({out(p.x + offset.x, p.y + offset.y), line, {0, 0}});
            vertices_.push_back({out(p.x - offset.x, p.y - offset.y), line, {0, 0}});
        }
        for (int i = 0; i < n; ++i) {
            int a = base + 2 * i;
            int b = base + 2 * ((i + 1) % n);
            for (int index : {a, a + 1, b, b, a + 1, b + 1}) {
                indices_.push_back(index);
            }
        }
    }

    SDL_Renderer* renderer_;
    const FrameContent& content_;
    SDL_Texture* background_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    SDL_Point bgSize_{0, 0};
    SDL_Point pictureSize_{0, 0};
    std::vector<Text> texts_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// Reading one pixel back waits until the GL pipeline has drawn everything sent so far, so a
// block.s time includes the rasterising, not only the sending.
void finish(SDL_Renderer* renderer) {
    SDL_Rect one{0, 0, 1, 1};
    Uint32 pixel = 0;
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

// Both drawers must show the same picture, or the comparison means nothing.
size_t differingPixels(SDL_Renderer* renderer, HandLoop& hand, const std::string& dir) {
    std::string enginePicture = dir + "engine_frame.png";
    std::string handPicture = dir + "hand_frame.png";
    if (!engine::SceneRunner::instance().screenshot(enginePicture)) {
        return SIZE_MAX;  // no picture to compare: as different as can be
    }
    hand.drawFrame(false);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    SDL_Surface* pixels =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels->pixels, pixels->pitch);
    IMG_SavePNG(pixels, handPicture.c_str());
    SDL_FreeSurface(pixels);
    return engine::countDifferentPixels(engine::readPicture(enginePicture),
                                        engine::readPicture(handPicture), 8);
}

// Processor time of every thread of the process (the GL rasteriser's threads included): less
// swayed by a busy machine than the time on the clock.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The machine's one-minute load, to read the clock figures by.
std::string machineLoad() {
    std::ifstream in("/proc/loadavg");
    std::string load;
    in >> load;
    return load.empty() ? "unknown" : load;
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

// An optional argument names a directory to keep both pictures in.
int main(int argc, char** argv) {
    engine::HeadlessOptions options;
    options.render = true;
    options.searchPaths = {"data", "res", "fonts", "sound"};
    engine::startHeadless(options);
    engine::SceneRunner& runner = engine::SceneRunner::instance();
    auto* renderer = static_cast<SDL_Renderer*>(runner.nativeRenderer());
    if (renderer == nullptr) {
        std::printf("no headless GL view: nothing measured\n");
        return 1;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer, &info);
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);

    FrameContent content = makeContent();
    runner.runWithScene(buildEngineScene(content));
    HandLoop hand(renderer, content);
    if (!hand.ready()) {
        std::printf("pictures missing: nothing measured\n");
        return 1;
    }
    // Warm up both: uploads, label rendering, driver shader compiles.
    for (int i = 0; i < 10; ++i) {
        runner.runFrame(1.0f / 60);
        hand.drawFrame();
    }
    finish(renderer);
    // Blocks of frames, alternating which drawer goes first (ABBA), so a busy neighbour on the
    // machine slows both alike and work the driver defers past one frame is charged to its own
    // kind. A block's time per frame is one sample.
    std::vector<double> engineMs;
    std::vector<double> handMs;
    using Clock = std::chrono::steady_clock;
    std::vector<double> engineCpuMs;
    std::vector<double> handCpuMs;
    auto block = [&](bool engineDraws) {
        auto start = Clock::now();
        double cpuStart = processCpuMs();
        for (int i = 0; i < kBlock; ++i) {
            if (engineDraws) {
                runner.runFrame(1.0f / 60);
            } else {
                hand.drawFrame();
            }
        }
        finish(renderer);
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        (engineDraws ? engineMs : handMs).push_back(ms / kBlock);
        (engineDraws ? engineCpuMs : handCpuMs).push_back((processCpuMs() - cpuStart) / kBlock);
    };
    for (int i = 0; i < kFrames / kBlock; ++i) {
        block(i % 2 == 0);
        block(i % 2 != 0);
    }
    double engineMedian = median(engineMs);
    double handMedian = median(handMs);
    double ratio = engineMedian / handMedian;
    std::printf("synthetic frame %dx%d on %s: %d sprites, %d labels, %zu-vertex panel, %d frames\n",
                width, height, info.name, kSprites, kLabels, content.panel.size(), kFrames);
    std::printf("machine: %u processors, load %s\n", std::thread::hardware_concurrency(),
                machineLoad().c_str());
    std::printf("engine frame median:           %.3f ms (goal < 4 ms)%s\n", engineMedian,
                engineMedian < 4 ? "" : "  OVER GOAL");
    std::printf("hand-written SDL frame median: %.3f ms\n", handMedian);
    std::printf("ratio engine / hand-written:   %.3f (goal <= 1.25)%s\n", ratio,
                ratio <= 1.25 ? "" : "  OVER GOAL");
    std::printf(
        "processor time per frame (all threads): engine %.3f ms, hand-written %.3f ms, "
        "ratio %.3f\n",
        median(engineCpuMs), median(handCpuMs), median(engineCpuMs) / median(handCpuMs));
    std::printf("geometry calls per frame: engine %u, hand-written %d\n",
                runner.drawCallsLastFrame(), 3 + kLabels);
    // The engine draws a sprite much smaller than its picture from a half-size copy; the
    // hand-written loop samples the whole picture: the small sprites' pixels differ a little.
    std::printf("pixels that differ between the two drawers' pictures: %zu of %d\n",
                differingPixels(renderer, hand,
                                argc > 1 ? std::string(argv[1]) + "/" : engine::headlessDataDir()),
                width * height);
    engine::stopHeadless();
    return 0;
}
