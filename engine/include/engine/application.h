// Application: the game's entry points, called by the engine at four moments.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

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

    // Parses the automation options, opens files, settings and audio, calls the four moments
    // and runs the frame loop until the game ends. Returns the process exit status.
    int run(int argc, char** argv);

    // Command-line arguments the engine did not take (for the game's own options).
    const std::vector<std::string>& extraArguments() const { return extraArguments_; }

private:
    std::vector<std::string> extraArguments_;
};

}  // namespace engine
