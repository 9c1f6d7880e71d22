/*
 * Runs the game's frame loop body and owns what it needs: the window, the renderer, the scheduler,
 * the actions and the queued input. Input is queued as it comes and delivered at the start of the
 * next frame, which then advances the scheduler and the actions, draws the running scene, and last
 * drains the release pool. A replaced scene is handed to that pool, so it outlives the code that
 * replaced it. Touches are tracked by id from begin to end, and a request to cancel them waits for
 * a point between two events. A view must be created before anything is drawn; without one, frames
 * still run, undrawn.
 */
#include "engine/scene_runner.h"

#include <SDL.h>
#include <SDL_image.h>

#include <deque>
#include <map>

#include "action_manager.h"
#include "engine/files.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/object.h"
#include "renderer.h"
#include "scheduler.h"
#include "texture_cache.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {

constexpr int kSmallestWindow = 160;

// One piece of input waiting for its frame. With isKey and isWheel both false it is a touch event,
// and phase and touches count; a wheel event borrows the first entry of touches for its position.
struct QueuedEvent {
    bool isKey = false;
    KeyCode key = KeyCode::None;
    bool isWheel = false;
    float notches = 0;
    EventDispatcher::TouchPhase phase = EventDispatcher::TouchPhase::Began;
    std::vector<std::pair<int, Vec2>> touches;
};

// The largest phone-portrait window that fits the usable screen area.
void portraitWindowSize(Size design, int& width, int& height) {
    // Takes 92% of the usable height and derives the width from the design's aspect, or starts
    // from the width when that would be too wide. A 600x1000 design on a 1920x1000 area gives
    // 552x920; on a 500x1000 area 552 exceeds 460, so it becomes 460x766. Without a usable area it
    // is half the design size.
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0 || usable.w <= 0) {
        width = static_cast<int>(design.width / 2);
        height = static_cast<int>(design.height / 2);
        return;
    }
    float aspect = design.width / design.height;
    float h = usable.h * 0.92f;
    float w = h * aspect;
    if (w > usable.w * 0.92f) {
        w = usable.w * 0.92f;
        h = w / aspect;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// SDL reads these when a window and its context are made, so they must be set before
// SDL_CreateWindow; a window already open is not changed by them.
void applyContextAttributes(const ContextAttributes& attributes) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, attributes.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, attributes.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, attributes.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, attributes.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, attributes.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, attributes.stencil);
}

}  // namespace

struct SceneRunner::Impl {
    Scheduler scheduler;
    ActionManager actions;
    SDL_Window* window = nullptr;
    std::unique_ptr<Renderer> renderer;
    bool viewWithoutWindow = false;  // headless with drawing off: nothing to open
    bool resumed = false;
    std::deque<QueuedEvent> events;
    // Listeners are handed pointers to these entries. A std::map keeps its entries in place while
    // others are added or erased, so a pointer holds until its own id is erased.
    std::map<int, Touch> touches;  // every touch that is down, by id
    bool cancelAsked = false;
    // Copied from the renderer after drawing, so they can be asked for between frames; they stay
    // as they are when a frame draws nothing.
    unsigned drawCalls = 0;
    double windowsShaded = 0;
    bool sceneReplaced = false;  // this frame: the old scene goes when the frame ends
};

namespace {

// A scene gone takes its textures with it, leaving holes all through the heap, which glibc
// keeps for itself; a new screen is the moment to give them back, as the game waits there
// anyway.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

SceneRunner& SceneRunner::instance() {
    static SceneRunner runner;
    return runner;
}

SceneRunner::SceneRunner() : impl_(std::make_unique<Impl>()) {}

SceneRunner::~SceneRunner() {
    // The scene goes first, while the renderer still exists for whatever its nodes release; the
    // window and renderer follow.
    reset();
    destroyView();
}

// --- view -----------------------------------------------------------------------------------

bool SceneRunner::hasView() const {
    return impl_->window != nullptr || impl_->viewWithoutWindow;
}

Renderer* SceneRunner::renderer() const {
    return impl_->renderer.get();
}

// Succeeds at once if there is a view already, so it can be called again without harm. On failure
// no window is left behind and the SDL subsystems started here are shut down again, so a later
// call starts afresh.
bool SceneRunner::createView(const std::string& title) {
    if (hasView()) {
        return true;
    }
    if (headless_ && !renderingEnabled_) {
        // No SDL video is started here. hasView answers true from now on, and getViewSize falls
        // back to the requested or the design size.
        impl_->viewWithoutWindow = true;
        return true;
    }
    if (headless_) {
        // Mesa's software OpenGL behind a window nobody sees; SDL_VIDEODRIVER still wins.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // With both hints off, a finger does not also arrive as a mouse, nor a mouse as a finger,
    // which would deliver one press twice. The third makes Android's back button a key event
    // instead of leaving the app.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("SceneRunner: no video: %s", SDL_GetError());
        return false;
    }
    int width = static_cast<int>(designSize_.width);
    int height = static_cast<int>(designSize_.height);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (headless_) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
#ifdef __ANDROID__
        flags |= SDL_WINDOW_FULLSCREEN;
#endif
        portraitWindowSize(designSize_, width, height);
    }
    // A size asked for through setViewSize beats both the design size and the portrait size worked
    // out above.
    if (requestedViewSize_.width > 0 && requestedViewSize_.height > 0) {
        width = static_cast<int>(requestedViewSize_.width);
        height = static_cast<int>(requestedViewSize_.height);
    }
    // Ends as soon as a renderer exists. A failed window or renderer moves on to the second
    // attempt, which needs a new window because the attributes take effect when one is made.
    for (int attempt = 0; attempt < 2 && impl_->renderer == nullptr; ++attempt) {
        // First with the game's context attributes, then with the platform's defaults.
        if (attempt == 0) {
            applyContextAttributes(contextAttributes_);
        } else {
            SDL_GL_ResetAttributes();
        }
        impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (impl_->window == nullptr) {
            log("SceneRunner: cannot open a window: %s", SDL_GetError());
            continue;
        }
        if (!headless_) {
            // Any shape will do, but not one too small to hold a button.
            SDL_SetWindowMinimumSize(impl_->window, kSmallestWindow, kSmallestWindow);
        }
        impl_->renderer = Renderer::create(impl_->window);
        if (impl_->renderer == nullptr) {
            SDL_DestroyWindow(impl_->window);
            // hasView and destroyView go by this pointer, so it must not outlive the window.
            impl_->window = nullptr;
        } else {
            impl_->renderer->setWaitForEachFrame(headless_);
            impl_->renderer->setCountingPixels(headless_);
        }
    }
    if (impl_->renderer == nullptr) {
        // Balances the SDL_InitSubSystem above; once a view is open, destroyView does this
        // instead.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    logInfo("SceneRunner: %dx%d window, %s renderer", width, height,
            impl_->renderer->backendName().c_str());
    return true;
}

void SceneRunner::destroyView() {
    impl_->viewWithoutWindow = false;
    // Without a window no subsystem was started, so there is none to quit; a second call ends here
    // too.
    if (impl_->window == nullptr) {
        return;
    }
    // The renderer draws into the window, so it has to go before it.
    impl_->renderer.reset();
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// In window units, which on a dense screen can be fewer than the output's pixels; drawScene asks
// the renderer for those instead. With no window it is the requested size, or else the design
// size.
Size SceneRunner::getViewSize() const {
    if (impl_->window != nullptr) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(impl_->window, &width, &height);
        return {static_cast<float>(width), static_cast<float>(height)};
    }
    if (requestedViewSize_.width > 0 && requestedViewSize_.height > 0) {
        return requestedViewSize_;
    }
    return designSize_;
}

// 0 means the density is not known, and callers must be ready for it.
float SceneRunner::viewUnitsPerInch() const {
#ifdef __ANDROID__
    // A phone knows its own density; a desktop's answer depends on a monitor's word and the
    // system's scaling, and is not worth trusting.
    if (impl_->window != nullptr) {
        float perInch = 0;
        const int display = SDL_GetWindowDisplayIndex(impl_->window);
        if (SDL_GetDisplayDPI(display, &perInch, nullptr, nullptr) == 0 && perInch > 0) {
            return perInch;
        }
    }
#endif
    return 0;
}

void SceneRunner::setViewSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        requestedViewSize_ = {};  // the platform's choice again, when a window opens
        return;
    }
    // Remembered even while a window is open, so a view destroyed and created again opens at this
    // size.
    requestedViewSize_ = {static_cast<float>(width), static_cast<float>(height)};
    if (impl_->window != nullptr) {
        SDL_SetWindowSize(impl_->window, width, height);
    }
}

void SceneRunner::setWindowIcon(const std::string& pictureFile) {
#ifdef __EMSCRIPTEN__
    // A page's icons are the site's own (its manifest and favicon).
    (void)pictureFile;
    return;
#endif
    if (impl_->window == nullptr) {
        return;
    }
    std::string path = Files::instance().fullPathForName(pictureFile);
    SDL_Surface* icon = path.empty() ? nullptr : IMG_Load(path.c_str());
    if (icon == nullptr) {
        log("SceneRunner: no window icon %s", pictureFile.c_str());
        return;
    }
    SDL_SetWindowIcon(impl_->window, icon);
    // SDL_SetWindowIcon copies what it needs, so the surface is still ours to free.
    SDL_FreeSurface(icon);
}

void SceneRunner::setDesignResolution(Size size) {
    designSize_ = size;
    frameSize_ = frameForWindow();
}

Size SceneRunner::frameForWindow() const {
    return FrameFit::frameFor(designSize_, getViewSize());
}

// Settles the frame from the window's shape at this moment, or keeps to the design size when
// letterboxed, which can leave bands. A scene already running keeps its own frame, see
// runningFrame.
Size SceneRunner::adoptFrame(bool letterboxed) {
    frameSize_ = letterboxed ? designSize_ : frameForWindow();
    return frameSize_;
}

Size SceneRunner::runningFrame() const {
    return running_ != nullptr ? running_->getFrameSize() : frameSize_;
}

// Made from window units, so it suits input positions; drawScene places the same frame in output
// pixels.
FrameFit SceneRunner::frameFit() const {
    return FrameFit::place(runningFrame(), getViewSize());
}

void* SceneRunner::nativeRenderer() const {
    return impl_->renderer != nullptr ? impl_->renderer->sdl() : nullptr;
}

// --- time -----------------------------------------------------------------------------------

void SceneRunner::stopLoop() {
    loopStopped_ = true;
    // The player has left: no gesture or pressed button may wait for a finger that went too.
    cancelTouches();
}

void SceneRunner::startLoop() {
    if (loopStopped_) {
        // Marked only after a real stop, so starting a loop that is already running does not
        // disturb the next frame's time.
        impl_->resumed = true;
    }
    loopStopped_ = false;
}

// The first call after a resume answers one ordinary frame interval and uses up the mark. After 30
// seconds away the game advances by one frame, not by 30 seconds; the next call passes the
// measured time through.
float SceneRunner::frameTimeAfter(float elapsedSeconds) {
    if (impl_->resumed) {
        impl_->resumed = false;
        return frameInterval_;
    }
    return elapsedSeconds;
}

// --- scenes ---------------------------------------------------------------------------------

void SceneRunner::runWithScene(Scene* scene) {
    replaceScene(scene);
}

// Leaves the old scene before entering the new one, with running_ already changed, so callbacks of
// either see the new scene as the running one. The same scene again does nothing, and nullptr just
// ends the current scene.
void SceneRunner::replaceScene(Scene* scene) {
    if (scene == running_) {
        return;
    }
    Scene* old = running_;
    running_ = scene;
    if (old != nullptr) {
        if (old->isRunning()) {
            old->onExit();
        }
        old->cleanupTree();
        // The old scene may be on the call stack (a button, an action): release it later.
        old->autorelease();
        impl_->sceneReplaced = true;
    }
    if (scene != nullptr) {
        // This reference is the one the autorelease above gives up when the scene is replaced in
        // its turn. It is taken before onEnter, so the scene is held while it enters.
        scene->retain();
        scene->onEnter();
    }
}

void SceneRunner::end(int status) {
    // The first status stands: end(1) followed by end(0) still leaves 1.
    if (!ending_) {
        exitStatus_ = status;
    }
    ending_ = true;
}

// --- input ----------------------------------------------------------------------------------

void SceneRunner::queueTouch(EventDispatcher::TouchPhase phase, int id, Vec2 designPoint) {
    queueTouches(phase, {{id, designPoint}});
}

void SceneRunner::queueTouches(EventDispatcher::TouchPhase phase,
                               const std::vector<std::pair<int, Vec2>>& touches) {
    if (touches.empty()) {
        return;
    }
    QueuedEvent event;
    event.phase = phase;
    event.touches = touches;
    impl_->events.push_back(std::move(event));
}

void SceneRunner::queueKeyReleased(KeyCode code) {
    QueuedEvent event;
    event.isKey = true;
    event.key = code;
    impl_->events.push_back(std::move(event));
}

void SceneRunner::queueWheel(Vec2 designPoint, float notches) {
    QueuedEvent event;
    event.isWheel = true;
    event.notches = notches;
    // The id 0 is a filler: deliverEvents reads just the point, and the touches that are down are
    // not consulted.
    event.touches = {{0, designPoint}};
    impl_->events.push_back(std::move(event));
}

size_t SceneRunner::queuedEventCount() const {
    return impl_->events.size();
}

void SceneRunner::cancelTouches() {
    // Only a mark, since the caller may be a listener in the middle of a dispatch that still uses
    // these touches. cancelTouchesIfAsked acts on it after the current event, or at the start of
    // the next frame.
    impl_->cancelAsked = true;
}

void SceneRunner::cancelTouchesIfAsked() {
    if (!impl_->cancelAsked) {
        return;
    }
    // Cleared before the dispatch, so a request made by a listener during it is kept for the next
    // check.
    impl_->cancelAsked = false;
    if (impl_->touches.empty()) {
        return;
    }
    std::vector<Touch*> live;
    for (auto& [id, touch] : impl_->touches) {
        live.push_back(&touch);
    }
    dispatcher_.dispatchTouches(EventDispatcher::TouchPhase::Cancelled, live);
    impl_->touches.clear();
}

Vec2 SceneRunner::windowToDesign(float px, float py) const {
    return frameFit().toDesign({px, py});
}

void SceneRunner::deliverEvents() {
    // Only what was queued before this frame; events queued by listeners wait for the next.
    std::deque<QueuedEvent> events;
    events.swap(impl_->events);
    // Before the first event, so a cancel asked for between frames reaches the touches already
    // down and not those about to begin in this queue.
    cancelTouchesIfAsked();
    for (QueuedEvent& event : events) {
        if (event.isKey) {
            dispatcher_.dispatchKeyReleased(event.key);
        } else if (event.isWheel) {
            dispatcher_.dispatchWheel(event.touches.front().second, event.notches);
        } else {
            deliverTouches(event.phase, event.touches);
        }
        // Checked after each event: if a listener cancels on a press, the queued move and lift of
        // that finger find no entry in deliverTouches and are dropped.
        cancelTouchesIfAsked();
    }
}

// Turns points into tracked touches, passes them to the dispatcher together, and forgets them once
// they end. Ids it does not know are skipped for every phase but Began.
void SceneRunner::deliverTouches(EventDispatcher::TouchPhase phase,
                                 const std::vector<std::pair<int, Vec2>>& points) {
    using Phase = EventDispatcher::TouchPhase;
    if (phase == Phase::Began) {
        // A touch that begins again without having ended: whoever held the old one lets go.
        std::vector<Touch*> stale;
        for (const auto& [id, point] : points) {
            auto found = impl_->touches.find(id);
            if (found != impl_->touches.end()) {
                stale.push_back(&found->second);
            }
        }
        if (!stale.empty()) {
            dispatcher_.dispatchTouches(Phase::Cancelled, stale);
            // Erased only after the dispatch, as stale points into the map. It must happen before
            // the emplace below, which would leave an existing entry with its old start; erasing
            // an id that is absent does nothing.
            for (const auto& [id, point] : points) {
                impl_->touches.erase(id);
            }
        }
    }
    std::vector<Touch*> touches;
    for (const auto& [id, point] : points) {
        auto found = impl_->touches.find(id);
        if (phase == Phase::Began) {
            // Tested just when a touch begins: one that began inside the frame is followed even
            // when it moves out over a band.
            if (!frameFit().frameContains(point)) {
                continue;  // a band beside the frame: nothing there takes touches
            }
            found = impl_->touches.emplace(id, Touch(id, point)).first;
        } else if (found == impl_->touches.end()) {
            continue;  // a move or lift of a touch that never began here, or was cancelled
        } else {
            found->second.moveTo(point);
        }
        touches.push_back(&found->second);
    }
    if (touches.empty()) {
        return;
    }
    dispatcher_.dispatchTouches(phase, touches);
    // The entries must live through the dispatch, so they are erased afterwards; the id is then
    // free to begin again.
    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        for (Touch* touch : touches) {
            impl_->touches.erase(touch->getId());
        }
    }
}

// --- frames ---------------------------------------------------------------------------------

void SceneRunner::runFrame(float dt) {
    // Input comes first, then scheduled work, then actions, so the picture drawn below already
    // shows what this frame's input caused.
    deliverEvents();
    impl_->scheduler.update(dt);
    impl_->actions.update(dt);
    if (renderingEnabled_ && impl_->renderer != nullptr) {
        drawScene();
        impl_->renderer->present();
        impl_->drawCalls = impl_->renderer->geometryCalls();
        impl_->windowsShaded = impl_->renderer->windowsShaded();
    }
    // Objects autoreleased during the frame go here, when the events, updates and drawing above
    // have returned and no longer have them on the call stack.
    ReleasePool::instance().drain();
    // Labels go with their nodes at any time, not only when texts are made.
    TextureCache::instance().dropUnusedTexts();
    // After the drain, because the old scene's memory is not free until the pool has let it go.
    if (impl_->sceneReplaced) {
        impl_->sceneReplaced = false;
        returnFreedMemory();
    }
    ++frameCount_;
}

void SceneRunner::drawScene() {
    Renderer& renderer = *impl_->renderer;
    int width = 0;
    int height = 0;
    // The fit must be in output pixels, which can differ from getViewSize on a dense screen.
    SDL_GetRendererOutputSize(renderer.sdl(), &width, &height);
    const Size frame = runningFrame();
    const FrameFit fit =
        FrameFit::place(frame, {static_cast<float>(width), static_cast<float>(height)});
    renderer.beginFrame(fit);
    if (running_ != nullptr && fit.hasBands()) {
        // What fills the window first, out to its edges; then the frame, kept to itself.
        renderer.setBandPass(true);
        running_->visit(renderer, Affine::identity());
        renderer.setBandPass(false);
        // The frame's own pass must not spill over the bands just drawn; popClip pairs with this
        // so the clip does not reach later drawing.
        renderer.pushClip(Affine::identity(), {0, 0, frame.width, frame.height});
        running_->visit(renderer, Affine::identity());
        renderer.popClip();
    } else if (running_ != nullptr) {
        running_->visit(renderer, Affine::identity());
    }
    // Sends the last batch, so that the counts and readPixels take in the whole scene.
    renderer.flush();
}

bool SceneRunner::screenshot(const std::string& pngPath) {
    SDL_Surface* pixels = nullptr;
    if (renderingEnabled_ && impl_->renderer != nullptr) {
        // Drawn anew rather than read from the last frame, since SDL does not keep the back
        // buffer's contents after a present. Nothing is presented here, and no time passes for the
        // scene.
        drawScene();
        pixels = impl_->renderer->readPixels();
        impl_->drawCalls = impl_->renderer->geometryCalls();
        impl_->windowsShaded = impl_->renderer->windowsShaded();
    } else {
        // Nothing is drawn: a blank picture of the window's size.
        const Size view = getViewSize();
        pixels = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(view.width),
                                                static_cast<int>(view.height), 32,
                                                SDL_PIXELFORMAT_RGBA32);
        if (pixels != nullptr) {
            // Opaque black, as a new surface starts out fully transparent.
            SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 0, 0, 0, 255));
        }
    }
    if (pixels == nullptr) {
        log("SceneRunner: no picture for %s", pngPath.c_str());
        return false;
    }
    bool written = IMG_SavePNG(pixels, pngPath.c_str()) == 0;
    if (!written) {
        log("SceneRunner: cannot write %s: %s", pngPath.c_str(), IMG_GetError());
    }
    SDL_FreeSurface(pixels);
    return written;
}

unsigned SceneRunner::drawCallsLastFrame() const {
    return impl_->drawCalls;
}

double SceneRunner::windowsShadedLastFrame() const {
    return impl_->windowsShaded;
}

Scheduler& SceneRunner::scheduler() {
    return impl_->scheduler;
}

ActionManager& SceneRunner::actionManager() {
    return impl_->actions;
}

// Back to the state before the first scene, keeping the view and the chosen sizes. Touches still
// down are forgotten without a Cancelled event.
void SceneRunner::reset() {
    replaceScene(nullptr);
    impl_->events.clear();
    impl_->touches.clear();
    impl_->cancelAsked = false;
    impl_->actions.clear();
    impl_->scheduler.clear();
    // No frame need follow a reset, so the scene that replaceScene put in the pool is released
    // here.
    ReleasePool::instance().drain();
    frameCount_ = 0;
    loopStopped_ = false;
    impl_->resumed = false;
    ending_ = false;
    exitStatus_ = 0;
}

}  // namespace engine
