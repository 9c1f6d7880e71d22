// Platform input end to end: SDL mouse, wheel, finger and key events through the application's
// frame loop become touches in design coordinates and key codes, and a recording of them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/application.h"
#include "engine/events.h"
#include "engine/layer.h"
#include "engine/scene_runner.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

SDL_Event mouseButton(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

SDL_Event wheel(int x, int y, float notches, bool flipped) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    event.wheel.preciseY = notches;
    event.wheel.y = static_cast<Sint32>(notches);
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return event;
}

SDL_Event keyUp(SDL_Keycode code) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = code;
    return event;
}

SDL_Event appEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// What the screen heard, kept by the test beyond the end of the run.
struct Heard {
    std::vector<std::string> lines;
    std::vector<std::string> wheel;  // not in recordings: replay scripts have no line for it
    std::vector<float> dts;
    size_t framesBeforeBackground = 0;
};

// A screen that writes down every touch and key it hears and the dt of every frame. On its
// first frame it resizes the window and sends the platform events of a short session.
class InputScreen : public Layer {
public:
    static InputScreen* create(Heard* heard) { return createNode<InputScreen>(heard); }
    bool init() override { return Layer::init(); }
    bool init(Heard* log) {
        Layer::init();
        heard = log;
        auto* touches = MultiTouchListener::create();
        auto record = [this](const char* what) {
            return [this, what](const std::vector<Touch*>& list, Event*) {
                for (Touch* t : list) {
                    char line[64];
                    std::snprintf(line, sizeof line, "%s %d %.1f %.1f", what, t->getId(),
                                  t->getLocation().x, t->getLocation().y);
                    heard->lines.emplace_back(line);
                }
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        auto* keys = KeyListener::create();
        keys->onKeyReleased = [this](KeyCode code, Event*) {
            heard->lines.push_back("key " + std::to_string(static_cast<int>(code)));
        };
        auto* turns = WheelListener::create();
        turns->onWheel = [this](Vec2 at, float notches, Event*) {
            char line[64];
            std::snprintf(line, sizeof line, "wheel %.1f %.1f %.1f", at.x, at.y, notches);
            heard->wheel.emplace_back(line);
            return true;
        };
        SceneRunner::instance().getEventDispatcher().addListener(touches, this);
        SceneRunner::instance().getEventDispatcher().addListener(keys, this);
        SceneRunner::instance().getEventDispatcher().addListener(turns, this);
        scheduleUpdate();
        return true;
    }
    void update(float dt) override {
        heard->dts.push_back(dt);
        if (heard->dts.size() != 1) {
            return;
        }
        SceneRunner::instance().setViewSize(384, 683);  // half the design frame
        SDL_Event session[] = {
            mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200),
            mouseMotion(110, 220),
            mouseButton(SDL_MOUSEBUTTONUP, 110, 220),
            mouseMotion(0, 0),  // no button held: no touch
            finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f),
            finger(SDL_FINGERDOWN, 78, 0.75f, 0.25f),
            finger(SDL_FINGERUP, 77, 0.25f, 0.5f),
            finger(SDL_FINGERUP, 78, 0.75f, 0.25f),
            wheel(100, 200, -1, false),
            wheel(50, 100, 1.5f, true),
            keyUp(SDLK_ESCAPE),
            keyUp(SDLK_AC_BACK),
            keyUp(SDLK_a),  // not a key the game hears
            appEvent(SDL_APP_WILLENTERBACKGROUND),
            appEvent(SDL_APP_DIDENTERFOREGROUND),
        };
        for (SDL_Event& event : session) {
            SDL_PushEvent(&event);
        }
    }
    Heard* heard = nullptr;
};

// Goes to the background like the game: the frame loop stops, and 0.3 s pass while away.
class InputApp : public Application {
public:
    bool didFinishLaunching() override {
        SceneRunner& runner = SceneRunner::instance();
        if (!runner.hasView() && !runner.createView("DotWeave")) {
            return false;
        }
        auto* scene = Scene::create();
        scene->addChild(InputScreen::create(&heard));
        runner.runWithScene(scene);
        return true;
    }
    void didEnterBackground() override {
        SceneRunner::instance().stopLoop();
        heard.framesBeforeBackground = heard.dts.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    void willEnterForeground() override { SceneRunner::instance().startLoop(); }

    Heard heard;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(PlatformInputTest, MouseFingersAndKeysBecomeTouchesKeyCodesAndARecording) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // never a real window during tests
    std::string pattern = (fs::temp_directory_path() / "dwinput-XXXXXX").string();
    const std::string dir = mkdtemp(pattern.data());
    const std::string recording = dir + "/session.txt";
    SceneRunner::instance().destroyView();  // a desktop window of its own, real time per frame

    auto run = [](InputApp& app, std::vector<std::string> args) {
        args.insert(args.begin(), "dotweave");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        return app.run(static_cast<int>(argv.size()), argv.data());
    };
    InputApp app;
    EXPECT_EQ(run(app, {"--frames", "6", "--data-dir", dir, "--record", recording}), 0);
    const std::string recorded = readFile(recording);
    // The recording replayed headless: the screen hears the same (the platform events it
    // sends again are not taken while a script drives).
    InputApp replayed;
    EXPECT_EQ(run(replayed, {"--headless", "--data-dir", dir, "--replay", recording}), 0);
    fs::remove_all(dir);

    // The window is 384 x 683: one window unit is two design units, y turned up.
    EXPECT_EQ(app.heard.lines, (std::vector<std::string>{
                                   "began 0 200.0 966.0",
                                   "moved 0 220.0 926.0",
                                   "ended 0 220.0 926.0",
                                   "began 0 192.0 683.0",
                                   "began 1 576.0 1024.5",
                                   "ended 0 192.0 683.0",
                                   "ended 1 576.0 1024.5",
                                   "key 6",
                                   "key 6",
                               }));
    // The events came before the second frame, all in one go.
    EXPECT_EQ(recorded.substr(recorded.find('\n') + 1),
              "wait 1\n"
              "down 200.00 966.00\nmove 220.00 926.00\nup 220.00 926.00\n"
              "down 192.00 683.00\ndown 576.00 1024.50 id=1\n"
              "up 192.00 683.00\nup 576.00 1024.50 id=1\n"
              "key 6\nkey 6\n");
    EXPECT_EQ(replayed.heard.lines, app.heard.lines);
    // The wheel at the pointer, turned towards the user (negative) or, on a flipped
    // (natural) wheel, the other way.
    EXPECT_EQ(app.heard.wheel,
              (std::vector<std::string>{"wheel 200.0 966.0 -1.0", "wheel 100.0 1166.0 -1.5"}));
    EXPECT_TRUE(replayed.heard.wheel.empty());

    // Back from the background, the first frame lasts one frame, not the time away.
    ASSERT_GT(app.heard.framesBeforeBackground, 0u);
    ASSERT_GT(app.heard.dts.size(), app.heard.framesBeforeBackground);
    EXPECT_FLOAT_EQ(app.heard.dts[app.heard.framesBeforeBackground], 1.0f / 60);
}
