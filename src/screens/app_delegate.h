// AppDelegate: the application object the engine drives.
#pragma once

#include "engine/application.h"

class AppDelegate : public engine::Application {
public:
    void initContextAttributes() override;
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // Search paths, the working database and the process-wide objects.
    static void launchSetUp();
};
