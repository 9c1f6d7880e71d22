/*
 * Carries one game session from the command line to the exit status. run() parses the options,
 * locks the data folder and opens the log; runLocked() then opens settings and sound, launches the
 * game and drives it through FrameLoop, from a replay script or from live input. FrameLoop::step()
 * pumps input and advances SceneRunner by one frame; frames() repeats and paces it, while in a
 * browser the page calls it. The order counts: the settings file is opened under the lock, and
 * settings from the command line are written before the launch code runs.
 */
#include "engine/application.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/audio.h"
#include "engine/automation.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/folder_lock.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "platform_input.h"
#include "texture_cache.h"
#ifdef __EMSCRIPTEN__
#include "web_hooks.h"
#endif

namespace engine {

namespace {

// The Application constructed last, not owned; null when that one has been destroyed.
Application* currentApplication = nullptr;

// Settings given on the command line, written as the game would write them.
void applySettings(const AutomationOptions& options) {
    Settings& settings = Settings::instance();
    for (const auto& [type, assignment] : options.settings) {
        // validSetting() has already made sure of a non-empty key and an '=', so both halves
        // exist. Only the first '=' splits: "path=a=b" stores "a=b" under "path".
        size_t equals = assignment.find('=');
        std::string key = assignment.substr(0, equals);
        std::string value = assignment.substr(equals + 1);
        if (type == "int") {
            // atoi cannot report errors, but the option parser has let through only whole numbers
            // that fit 32 bits.
            settings.setInt(key, std::atoi(value.c_str()));
        } else if (type == "bool") {
            settings.setBool(key, value == "true");
        } else {
            settings.setString(key, value);
        }
    }
}

// Logs the reason and returns false on failure. `script` is replaced only after a full parse, so a
// failure leaves it as it was.
bool readScript(const std::string& path, std::vector<ReplayCommand>& script) {
    // A folder opens as a stream that reads nothing, which would pass for an empty script.
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as no
    // folder and is left for the open below to refuse.
    if (std::filesystem::is_directory(path, error)) {
        log("Automation: the replay script %s is a folder", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("Automation: cannot read the replay script %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::ostringstream text;
    // An empty file sets the failbit of `text`, which does no harm: str() is then "", and that
    // parses to an empty script.
    text << in.rdbuf();
    if (in.bad()) {
        log("Automation: cannot read the replay script %s", path.c_str());
        return false;
    }
    std::string parseError;
    auto parsed = parseReplayScript(text.str(), parseError);
    if (!parsed) {
        log("Automation: %s: %s", path.c_str(), parseError.c_str());
        return false;
    }
    script = std::move(*parsed);
    return true;
}

// One game per data folder: a second copy would read progress the first is about to change and
// write over what it writes. In a browser every tab runs its own copy of the folder in memory,
// and a phone runs one process, so only the desktop needs it (it costs nothing elsewhere).
bool lockDataFolder(FolderLock& lock, const std::string& folder) {
#ifdef __EMSCRIPTEN__
    (void)lock;
    (void)folder;
    return true;
#else
    // Both refusals, a folder held elsewhere and a writable one that cannot be locked, return
    // false, which run() turns into kExitFolderInUse.
    switch (lock.take(folder)) {
        case FolderLock::Result::Taken:
            return true;
        case FolderLock::Result::HeldElsewhere: {
            const char* message = "DotWeave: another copy of the game is using the data folder";
            log("%s %s; this one stops", message, folder.c_str());
#ifdef __ANDROID__
            std::fprintf(stderr, "%s %s; this one stops\n", message, folder.c_str());
#endif
            return false;
        }
        case FolderLock::Result::Unavailable:
            // Without the lock a second copy could write over this one's progress; a folder
            // that takes no writes has nothing to guard.
            if (DataFile::folderWritable(folder)) {
                log("DotWeave: cannot lock the data folder (%s); this one stops",
                    lock.error().c_str());
                return false;
            }
            log("DotWeave: cannot lock the data folder (%s), which takes no writes anyway",
                lock.error().c_str());
            return true;
    }
    return true;
#endif
}

// Turns input and time into frames. The options are held by reference and must outlive the loop:
// runLocked() passes those on run()'s stack, runInBrowser() a static copy.
class FrameLoop {
public:
    FrameLoop(Application* app, const AutomationOptions& options)
        : app_(app), options_(options), runner_(SceneRunner::instance()) {}

    // Plays the commands in order. A touch or key line takes one frame, a wait its count, a
    // screenshot or dump none, so these show what the last frame left: "down", "wait 3",
    // "screenshot" runs four frames before the picture.
    void runScript(const std::vector<ReplayCommand>& script) {
        using Kind = ReplayCommand::Kind;
        using Phase = EventDispatcher::TouchPhase;
        for (const ReplayCommand& command : script) {
            // When the game ends, the rest of the script is dropped, screenshot and dump lines
            // included.
            if (runner_.isEnding()) {
                return;
            }
            switch (command.kind) {
                case Kind::Down:
                case Kind::Move:
                case Kind::Up:
                case Kind::Cancel: {
                    Phase phase = command.kind == Kind::Down   ? Phase::Began
                                  : command.kind == Kind::Move ? Phase::Moved
                                  : command.kind == Kind::Up   ? Phase::Ended
                                                               : Phase::Cancelled;
                    runner_.queueTouch(phase, command.id, {command.x, command.y});
                    // The frame runs before the next line is read, so two script events are not
                    // queued for the same frame.
                    frames(1);
                    break;
                }
                case Kind::Key:
                    runner_.queueKeyReleased(static_cast<KeyCode>(command.number));
                    frames(1);
                    break;
                case Kind::Wait:
                    // The parser admits no negative wait, so a script cannot reach the endless
                    // mode of frames(); "wait 0" runs nothing.
                    frames(command.number);
                    break;
                case Kind::Screenshot:
                    // A failed output does not stop the script. The flag keeps earlier failures
                    // and reaches the exit status through outputFailed().
                    outputFailed_ |= !runner_.screenshot(command.file);
                    break;
                case Kind::Dump:
                    outputFailed_ |= !Automation::instance().writeStateDump(command.file);
                    break;
            }
        }
    }

    // Idle means that input was pumped but the loop is stopped and no frame ran.
    enum class Step { Ran, Idle, Ended };

    // One turn of the loop: input, then a whole frame unless the loop is stopped.
    Step step() {
        if (runner_.isEnding()) {
            return Step::Ended;
        }
        input_.pump(app_, !scripted_);
        // Asked again after the pump, so an end requested while input was handled is not followed
        // by another frame.
        if (runner_.isEnding()) {
            return Step::Ended;
        }
        if (runner_.isLoopStopped()) {
            return Step::Idle;
        }
        // With a fixed step each frame advances by the frame interval however long the machine
        // took, so a scripted or headless run can be repeated. Otherwise the measured time goes
        // through frameTimeAfter().
        const bool fixed = options_.headless || options_.fixedFrameTime || scripted_;
        Uint64 now = SDL_GetPerformanceCounter();
        // last_ does not move while the loop is stopped, so the first frame after a stop hands the
        // whole pause to frameTimeAfter().
        float elapsed = static_cast<float>(now - last_) / SDL_GetPerformanceFrequency();
        last_ = now;
        float dt = fixed ? runner_.getFrameInterval() : runner_.frameTimeAfter(elapsed);
        runner_.runFrame(dt);
        return Step::Ran;
    }

    // Needed before the first step(): last_ starts at 0, and the first elapsed time would
    // otherwise be the whole value of the counter.
    void startClock() { last_ = SDL_GetPerformanceCounter(); }

    // Runs `count` frames (-1: until the game ends).
    void frames(int count) {
        // Restarted on each call, so time spent between calls, such as writing a screenshot, is
        // not charged to the next frame.
        startClock();
        // The count moves only when a frame ran, so a stopped loop waits here without using it up.
        // With a count of 0 not even input is pumped.
        for (int i = 0; count < 0 || i < count;) {
            Step result = step();
            if (result == Step::Ended) {
                return;
            }
            if (result == Step::Idle) {
                // While stopped, input is polled about 20 times a second instead of in a busy
                // loop.
                SDL_Delay(50);
                continue;
            }
            ++i;
            // Headless runs go as fast as the machine allows. With a window, last_ is the moment
            // step() began the frame, so pace() measures that frame's work.
            if (!options_.headless) {
                pace(last_);
            }
        }
    }

    void setScripted(bool scripted) { scripted_ = scripted; }
    // A screenshot or dump line of the script could not be written.
    bool outputFailed() const { return outputFailed_; }

private:
    // Sleeps out the rest of the frame interval.
    void pace(Uint64 frameStart) {
        double interval = runner_.getFrameInterval();
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) /
                       SDL_GetPerformanceFrequency();
        // A frame that overran gets no sleep, and the lost time is not made up later. The cast
        // drops part of a millisecond: 5 ms spent of 16.67 sleeps 11.
        if (spent < interval) {
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
        }
    }

    Application* app_;
    const AutomationOptions& options_;
    SceneRunner& runner_;
    PlatformInput input_;
    bool scripted_ = false;
    bool outputFailed_ = false;
    Uint64 last_ = 0;
};

#ifdef __EMSCRIPTEN__
// The browser paces the frames (one per animation frame) and owns the loop, so run() does not
// return: the loop and its options live on past it.
[[noreturn]] void runInBrowser(Application* app, const AutomationOptions& options) {
    // Copied, because the loop keeps only a reference and the options passed in live on run()'s
    // stack.
    static const AutomationOptions kept = options;
    static FrameLoop loop(app, kept);
    loop.startClock();
    // The 0 asks Emscripten for the browser's own animation frames, and the 1 simulates an endless
    // loop, which is why the call does not return.
    emscripten_set_main_loop_arg(
        [](void* arg) {
            double start = emscripten_get_now();
            FrameLoop::Step result = static_cast<FrameLoop*>(arg)->step();
            // Idle turns are left out, so they do not mix with the timings of real frames.
            if (result == FrameLoop::Step::Ran) {
                recordWebFrameWork(emscripten_get_now() - start);
            } else if (result == FrameLoop::Step::Ended) {
                emscripten_cancel_main_loop();
            }
        },
        &loop, 0, 1);
    __builtin_unreachable();
}
#endif

}  // namespace

Application::Application() {
    currentApplication = this;
}

Application::~Application() {
    // An older object destroyed after a newer one was made must not clear the pointer to the newer
    // one.
    if (currentApplication == this) {
        currentApplication = nullptr;
    }
}

Application* Application::getInstance() {
    return currentApplication;
}

void Application::setContextAttributes(const ContextAttributes& attributes) {
    SceneRunner::instance().setContextAttributes(attributes);
}

const ContextAttributes& Application::getContextAttributes() {
    return SceneRunner::instance().getContextAttributes();
}

// Whatever can be refused without the data folder is settled before the lock is taken: bad options
// or an unreadable script give 2, and help gives 0 even while another copy is playing.
int Application::run(int argc, char** argv) {
    std::string error;
    std::optional<AutomationOptions> parsed = parseAutomationOptions(argc, argv, error);
    if (!parsed) {
        log("DotWeave: %s", error.c_str());
        return 2;
    }
    const AutomationOptions& options = *parsed;
    setVerboseLog(options.verbose);
    Files& files = Files::instance();
    // Set before the help text and the lock, as both use the writable path.
    if (!options.dataDir.empty()) {
        files.setWritablePath(options.dataDir);
    }
    if (options.help) {
        std::fputs(automationHelp(files.getWritablePath() + kLogFileName).c_str(), stdout);
        return 0;
    }
    std::vector<ReplayCommand> script;
    if (!options.replayFile.empty() && !readScript(options.replayFile, script)) {
        return 2;
    }
    // Seeded before the launch, so random draws made there repeat too. The seed is optional, so 0
    // is a seed like any other.
    if (options.seed) {
        Random::setFixedSeed(*options.seed);
    }
#ifdef __EMSCRIPTEN__
    installWebFileSource();
#endif
    // Taken before anything reads or writes the folder, held until run() returns.
    FolderLock folderLock;
    if (!lockDataFolder(folderLock, files.getWritablePath())) {
        return kExitFolderInUse;
    }
#ifndef __EMSCRIPTEN__
    // Only the copy that holds the folder writes the log there. A browser has its console.
    (void)openLogFile(files.getWritablePath() + kLogFileName);
#endif
    const int status = runLocked(options, script);
    // Closed after the teardown in runLocked(), so lines logged there still reach the file; the
    // folder lock outlives both.
    closeLogFile();
    return status;
}

// Needs the folder lock that run() holds. Returns 1 when the launch or the start of a recording
// fails, otherwise the runner's status, raised from 0 to 1 when an output could not be written.
int Application::runLocked(const AutomationOptions& options,
                           const std::vector<ReplayCommand>& script) {
    Files& files = Files::instance();
    Settings::instance().open(files.getWritablePath() + "settings.db");
    // Comes after the store is open and before didFinishLaunching(), so the game finds these
    // values as if it had saved them itself.
    applySettings(options);
    Audio::instance().open(options.headless);

    SceneRunner& runner = SceneRunner::instance();
    runner.setHeadless(options.headless);
    runner.setRenderingEnabled(!options.noRender);
    // The parser sets width and height together, each at least 1, so the width alone tells whether
    // a size was given.
    if (options.windowWidth > 0) {
        runner.setViewSize(options.windowWidth, options.windowHeight);
    }
    initContextAttributes();
    bool launched = didFinishLaunching();
    if (!launched) {
        log("DotWeave: the launch failed");
    }
    // The recording file is created only after a good launch, so a failed launch does not
    // overwrite an earlier recording.
    if (launched && !options.recordFile.empty() &&
        !Automation::instance().startRecording(options.recordFile)) {
        launched = false;  // a session whose recording is lost is not run
    }
    if (!launched) {
        runner.reset();
        Settings::instance().close();
        Audio::instance().close();
        return 1;
    }

#ifdef __EMSCRIPTEN__
    runInBrowser(this, options);
#endif
    FrameLoop loop(this, options);
    if (!options.replayFile.empty()) {
        loop.setScripted(true);
        loop.runScript(script);
        // A negative count would run until the game ends, so after a script it becomes 0. Without
        // a script the count goes through as it is.
        loop.frames(options.frames > 0 ? options.frames : 0);
    } else {
        loop.frames(options.frames);
    }
    bool written = !loop.outputFailed();
    if (!options.dumpStateFile.empty()) {
        // &= evaluates its right side even after a failure, so each output asked for is still
        // tried. They are made before the runner is reset, because they read its state.
        written &= Automation::instance().writeStateDump(options.dumpStateFile);
    }
    if (!options.screenshotFile.empty()) {
        written &= runner.screenshot(options.screenshotFile);
    }
    written &= Automation::instance().stopRecording();
    int status = runner.exitStatus();
    if (!written) {
        log("DotWeave: an output asked for could not be written");
        // A status other than 0 that the runner already reports is kept.
        if (status == 0) {
            status = 1;
        }
    }
    // These objects outlive the call, so whatever is not undone here would carry over into a later
    // run in the same process.
    runner.reset();
    runner.destroyView();
    runner.setViewSize(0, 0);
    TextureCache::instance().clear();
    Settings::instance().close();
    Audio::instance().close();
    return status;
}

}  // namespace engine
