// Application: the game's entry points, called by the engine at four moments.
#pragma once

#include <vector>

#include "engine/context_attributes.h"

namespace engine {

struct AutomationOptions;
struct ReplayCommand;

class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Before the drawing surface is created.
    virtual void initContextAttributes() {}
    // After the engine's own set-up; false aborts the start.
    virtual bool didFinishLaunching() = 0;
    virtual void didEnterBackground() {}
    virtual void willEnterForeground() {}

    static void setContextAttributes(const ContextAttributes& attributes);
    static const ContextAttributes& getContextAttributes();

    // Parses the automation options, locks the data folder, opens files, settings and audio,
    // calls the four moments and runs the frame loop until the game ends. Returns the process
    // exit status: 0, 1 (the launch failed, or an output asked for could not be written), 2 (a
    // bad option or replay script) or 3 (another copy of the game holds the data folder).
    int run(int argc, char** argv);

    static constexpr int kExitFolderInUse = 3;

private:
    // The part of run() done while the data folder is locked and its log open.
    int runLocked(const AutomationOptions& options, const std::vector<ReplayCommand>& script);
};

}  // namespace engine
