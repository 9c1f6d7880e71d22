// Headless: bringing the engine up without a person or a screen (tests, benchmarks, tools).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HeadlessOptions {
    // false: nothing is drawn and no window is opened (fast; screenshots come out blank).
    // true: an offscreen window drawn with Mesa's software OpenGL, so screenshots are real.
    // Set SDL_VIDEODRIVER=offscreen in the environment (CTest does) or let the engine set it.
    bool render = false;
    // The writable directory (settings, databases). Empty: a fresh temporary directory that
    // stopHeadless() deletes again. Give the same directory to two runs to test a restart.
    std::string dataDir;
    // true: the null audio device (nothing is heard; Audio still records what was asked).
    bool nullAudio = true;
    // Resource search paths; empty keeps the ones already set.
    // The game's own are {"data", "res", "fonts", "sound"}.
    std::vector<std::string> searchPaths;
    // Fixes engine::Random::systemSeed() (nullopt: the system's random source).
    std::optional<uint32_t> seed = 1;
    // The window's size in pixels (the window or, with drawing off, the size it stands for);
    // screens made afterwards are laid out for its shape.
    int windowWidth = 768;
    int windowHeight = 1366;
};

// Starts from a clean state: no running scene, no queued events, no pending releases, frame
// count 0, frame interval 1/60 s, the 768 × 1366 design frame on a window of the size asked
// (768 × 1366 pixels unless told), asset roots assets/ then the
// generated assets, the writable directory created, Settings opened in it ("settings.db"),
// Audio opened, the scene runner headless. Then build a scene and drive it:
//
//     engine::startHeadless({});
//     auto* scene = engine::Scene::create();
//     scene->addChild(MyLayer::create());
//     auto& runner = engine::SceneRunner::instance();
//     runner.runWithScene(scene);
//     runner.queueTouch(engine::EventDispatcher::TouchPhase::Began, 0, {384, 683});
//     runner.runFrame(1.0f / 60);   // events, updates and actions, drawing, releases
//     ...
//     engine::stopHeadless();
//
// May be called again without stopHeadless() in between (it resets first).
void startHeadless(const HeadlessOptions& options = {});

// Releases the running scene and everything pending (so leak checks see a clean heap),
// closes Settings and Audio, and deletes the temporary writable directory if startHeadless()
// made one. The window, if any, stays open for the next start (opening one is slow).
void stopHeadless();

// The writable directory of the current headless run (ends with '/').
std::string headlessDataDir();

// Pixels of a picture file (PNG or JPEG) as RGBA bytes, rows top-down; width 0 when unreadable.
// For golden-picture tests: compare a SceneRunner::screenshot() with a committed PNG.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // {r, g, b, a} at (x, y), y counted from the top row.
    std::vector<uint8_t> at(int x, int y) const;
};
Picture readPicture(const std::string& path);
// How many pixels differ by more than `tolerance` in some channel (all of them when the sizes
// differ).
size_t countDifferentPixels(const Picture& a, const Picture& b, int tolerance);

}  // namespace engine
