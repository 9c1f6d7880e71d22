/*
 * Turns command-line options and replay scripts into checked data, and writes what a run reports:
 * a JSON dump of its state and a recording of its input. Both parsers stop at the first fault, put
 * the reason in `error` and return nullopt, so a caller gets a complete result or none. The
 * recorder writes its gaps as the wait lines the script parser reads. startRecording() must
 * succeed before recordLine() writes anything, and stopRecording() tells whether a write failed.
 */
#include "engine/automation.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "engine/sprite.h"

namespace engine {

namespace {

// Takes one decimal number within low..high and leaves `out` alone on failure. strtoll skips
// leading white space and accepts a plus sign, so " 7" and "+7" pass, while "7 " and "7.5" do not.
bool parseInt(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) {
        return false;
    }
    // strtoll sets errno on overflow but does not clear it, so an old error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // Without any digits `end` stays at the start of the text, so "abc" fails the same test as the
    // tail of "12abc".
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // strtof reads "inf" and "nan" without an error, so isfinite() has to refuse them; "1e99" is
    // too large for a float and shows in errno.
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

std::string trim(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    size_t first = text.find_first_not_of(space);
    // For text that is all white space, substr() below would be given npos and throw.
    if (first == std::string::npos) {
        return "";
    }
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

// A run of white space counts as one gap, so there are no empty words, and a trimmed, non-empty
// line gives at least one.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        result.push_back(word);
    }
    return result;
}

// Takes "--name VALUE" or "--name=VALUE"; false when the value is missing.
bool takeValue(int argc, char** argv, int& i, const std::string& arg, const std::string& name,
               std::string& value, bool& matched) {
    // Two answers come back: `matched` says that this option was meant, and a false return that
    // its value is missing. Another option gives true with `matched` false, and the caller tries
    // its next name.
    matched = false;
    if (arg == name) {
        matched = true;
        if (i + 1 >= argc) {
            return false;
        }
        // Moves the caller's index past the value, so it is not read as an option. The value is
        // taken as it is, even with leading dashes: "--record --headless" records to a file named
        // "--headless".
        value = argv[++i];
        return true;
    }
    // The '=' is part of the comparison, so "--seeds=3" does not pass for --seed. "--seed="
    // matches with an empty value, which is left to the caller to judge.
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        matched = true;
        value = arg.substr(name.size() + 1);
        return true;
    }
    return true;
}

// A key is required, but a string value may be empty or hold more '=' signs: "name=" passes as a
// string, "=x" does not. An int must fit 32 bits, because applySettings() converts it without
// checks.
bool validSetting(const std::string& type, const std::string& assignment) {
    size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    std::string value = assignment.substr(equals + 1);
    long long number = 0;
    if (type == "int") {
        return parseInt(value, INT32_MIN, INT32_MAX, number);
    }
    if (type == "bool") {
        return value == "true" || value == "false";
    }
    return true;
}

// Larger than any screen, small enough that a window of it can be asked for.
constexpr long long kLargestWindow = 16384;

using Json = nlohmann::ordered_json;

// Rounded to 1/1000 so float noise (7.69999981) reads as 7.7.
Json number(float v) {
    // JSON has no notation for NaN or infinity, so they become null.
    if (!std::isfinite(v)) {
        return nullptr;
    }
    // Rounded as a double, since storing the result in a float again would bring the noise back.
    double rounded = std::round(static_cast<double>(v) * 1000) / 1000;
    // -0.0 equals 0, so a value like -0.0004, which rounds to -0.0, is written as plain 0.0.
    return rounded == 0 ? 0.0 : rounded;
}

Json settingValue(const Value& value) {
    switch (value.getType()) {
        case Value::Type::Int:
            return value.asInt();
        case Value::Type::Float:
        case Value::Type::Double:
            // Not passed through number(), so settings are not rounded to thousandths as the
            // geometry of nodes is.
            return value.asDouble();
        case Value::Type::Bool:
            return value.asBool();
        case Value::Type::String:
            return value.asString();
        case Value::Type::Null:
            break;
    }
    return nullptr;
}

// Every node under `node` in draw order: negative z first, then the node, then the rest.
void appendNodes(Json& list, const Node& node, bool ancestorsVisible) {
    const std::vector<Node*>& children = node.getChildren();
    // Tells whether the node and its ancestors are all visible: a child of a hidden node is listed
    // as not visible whatever its own flag says. Hidden nodes stay in the list.
    bool visible = ancestorsVisible && node.isVisible();
    size_t i = 0;
    // Relies on the children being sorted by z. The loop stops at the first z that is not negative
    // and the one below goes on from the same i, so with z of -2, 0 and 3 the first child comes
    // before the node and the others after it.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        appendNodes(list, *children[i], visible);
    }
    // The root has no parent to convert its position, so it gets no entry of its own; its children
    // do.
    if (node.getParent() != nullptr) {
        // A node's position is in its parent's space, so the parent converts it, not the node.
        Vec2 place = node.getParent()->convertToWorldSpace(node.getPosition());
        Json entry;
        entry["kind"] = node.kind();
        if (const auto* label = dynamic_cast<const Label*>(&node)) {
            entry["text"] = label->getString();
        }
        if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
            entry["file"] = sprite->getFile();
        }
        entry["visible"] = visible;
        entry["x"] = number(place.x);
        entry["y"] = number(place.y);
        // Unlike x and y, the size is the node's content size as it stands, with no conversion to
        // world space.
        entry["width"] = number(node.getContentSize().width);
        entry["height"] = number(node.getContentSize().height);
        entry["z"] = node.getLocalZOrder();
        list.push_back(std::move(entry));
    }
    for (; i < children.size(); ++i) {
        appendNodes(list, *children[i], visible);
    }
}

}  // namespace

// Reads the arguments from left to right. When an option that holds one value is repeated, the
// last one wins; the --set options add up.
std::optional<AutomationOptions> parseAutomationOptions(int argc, char** argv, std::string& error) {
    AutomationOptions options;
    // Each name is paired with the field it fills, so another option that takes a file needs just
    // a row here, besides its line in the help text.
    const std::pair<const char*, std::string AutomationOptions::*> files[] = {
        {"--replay", &AutomationOptions::replayFile},
        {"--record", &AutomationOptions::recordFile},
        {"--dump-state", &AutomationOptions::dumpStateFile},
        {"--screenshot", &AutomationOptions::screenshotFile},
        {"--data-dir", &AutomationOptions::dataDir},
    };
    const std::pair<const char*, const char*> settings[] = {
        {"--set-int", "int"}, {"--set-bool", "bool"}, {"--set-string", "string"}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        if (arg == "--fixed-frame-time") {
            options.fixedFrameTime = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--no-render") {
            // Implies headless, so --no-render works on its own.
            options.headless = true;
            options.noRender = true;
            continue;
        }
        bool matched = false;
        std::string value;
        for (const auto& [name, member] : files) {
            if (!takeValue(argc, argv, i, arg, name, value, matched)) {
                error = std::string(name) + " needs a file name";
                return std::nullopt;
            }
            if (matched) {
                // "--replay=" gets this far with an empty value, which later code would take for
                // an option that was not given.
                if (value.empty()) {
                    error = std::string(name) + " needs a file name";
                    return std::nullopt;
                }
                options.*member = value;
                break;
            }
        }
        if (matched) {
            continue;
        }
        for (const auto& [name, type] : settings) {
            // One message covers both faults, a missing value and a malformed one. validSetting()
            // is asked only about the option that matched.
            if (!takeValue(argc, argv, i, arg, name, value, matched) ||
                (matched && !validSetting(type, value))) {
                error = std::string(name) + " needs KEY=" +
                        (std::string(type) == "bool"  ? "true|false"
                         : std::string(type) == "int" ? "INTEGER"
                                                      : "VALUE");
                return std::nullopt;
            }
            if (matched) {
                // Kept in the order given, so of two assignments to one key applySettings() writes
                // the later one last.
                options.settings.emplace_back(type, value);
                break;
            }
        }
        if (matched) {
            continue;
        }
        if (!takeValue(argc, argv, i, arg, "--frames", value, matched)) {
            error = "--frames needs a number of frames";
            return std::nullopt;
        }
        if (matched) {
            long long frames = 0;
            if (!parseInt(value, 0, INT32_MAX, frames)) {
                error = "--frames needs a number of frames, not \"" + value + "\"";
                return std::nullopt;
            }
            options.frames = static_cast<int>(frames);
            continue;
        }
        if (!takeValue(argc, argv, i, arg, "--window-size", value, matched)) {
            error = "--window-size needs WIDTHxHEIGHT";
            return std::nullopt;
        }
        if (matched) {
            size_t cross = value.find('x');
            long long width = 0;
            long long height = 0;
            // Split at the first 'x': "800x600" gives 800 and 600, while "800x600x2" leaves
            // "600x2", which parseInt() refuses. npos is tested first because npos + 1 wraps to 0
            // and would select the whole text again.
            if (cross == std::string::npos ||
                !parseInt(value.substr(0, cross), 1, kLargestWindow, width) ||
                !parseInt(value.substr(cross + 1), 1, kLargestWindow, height)) {
                error = "--window-size needs WIDTHxHEIGHT in pixels, not \"" + value + "\"";
                return std::nullopt;
            }
            options.windowWidth = static_cast<int>(width);
            options.windowHeight = static_cast<int>(height);
            continue;
        }
        if (!takeValue(argc, argv, i, arg, "--seed", value, matched)) {
            error = "--seed needs a number";
            return std::nullopt;
        }
        if (matched) {
            long long seed = 0;
            // The range is checked while the number is still a long long; cast unchecked,
            // 4294967296 would turn into 0.
            if (!parseInt(value, 0, UINT32_MAX, seed)) {
                error = "--seed needs a number from 0 to 4294967295, not \"" + value + "\"";
                return std::nullopt;
            }
            options.seed = static_cast<uint32_t>(seed);
            continue;
        }
        error = "unknown option \"" + arg + "\" (--help lists the options)";
        return std::nullopt;
    }
    return options;
}

// The wait limit printed here is the constant that parseReplayScript() checks, so text and
// behaviour change together.
std::string automationHelp(const std::string& logFile) {
    return "Usage: dotweave [OPTION]...\n"
           "--headless  no visible window (offscreen GL), null audio, fixed frame time 1/60 s\n"
           "--no-render  also skips drawing (long bot runs)\n"
           "--fixed-frame-time  every frame one frame interval long, with a window and sound\n"
           "--window-size WxH  the window's size in pixels (headless too)\n"
           "--replay FILE  feeds a replay script (touch, key, wait, screenshot, dump lines;\n"
           "  a wait runs at most " +
           std::to_string(kLongestReplayWait) +
           " frames)\n"
           "--record FILE  writes the input of a real session in the replay format\n"
           "--set-int KEY=V  writes an int setting before launch (repeatable)\n"
           "--set-bool KEY=true|false  writes a bool setting before launch (repeatable)\n"
           "--set-string KEY=V  writes a string setting before launch (repeatable)\n"
           "--dump-state FILE  writes the state dump (JSON) at the end of the run\n"
           "--screenshot FILE  writes a PNG of the last frame\n"
           "--data-dir DIR  keeps every written file (settings, progress database) in DIR\n"
           "--frames N  runs N more frames after the script (or N frames without one)\n"
           "--seed N  fixes the random source, so screenshots repeat exactly\n"
           "--verbose  the terminal shows every log line, not only warnings and errors\n"
           "--help  lists these options\n"
           "Exit status: 0 at the end of a run, 1 when the launch fails or a dump, screenshot or\n"
           "recording cannot be written, 2 for an unknown option, a missing value, a replay\n"
           "script that cannot be read or a bad line in it, 3 when another copy of the game is\n"
           "using the data folder.\n"
           "Log: every line goes to " +
           logFile + "\n(at most " + std::to_string(kLongestLogFile / 1024) +
           " KiB; a full log becomes its .1 copy and a new one starts).\n";
}

// Blank lines and comments produce no command but are counted, so an error names the line as an
// editor shows it. A text without commands is a success with an empty list.
std::optional<std::vector<ReplayCommand>> parseReplayScript(const std::string& text,
                                                            std::string& error) {
    using Kind = ReplayCommand::Kind;
    std::vector<ReplayCommand> commands;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // A '#' cuts the line wherever it stands, so a file name cannot contain one; without a '#'
        // the whole line is kept. Trimming also removes the carriage return of Windows line ends.
        std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty()) {
            continue;
        }
        // Stores the reason with the raw line, comment included, and gives back nullopt, so
        // `return fail(...)` both reports the fault and leaves the parser.
        auto fail = [&](const std::string& why) {
            error = "replay line " + std::to_string(lineNumber) + " \"" + trim(raw) + "\": " + why;
            return std::nullopt;
        };
        std::vector<std::string> parts = words(line);
        // The line is not empty after trimming, so there is a first word.
        const std::string& verb = parts[0];
        ReplayCommand command;
        command.line = lineNumber;
        if (verb == "down" || verb == "move" || verb == "up" || verb == "cancel") {
            command.kind = verb == "down"   ? Kind::Down
                           : verb == "move" ? Kind::Move
                           : verb == "up"   ? Kind::Up
                                            : Kind::Cancel;
            // The fourth word is optional; without it the command keeps its default id.
            if (parts.size() < 3 || parts.size() > 4) {
                return fail("expected " + verb + " X Y [id=K]");
            }
            if (!parseFloat(parts[1], command.x) || !parseFloat(parts[2], command.y)) {
                return fail("coordinates must be numbers");
            }
            if (parts.size() == 4) {
                long long id = 0;
                // substr(3) runs only once the "id=" prefix has matched, so the word is long
                // enough for it.
                if (parts[3].compare(0, 3, "id=") != 0 ||
                    !parseInt(parts[3].substr(3), 0, 1000, id)) {
                    return fail("expected id=K with K from 0 to 1000");
                }
                command.id = static_cast<int>(id);
            }
        } else if (verb == "key") {
            command.kind = Kind::Key;
            long long number = 0;
            // Only the form of the number is checked, not whether a key has that code; runScript()
            // casts it as it is.
            if (parts.size() != 2 || !parseInt(parts[1], 0, INT32_MAX, number)) {
                return fail("expected key N with N a whole number");
            }
            command.number = static_cast<int>(number);
        } else if (verb == "wait") {
            command.kind = Kind::Wait;
            long long number = 0;
            if (parts.size() != 2 || !parseInt(parts[1], 0, kLongestReplayWait, number)) {
                return fail("expected wait N with N a whole number from 0 to " +
                            std::to_string(kLongestReplayWait));
            }
            command.number = static_cast<int>(number);
        } else if (verb == "screenshot" || verb == "dump") {
            command.kind = verb == "screenshot" ? Kind::Screenshot : Kind::Dump;
            // Takes the rest of the line and not the second word, so a file name may contain
            // spaces: "dump my run.json" writes "my run.json".
            command.file = trim(line.substr(verb.size()));
            if (command.file.empty()) {
                return fail("expected " + verb + " FILE");
            }
        } else {
            return fail("unknown command");
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

Automation& Automation::instance() {
    static Automation automation;
    return automation;
}

// Works without a running scene too: the scene is then null, the node list empty and the frame
// size that of the window. The ordered JSON type keeps keys in the order they are set, which makes
// dumps easy to compare.
std::string Automation::stateDumpJson() const {
    SceneRunner& runner = SceneRunner::instance();
    const Scene* scene = runner.getRunningScene();
    Json dump;
    dump["frame"] = runner.getFrameCount();
    const Size frame = scene != nullptr ? scene->getFrameSize() : runner.getWindowSize();
    dump["frameSize"] = Json::array({number(frame.width), number(frame.height)});
    dump["scene"] = nullptr;
    if (scene != nullptr) {
        const std::vector<Node*>& children = scene->getChildren();
        // The scene is named after its first child; the kind of the scene object itself is used
        // only when it has no children.
        dump["scene"] = children.empty() ? scene->kind() : children.front()->kind();
    }
    dump["settings"] = Json::object();
    for (const auto& [key, value] : Settings::instance().entries()) {
        dump["settings"][key] = settingValue(value);
    }
    dump["nodes"] = Json::array();
    if (scene != nullptr) {
        appendNodes(dump["nodes"], *scene, true);
    }
    dump["board"] = nullptr;
    // A dumper that is not set and one that returns only white space both leave the board null,
    // with no log line.
    std::string board = boardDumper_ ? trim(boardDumper_()) : "";
    if (!board.empty()) {
        // The false turns exceptions off: bad text gives a discarded value instead of a throw, so
        // it costs the dump only this field.
        Json parsed = Json::parse(board, nullptr, false);
        if (parsed.is_discarded()) {
            log("Automation: the board dump is not JSON; written as null");
        } else {
            dump["board"] = std::move(parsed);
        }
    }
    // Invalid UTF-8 in a label must not stop the dump.
    return dump.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool Automation::writeStateDump(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << stateDumpJson() << "\n";
    // Closed before the test, because closing flushes the buffer and a full disk may show only
    // then. A failed open leaves the stream failed as well, so one test covers all three steps.
    out.close();
    if (!out) {
        log("Automation: cannot write the state dump %s", path.c_str());
        return false;
    }
    return true;
}

// Creates the file at once, so a path that cannot be written fails here and not at the first
// event. On failure the path is cleared and recordLine() does nothing.
bool Automation::startRecording(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The leading '#' makes the replay parser skip this line.
    out << "# DotWeave input recording: one event a line, wait N between them\n";
    out.close();
    recordFailed_ = false;
    if (!out) {
        log("Automation: cannot record to %s", path.c_str());
        recordPath_.clear();
        return false;
    }
    recordPath_ = path;
    // Frames already run before the first event count as a wait too.
    lastRecordFrame_ = -1;
    return true;
}

void Automation::recordLine(const std::string& line) {
    // An empty path means that no recording is running, so callers need not check before they
    // report an event.
    if (recordPath_.empty()) {
        return;
    }
    // Appended and flushed line by line, so a session that crashes keeps its recording.
    std::ofstream out(recordPath_, std::ios::binary | std::ios::app);
    long frame = static_cast<long>(SceneRunner::instance().getFrameCount());
    // A frame count started again (the runner reset) counts from its new start.
    long since = frame >= lastRecordFrame_ ? frame - lastRecordFrame_ : frame + 1;
    // In a replay the event line itself takes one frame, so the wait is one less than the gap:
    // events at frames 10 and 15 get "wait 4" between them, and a first event at frame 5 gets
    // "wait 5" before it. Events in the same frame or in neighbouring frames get none.
    if (since > 1) {
        out << "wait " << since - 1 << "\n";
    }
    out << line << "\n";
    out.close();
    // Logged once per recording. The flag stays set even if later lines succeed, so the loss still
    // shows in the result of stopRecording().
    if (!out && !recordFailed_) {
        log("Automation: cannot add to the recording %s", recordPath_.c_str());
        recordFailed_ = true;
    }
    lastRecordFrame_ = frame;
}

// Returns false if a line could not be added. The flag is cleared along with the path, so the
// failure is reported once and does not count against the next recording.
bool Automation::stopRecording() {
    recordPath_.clear();
    bool written = !recordFailed_;
    recordFailed_ = false;
    return written;
}

}  // namespace engine
