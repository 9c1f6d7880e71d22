// Platform events: SDL input turned into engine touches and keys (engine-private).
#pragma once

#include <SDL.h>

#include <map>

namespace engine {

class Application;

class PlatformInput {
public:
    // Takes every pending SDL event: touches and keys are queued on the scene runner (and
    // recorded when a recording runs), background/foreground reach `app`, a quit ends the run.
    // With acceptInput false (a replay is driving) touches and keys are dropped.
    void pump(Application* app, bool acceptInput);

private:
    void handle(const SDL_Event& event, Application* app, bool acceptInput);
    int touchIdFor(SDL_FingerID finger);
    void forgetFingers();

    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace engine
