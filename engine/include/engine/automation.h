// Automation: headless runs, replay scripts, recording, state dumps and screenshots.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct AutomationOptions {
    bool headless = false;
    bool noRender = false;
    // Every frame advances one frame interval whatever the clock says (as headless runs do),
    // with a window and sound: runs that must repeat exactly, such as the browser test's.
    bool fixedFrameTime = false;
    bool help = false;     // --help: list the options and stop
    bool verbose = false;  // --verbose: the terminal shows every log line, not only warnings
    std::string replayFile;
    std::string recordFile;
    std::string dumpStateFile;
    std::string screenshotFile;
    std::string dataDir;
    int frames = -1;  // -1: run until the game ends (or the script ends)
    // The window's size in pixels (--window-size WxH); 0 x 0: the platform's choice.
    int windowWidth = 0;
    int windowHeight = 0;
    std::optional<uint32_t> seed;
    // In command-line order: ("int"|"bool"|"string", "KEY=V").
    std::vector<std::pair<std::string, std::string>> settings;
};

// Parses argv; on an unknown option, a missing or a malformed value returns nullopt and sets
// `error` to a message naming it.
[[nodiscard]] std::optional<AutomationOptions> parseAutomationOptions(int argc, char** argv,
                                                                      std::string& error);

// What --help prints: every option, one line each, the exit statuses and where the log file
// `logFile` is.
std::string automationHelp(const std::string& logFile);

// The longest `wait` of a replay script: an hour of play at 60 frames a second.
inline constexpr int kLongestReplayWait = 60 * 60 * 60;

// One line of a replay script.
struct ReplayCommand {
    enum class Kind { Down, Move, Up, Cancel, Key, Wait, Screenshot, Dump };
    Kind kind;
    float x = 0, y = 0;
    int id = 0;
    int number = 0;  // key code or frame count
    std::string file;
    int line = 0;
};

// Parses a whole script; on the first unknown or malformed line returns nullopt and sets
// `error` to a message naming the line.
[[nodiscard]] std::optional<std::vector<ReplayCommand>> parseReplayScript(const std::string& text,
                                                                          std::string& error);

class Automation {
public:
    static Automation& instance();

    // The game supplies the "board" member of a state dump (JSON text; "null" for none).
    void setBoardDumper(std::function<std::string()> dumper) { boardDumper_ = std::move(dumper); }
    // The whole state dump of the running scene as JSON.
    std::string stateDumpJson() const;
    [[nodiscard]] bool writeStateDump(const std::string& path) const;

    // Recording: every input event of a real session is appended to the file. False when
    // the file cannot be written (at the start, or for any line since).
    [[nodiscard]] bool startRecording(const std::string& path);
    void recordLine(const std::string& line);
    // False when a line could not be written.
    [[nodiscard]] bool stopRecording();

private:
    std::function<std::string()> boardDumper_;
    std::string recordPath_;
    bool recordFailed_ = false;
    // The frame of the last line recorded; -1 before the first frame.
    long lastRecordFrame_ = -1;
};

}  // namespace engine
