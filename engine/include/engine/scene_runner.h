// SceneRunner: the view, the running scene and the frame loop.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/events.h"
#include "engine/types.h"

namespace engine {

class Scene;
class Node;
class Renderer;

// One frame: queued input events, then per-frame updates and actions, then drawing, then the
// release of everything removed during the frame.
class SceneRunner {
public:
    static SceneRunner& instance();
    ~SceneRunner();

    // --- view ------------------------------------------------------------------------------
    bool hasView() const;
    // Opens the window (hidden and offscreen when headless), sized to a phone's portrait
    // aspect that fits the screen, resizable. Returns false when no view can be had.
    bool createView(const std::string& title);
    void setHeadless(bool headless) { headless_ = headless; }
    bool isHeadless() const { return headless_; }
    // With rendering off nothing is drawn (long bot runs); screenshots are then blank.
    void setRenderingEnabled(bool enabled) { renderingEnabled_ = enabled; }
    bool isRenderingEnabled() const { return renderingEnabled_; }
    // The design frame, stretched to the window in both directions (exact fit).
    void setDesignResolution(Size size) { designSize_ = size; }
    // Window size in design units (the design frame).
    Size getWindowSize() const { return designSize_; }
    Renderer* renderer() const;
    // Closes the window (tests and tools; the game never does).
    void destroyView();
    // The window's size in screen units ({0, 0} without a window).
    Size getViewSize() const;
    // Resizes the window as a player dragging its border would; the exact fit follows.
    void setViewSize(int width, int height);
    // The SDL_Renderer behind the view, or nullptr (benchmarks compare against raw SDL).
    void* nativeRenderer() const;

    // --- time ------------------------------------------------------------------------------
    void setFrameInterval(float seconds) { frameInterval_ = seconds; }
    float getFrameInterval() const { return frameInterval_; }
    unsigned long getFrameCount() const { return frameCount_; }
    // Background: the loop stops and every touch that is down is cancelled; on return the
    // first dt is one frame, not the time away.
    void stopLoop();
    void startLoop();
    bool isLoopStopped() const { return loopStopped_; }
    // The dt for a frame after `elapsedSeconds` of real time: one frame interval on the first
    // frame after startLoop(), the elapsed time otherwise.
    float frameTimeAfter(float elapsedSeconds);

    // --- scenes ----------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // Takes effect at once; the old scene is released at the end of the frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return running_; }
    // Ends the process with `status` after the current frame.
    void end(int status = 0);
    bool isEnding() const { return ending_; }
    int exitStatus() const { return exitStatus_; }

    EventDispatcher& getEventDispatcher() { return dispatcher_; }

    // --- input (platform events, replay scripts and tests) ----------------------------------
    // Queued and delivered at the start of the next frame, in order, one event per call.
    void queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 designPoint);
    // Several touches of one event (fingers moving together), delivered together.
    void queueTouches(EventDispatcher::TouchPhase phase,
                      const std::vector<std::pair<int, Vec2>>& touches);
    void queueKeyReleased(KeyCode code);
    size_t queuedEventCount() const;
    // Cancels every touch that is down, for whoever hears it, once the event being delivered is
    // over (or at the start of the next frame); later events of those touches reach nobody.
    // For whatever starts covering the screen: nothing under it may act on an older touch.
    void cancelTouches();
    // Maps a window pixel to design coordinates.
    Vec2 windowToDesign(float px, float py) const;

    // --- frames ----------------------------------------------------------------------------
    // Runs one whole frame with the given dt.
    void runFrame(float dt);
    void runFrames(int count) {
        for (int i = 0; i < count; ++i) {
            runFrame(frameInterval_);
        }
    }
    // Draws the running scene now and writes it as PNG. False on failure (logged).
    bool screenshot(const std::string& pngPath);
    // Geometry calls sent to the GPU for the last frame drawn (batching shows here).
    unsigned drawCallsLastFrame() const;

    // Per-frame work owned by nodes (used by Node; not for game code).
    class Scheduler& scheduler();
    class ActionManager& actionManager();

    // Drops the scene and every pending event (tests start each case clean).
    void reset();

private:
    SceneRunner();
    void deliverEvents();
    void deliverTouches(EventDispatcher::TouchPhase phase,
                        const std::vector<std::pair<int, Vec2>>& points);
    void cancelTouchesIfAsked();
    void drawScene();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    EventDispatcher dispatcher_;
    Scene* running_ = nullptr;
    Size designSize_{768, 1366};
    float frameInterval_ = 1.0f / 60;
    unsigned long frameCount_ = 0;
    bool headless_ = false;
    bool renderingEnabled_ = true;
    bool loopStopped_ = false;
    bool ending_ = false;
    int exitStatus_ = 0;
};

}  // namespace engine
