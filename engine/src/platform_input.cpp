/*
 * Turns SDL events into touches, wheel turns and key releases for the scene runner, and passes
 * window and app changes on to the application. Each accepted touch is converted to design
 * coordinates, queued, and handed to the automation as a replay line. A finger keeps one small id
 * from its press to its lift, and the mouse acts as a touch with id 0. Going to the background
 * forgets everything held, so a touch then needs a fresh press.
 */
#include "platform_input.h"

#include <cstdio>
#include <string>

#include "engine/application.h"
#include "engine/automation.h"
#include "engine/scene_runner.h"

namespace engine {

namespace {

using Phase = EventDispatcher::TouchPhase;

// The replay line of one touch, so recordings replay as they were played.
std::string touchLine(Phase phase, int id, Vec2 p) {
    const char* verb = phase == Phase::Began   ? "down"
                       : phase == Phase::Moved ? "move"
                       : phase == Phase::Ended ? "up"
                                               : "cancel";
    char buffer[96];
    // Id 0 is left out of the line: a first finger gives "down 12.50 30.00", a finger with id 2
    // gives "down 12.50 30.00 id=2".
    if (id == 0) {
        std::snprintf(buffer, sizeof buffer, "%s %.2f %.2f", verb, p.x, p.y);
    } else {
        std::snprintf(buffer, sizeof buffer, "%s %.2f %.2f id=%d", verb, p.x, p.y, id);
    }
    return buffer;
}

void queueTouch(Phase phase, int id, Vec2 point) {
    SceneRunner::instance().queueTouch(phase, id, point);
    Automation::instance().recordLine(touchLine(phase, id, point));
}

}  // namespace

void PlatformInput::pump(Application* app, bool acceptInput) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event, app, acceptInput);
    }
}

int PlatformInput::touchIdFor(SDL_FingerID finger) {
    auto found = fingers_.find(finger);
    if (found != fingers_.end()) {
        return found->second;
    }
    // The lowest id not held by another finger; the mouse is id 0 on the desktop.
    auto taken = [this](int id) {
        for (const auto& [other, otherId] : fingers_) {
            if (otherId == id) {
                return true;
            }
        }
        return false;
    };
    // With ids 0 and 1 held, lifting the first finger frees 0. The next finger gets 0, not 2,
    // while the second keeps 1.
    int id = 0;
    while (taken(id)) {
        ++id;
    }
    fingers_[finger] = id;
    return id;
}

void PlatformInput::forgetFingers() {
    // Their touches are cancelled with the background; what these fingers do later is noise.
    fingers_.clear();
    // Motion and release of the button are then ignored until it is pressed again.
    mouseDown_ = false;
}

void PlatformInput::handle(const SDL_Event& event, Application* app, bool acceptInput) {
    SceneRunner& runner = SceneRunner::instance();
    switch (event.type) {
        case SDL_QUIT:
            runner.end(0);
            return;
        case SDL_APP_WILLENTERBACKGROUND:
            forgetFingers();
            if (app != nullptr) {
                app->didEnterBackground();
            }
            return;
        case SDL_APP_DIDENTERFOREGROUND:
            if (app != nullptr) {
                app->willEnterForeground();
            }
            return;
        case SDL_WINDOWEVENT: {
#ifdef __EMSCRIPTEN__
            // A browser's background is a hidden tab.
            const Uint8 away = SDL_WINDOWEVENT_HIDDEN;
            const Uint8 back = SDL_WINDOWEVENT_SHOWN;
#else
            // A minimised desktop window is the desktop's background.
            const Uint8 away = SDL_WINDOWEVENT_MINIMIZED;
            const Uint8 back = SDL_WINDOWEVENT_RESTORED;
#endif
            if (event.window.event == away) {
                // Done even when there is no application to tell.
                forgetFingers();
            }
            if (app != nullptr && event.window.event == away) {
                // A window can also be shown or restored without having been away, for instance
                // after being maximised, so the return counts only while the loop is stopped.
                app->didEnterBackground();
            } else if (app != nullptr && event.window.event == back && runner.isLoopStopped()) {
                app->willEnterForeground();
            }
            return;
        }
        default:
            break;
    }
    // Quit and background changes are handled above this test, so they still work while a replay
    // drives the game.
    if (!acceptInput) {
        return;
    }
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a finger as a mouse, marked with this id. Without the test one
            // finger would count as two touches.
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                queueTouch(Phase::Began, 0, runner.windowToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // Moving the pointer with no button held is not a touch.
            if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID) {
                queueTouch(Phase::Moved, 0, runner.windowToDesign(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // A release counts only after an accepted press, so the engine does not get an end
            // without a beginning.
            if (mouseDown_ && event.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = false;
                queueTouch(Phase::Ended, 0, runner.windowToDesign(event.button.x, event.button.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // This finger went down before the fingers were forgotten or while input was refused.
            // touchIdFor would give it a new id, and a touch would appear that had never begun.
            if (event.tfinger.type != SDL_FINGERDOWN &&
                fingers_.find(event.tfinger.fingerId) == fingers_.end()) {
                break;
            }
            int id = touchIdFor(event.tfinger.fingerId);
            // Finger positions come normalised to the window, y down.
            const Size view = runner.getViewSize();
            // Scaled up to the view first: x = 0.25 in a view 800 wide is 200, which is then
            // converted to design coordinates.
            Vec2 point =
                runner.windowToDesign(event.tfinger.x * view.width, event.tfinger.y * view.height);
            Phase phase = event.type == SDL_FINGERDOWN ? Phase::Began
                          : event.type == SDL_FINGERUP ? Phase::Ended
                                                       : Phase::Moved;
            queueTouch(phase, id, point);
            if (phase == Phase::Ended) {
                // Freed only after the last event is queued, so the next finger to go down may
                // take the id.
                fingers_.erase(event.tfinger.fingerId);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Where the pointer is: the list under it scrolls. Replay scripts have no line for
            // the wheel, so a recording leaves it out.
#if SDL_VERSION_ATLEAST(2, 26, 0)
            const int x = event.wheel.mouseX, y = event.wheel.mouseY;
#else
            int x = 0, y = 0;
            // Older SDL does not carry the pointer's place in the wheel event, so the current one
            // is asked for.
            SDL_GetMouseState(&x, &y);
#endif
            float notches = event.wheel.preciseY;
            // SDL reports opposite signs in this mode; turning them back gives the scroll one
            // meaning on all systems.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            // A purely sideways scroll has no vertical part and queues nothing.
            if (notches != 0) {
                runner.queueWheel(
                    runner.windowToDesign(static_cast<float>(x), static_cast<float>(y)), notches);
            }
            break;
        }
        case SDL_KEYUP:
            // Acting on the release means that a held key, which repeats its press, counts once.
            if (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_AC_BACK) {
                runner.queueKeyReleased(KeyCode::Back);
                // Both keys are recorded as the same line.
                Automation::instance().recordLine("key 6");
            }
            break;
        default:
            break;
    }
}

}  // namespace engine
