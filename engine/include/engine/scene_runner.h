// SceneRunner: the view, the running scene and the frame loop.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/context_attributes.h"
#include "engine/event_dispatcher.h"
#include "engine/events.h"
#include "engine/frame_fit.h"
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
    // Opens the window (hidden and offscreen when headless), resizable. Its size is the one
    // set with setViewSize() if any; else a headless window is the design frame's size and a
    // desktop one a phone's portrait shape that fits the screen. False when no view can be had.
    [[nodiscard]] bool createView(const std::string& title);
    // The bits of the drawing surface createView() asks for first.
    void setContextAttributes(const ContextAttributes& attributes) {
        contextAttributes_ = attributes;
    }
    const ContextAttributes& getContextAttributes() const { return contextAttributes_; }
    void setHeadless(bool headless) { headless_ = headless; }
    bool isHeadless() const { return headless_; }
    // With rendering off nothing is drawn (long bot runs); screenshots are then blank.
    void setRenderingEnabled(bool enabled) { renderingEnabled_ = enabled; }
    bool isRenderingEnabled() const { return renderingEnabled_; }
    // The design frame: the narrowest a screen is laid out in (768 x 1366). A taller window gives
    // new screens a taller frame of the same width; a wider one shows the frame whole, centred.
    void setDesignResolution(Size size);
    // The frame the screen being built is laid out in, in design units (the window size of the
    // game's layouts): that of the scene made last.
    Size getWindowSize() const { return frameSize_; }
    // The frame a screen built now would get on the window as it is.
    Size frameForWindow() const;
    // Called by Scene when it is made: the frame the new scene takes (see Scene).
    Size adoptFrame(bool letterboxed);
    // How the running scene's frame sits in the window (window units).
    FrameFit frameFit() const;
    Renderer* renderer() const;
    // Closes the window (tests and tools; the game never does).
    void destroyView();
    // The window's size in screen units; without a window, the size it would have.
    Size getViewSize() const;
    // Screen units (those of getViewSize) per inch of the display, where the platform measures
    // it (a phone's screen); 0 where it does not (a desktop window, a browser, no window).
    float viewUnitsPerInch() const;
    // Resizes the window as a player dragging its border would (or sets the size the window
    // will open at; 0 x 0 leaves that to createView); the running screen keeps its frame,
    // shown whole, until it is replaced.
    void setViewSize(int width, int height);
    // The window's icon, from a picture file found through the search paths.
    void setWindowIcon(const std::string& pictureFile);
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
    // A turn of the mouse wheel with the pointer at designPoint (see WheelListener).
    void queueWheel(Vec2 designPoint, float notches);
    size_t queuedEventCount() const;
    // Cancels every touch that is down, for whoever hears it, once the event being delivered is
    // over (or at the start of the next frame); later events of those touches reach nobody.
    // For whatever starts covering the screen: nothing under it may act on an older touch.
    void cancelTouches();
    // Maps a window point to design coordinates of the running scene's frame. A touch that
    // begins outside that frame (in a band beside it) reaches nothing.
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
    [[nodiscard]] bool screenshot(const std::string& pngPath);
    // Geometry calls sent to the GPU for the last frame drawn (batching shows here).
    unsigned drawCallsLastFrame() const;
    // Pixels the last frame drawn covered (the clear not counted), in windows of the output.
    double windowsShadedLastFrame() const;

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
    Size runningFrame() const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    EventDispatcher dispatcher_;
    Scene* running_ = nullptr;
    Size designSize_{768, 1366};
    Size frameSize_{768, 1366};
    Size requestedViewSize_;  // 0 x 0: none asked for
    ContextAttributes contextAttributes_;
    float frameInterval_ = 1.0f / 60;
    unsigned long frameCount_ = 0;
    bool headless_ = false;
    bool renderingEnabled_ = true;
    bool loopStopped_ = false;
    bool ending_ = false;
    int exitStatus_ = 0;
};

}  // namespace engine
