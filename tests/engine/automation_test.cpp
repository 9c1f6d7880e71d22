// The automation interface: options, replay scripts, recordings, state dumps, whole runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/application.h"
#include "engine/automation.h"
#include "engine/events.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene_runner.h"
#include "engine/settings.h"
#include "engine/sprite.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

// The dump test measures real text in this font and expects the label to be wider than 100, so the
// font has to be installed at this path.
const char* kFont = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf";

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, which then fails
// in the caller: Json::parse throws on it and pngSize answers {0, 0}.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the app under test opens it. Old content is replaced.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Width and height from a PNG's header.
std::pair<int, int> pngSize(const std::string& path) {
    std::string bytes = readFile(path);
    // 24 bytes are the 8 of the signature, 8 of the first chunk's length and name, then width and
    // height with 4 each. The signature's first byte is not a letter, so "PNG" is looked for from
    // index 1. A short or missing file gives {0, 0}, which matches no expected size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) {
        return {0, 0};
    }
    // PNG numbers are big-endian: 00 00 05 56 is 5 * 256 + 86 = 1366. The casts matter where char
    // is signed, as a byte of 0x80 or more would otherwise be negative and spoil the bytes above
    // it.
    auto word = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

// A new folder for each instance, deleted with all its content when the instance goes out of
// scope. Files to be checked must be read before that.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X in the string it is given, so the pattern has to be a
        // writable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "dwauto-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Joins the names without creating or checking anything, so a test can also name a path whose
    // folder does not exist.
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

// The screen of the tiny game: counts taps and back keys; "end" mode ends on back.
class TinyScreen : public Layer {
public:
    // State dumps show this text as the node's kind and, with this screen in the scene, as the
    // scene's name; the tests compare both.
    const char* kind() const override { return "TinyScreen"; }
    static TinyScreen* create(bool endOnBack) { return createNode<TinyScreen>(endOnBack); }
    // Declaring init(bool) alone would hide the inherited init() in this class, so the version
    // without arguments is declared again.
    bool init() override { return Layer::init(); }
    bool init(bool endOnBack) {
        Layer::init();
        // Read once, while the screen is built. The label therefore shows whether a --set-int
        // value was stored before the launch or came too late.
        mode_ = Settings::instance().getInt("Mode_Select");
        label_ = Label::create("", kFont, 40);
        // The dump test expects exactly 7.7 here, which the float widened to a double would not
        // equal (7.6999998...). It so checks how the dump writes fractions.
        label_->setPosition(7.7f, 1125);
        addChild(label_);
        // The missing picture serves two tests: the dump lists it with size 0 x 0, and the log
        // test waits for the warning about it. At z -1 it comes before the screen itself in the
        // dump.
        auto* hidden = Sprite::create("no_such_picture.png");
        hidden->setVisible(false);
        addChild(hidden, -1);
        auto* touches = MultiTouchListener::create();
        touches->onTouchesEnded = [this](const std::vector<Touch*>&, Event*) {
            // Counts calls, not fingers. A cancelled touch does not come through here, so a "down"
            // followed by "cancel" leaves the number as it was.
            ++taps_;
            show();
        };
        auto* keys = KeyListener::create();
        // The parameter is copied into the lambda because init has long returned when a key
        // arrives.
        keys->onKeyReleased = [this, endOnBack](KeyCode code, Event*) {
            keys_ += code == KeyCode::Back ? 1 : 0;
            show();
            if (endOnBack) {
                // The run returns this number as its status. 4 differs from the 0, 1 and 2 that
                // the other runs here end with, so the test can tell that it came from the game.
                SceneRunner::instance().end(4);
            }
        };
        SceneRunner::instance().getEventDispatcher().addListener(touches, this);
        SceneRunner::instance().getEventDispatcher().addListener(keys, this);
        // The label was created empty; this gives it "taps:0 keys:0 ..." before the first event,
        // which the dump test relies on.
        show();
        return true;
    }

private:
    // Writes the whole text anew from the counters. Tests compare it letter for letter, as in
    // "taps:1 keys:0 mode:1", so a change of wording here has to be made there too.
    void show() {
        label_->setString("taps:" + std::to_string(taps_) + " keys:" + std::to_string(keys_) +
                          " mode:" + std::to_string(mode_));
    }
    // Null until init(bool) creates the label; show() uses it unchecked and must not be called
    // earlier.
    Label* label_ = nullptr;
    int taps_ = 0;
    int keys_ = 0;
    int mode_ = 0;
};

// The smallest application the runs can drive: one scene with a TinyScreen. At launch it notes
// what the settings and the random seed were, so a test can check after the run that the options
// took effect in time.
class TinyApp : public Application {
public:
    bool didFinishLaunching() override {
        SceneRunner& runner = SceneRunner::instance();
        // A view that is already there is used as it is. When none can be created the launch
        // reports failure and no scene is started.
        if (!runner.hasView() && !runner.createView("DotWeave")) {
            return false;
        }
        // The default is true, so a false can only come from a stored setting, here the one given
        // with --set-bool.
        soundAtLaunch = Settings::instance().getBool("Sound_On", true);
        seedAtLaunch = Random::systemSeed();
        auto* scene = Scene::create();
        scene->addChild(TinyScreen::create(endOnBack));
        runner.runWithScene(scene);
        return true;
    }
    // Read when the screen is created during launch, so a test sets it before runApp.
    bool endOnBack = false;
    // Starts as the opposite of what the test expects: had the launch never run, EXPECT_FALSE
    // would fail.
    bool soundAtLaunch = true;
    uint32_t seedAtLaunch = 0;
};

// Runs the app as if started from a command line with these arguments and returns its exit status.
// The list is taken by value, as the program's name is put in front and argv needs writable
// characters.
int runApp(TinyApp& app, std::vector<std::string> args) {
    args.insert(args.begin(), "dotweave");
    // The pointers lead into the strings of `args`, so they are collected after the insert, which
    // moves the strings, and `args` stays unchanged until the run is over.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    int status = app.run(static_cast<int>(argv.size()), argv.data());
    // The fixed seed belongs to the whole process. Without this, a run with --seed would decide
    // the random numbers of the tests after it.
    Random::clearFixedSeed();
    return status;
}

}  // namespace

TEST(ReplayScriptTest, ParsesEveryCommandAndSkipsCommentsAndBlankLines) {
    using Kind = ReplayCommand::Kind;
    std::string error;
    // The text mixes in what a hand-written script may hold: leading spaces, a comment behind a
    // command, a Windows line end, and a last line without a line end.
    auto script = parseReplayScript(
        "# a whole-line comment\n"
        "down 100 200.5\n"
        "\n"
        "   move 101.25 -3   # trailing comment\r\n"
        "up 7 8 id=2\n"
        "cancel 0 0\n"
        "key 6\n"
        "wait 0\n"
        "wait 30\n"
        "screenshot out/first shot.png\n"
        "dump state.json",
        error);
    ASSERT_TRUE(script) << error;
    // Stops the test on a wrong count, since the checks below index up to s[8].
    ASSERT_EQ(script->size(), 9u);
    const auto& s = *script;
    EXPECT_EQ(s[0].kind, Kind::Down);
    EXPECT_FLOAT_EQ(s[0].y, 200.5f);
    EXPECT_EQ(s[0].line, 2);
    EXPECT_EQ(s[1].kind, Kind::Move);
    EXPECT_FLOAT_EQ(s[1].x, 101.25f);
    EXPECT_FLOAT_EQ(s[1].y, -3);
    EXPECT_EQ(s[1].line, 4);
    EXPECT_EQ(s[2].kind, Kind::Up);
    EXPECT_EQ(s[2].id, 2);
    EXPECT_EQ(s[3].kind, Kind::Cancel);
    // Without "id=" the touch belongs to finger 0.
    EXPECT_EQ(s[3].id, 0);
    EXPECT_EQ(s[4].kind, Kind::Key);
    EXPECT_EQ(s[4].number, 6);
    EXPECT_EQ(s[5].number, 0);
    EXPECT_EQ(s[6].number, 30);
    EXPECT_EQ(s[7].kind, Kind::Screenshot);
    // The file name is the rest of the line, so a space within it is kept.
    EXPECT_EQ(s[7].file, "out/first shot.png");
    EXPECT_EQ(s[8].kind, Kind::Dump);
    EXPECT_EQ(s[8].file, "state.json");
}

TEST(ReplayScriptTest, BadLinesStopTheParseWithAMessageNamingTheLine) {
    // Besides unknown commands and wrong counts of arguments, these probe number ranges: 1e40 does
    // not fit a float, 99999999999 does not fit 32 bits, and 216001 is one frame above the longest
    // wait allowed.
    const char* bad[] = {
        "tap 1 2",      "down 1",           "down 1 2 3", "down x 2", "move 1 nan",
        "up 1 2 id=-1", "up 1 2 ident=1",   "key",        "key back", "wait -1",
        "wait 1.5",     "wait 99999999999", "screenshot", "dump",     "down 1e40 2",
        "wait 216001",  // longer than any run needs; it would run practically for ever
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        std::string error;
        auto script =
            parseReplayScript(std::string("wait 1\n# fine\n") + line + "\nwait 1\n", error);
        EXPECT_FALSE(script);
        EXPECT_NE(error.find("line 3"), std::string::npos) << error;
        EXPECT_NE(error.find(line), std::string::npos) << error;
    }
}

TEST(AutomationOptionsTest, ParsesEveryOption) {
    // Both ways of giving a value appear, "--record=r.txt" and "--replay s.txt". The seed is the
    // largest 32-bit number, and "empty=" shows that a string setting may have an empty value.
    std::vector<std::string> args = {"dotweave",
                                     "--headless",
                                     "--replay",
                                     "s.txt",
                                     "--record=r.txt",
                                     "--dump-state",
                                     "d.json",
                                     "--screenshot",
                                     "p.png",
                                     "--data-dir",
                                     "/tmp/x",
                                     "--frames",
                                     "60",
                                     "--seed=4294967295",
                                     "--window-size",
                                     "390x844",
                                     "--set-int",
                                     "Mode_Select=1",
                                     "--set-bool",
                                     "Sound_On=false",
                                     "--set-string",
                                     "lkjolsw=2026:12:23",
                                     "--set-string",
                                     "empty="};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    std::string error;
    auto options = parseAutomationOptions(static_cast<int>(argv.size()), argv.data(), error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->headless);
    EXPECT_FALSE(options->noRender);
    EXPECT_EQ(options->replayFile, "s.txt");
    EXPECT_EQ(options->recordFile, "r.txt");
    EXPECT_EQ(options->dumpStateFile, "d.json");
    EXPECT_EQ(options->screenshotFile, "p.png");
    EXPECT_EQ(options->dataDir, "/tmp/x");
    EXPECT_EQ(options->frames, 60);
    EXPECT_EQ(options->seed, 4294967295u);
    EXPECT_EQ(options->windowWidth, 390);
    EXPECT_EQ(options->windowHeight, 844);
    using Setting = std::pair<std::string, std::string>;
    // Settings stay in the order given, as the type and the raw "KEY=VALUE" text. "2026:12:23"
    // passes through unchanged.
    EXPECT_EQ(options->settings, (std::vector<Setting>{{"int", "Mode_Select=1"},
                                                       {"bool", "Sound_On=false"},
                                                       {"string", "lkjolsw=2026:12:23"},
                                                       {"string", "empty="}}));
    EXPECT_FALSE(options->help);
}

TEST(AutomationOptionsTest, RefusesMissingAndMalformedValues) {
    // Each row is a command line without the program's name. The seed 4294967296 is 2 to the power
    // of 32, one more than the largest that is accepted.
    struct Case {
        std::vector<std::string> args;
        const char* named;  // the message names it
    } bad[] = {
        {{"--replay"}, "--replay"},
        {{"--frames", "many"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--seed", "4294967296"}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--set-int", "Mode_Select=x"}, "--set-int"},
        {{"--set-int", "=1"}, "--set-int"},
        {{"--set-bool", "Sound_On=yes"}, "--set-bool"},
        {{"--set-string", "novalue"}, "--set-string"},
        {{"--data-dir="}, "--data-dir"},
        {{"--window-size"}, "--window-size"},
        {{"--window-size", "390"}, "--window-size"},
        {{"--window-size", "390x"}, "--window-size"},
        {{"--window-size", "0x844"}, "--window-size"},
        {{"--window-size", "wide"}, "--window-size"},
        {{"--window-size", "100000x100"}, "--window-size"},
        // Unknown ones: a misspelling, a stray word, one dash.
        {{"--headles"}, "--headles"},
        {{"--headless", "menu.png"}, "menu.png"},
        {{"-frames", "3"}, "-frames"},
    };
    for (Case& c : bad) {
        // Built before the program's name is inserted, while args[0] is still the option being
        // tried.
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        c.args.insert(c.args.begin(), "dotweave");
        std::vector<char*> argv;
        for (std::string& arg : c.args) {
            argv.push_back(arg.data());
        }
        std::string error;
        EXPECT_FALSE(parseAutomationOptions(static_cast<int>(argv.size()), argv.data(), error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    char name[] = "dotweave";
    char noRender[] = "--no-render";
    char* argv[] = {name, noRender};
    std::string error;
    auto options = parseAutomationOptions(2, argv, error);
    ASSERT_TRUE(options);
    // --no-render includes headless, though --headless alone leaves noRender false. Neither
    // fixedFrameTime nor any window option has to be given with it.
    EXPECT_TRUE(options->headless && options->noRender);
    EXPECT_FALSE(options->fixedFrameTime);
}

// One line per option, each starting with the option as it is typed.
TEST(AutomationOptionsTest, HelpListsEveryOption) {
    char name[] = "dotweave";
    char help[] = "--help";
    char* argv[] = {name, help};
    std::string error;
    auto options = parseAutomationOptions(2, argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->help);
    // The line break in front lets the first line of the help be found like the others, by a break
    // followed by the option.
    std::string text = "\n" + automationHelp("/data/dotweave.log");
    // The two spaces after each entry are part of the search: they mark the end of the option and
    // its value name, so a longer name with the same beginning does not match.
    for (const char* option :
         {"--headless  ", "--no-render  ", "--fixed-frame-time  ", "--replay FILE  ",
          "--record FILE  ", "--set-int KEY=V  ", "--set-bool KEY=true|false  ",
          "--set-string KEY=V  ", "--dump-state FILE  ", "--screenshot FILE  ", "--data-dir DIR  ",
          "--frames N  ", "--seed N  ", "--verbose  ", "--help  ",
          "--window-size WxH  the window's size in pixels (headless too)\n"}) {
        EXPECT_NE(text.find(std::string("\n") + option), std::string::npos) << option;
    }
    EXPECT_NE(text.find("3 when another copy"), std::string::npos);
    // The same limit as in the script parser, where "wait 216001" is refused.
    EXPECT_NE(text.find("a wait runs at most 216000 frames"), std::string::npos);
    EXPECT_NE(text.find("every line goes to /data/dotweave.log"), std::string::npos);
}

TEST(AutomationOptionsTest, FixedFrameTimeKeepsTheWindow) {
    char name[] = "dotweave";
    char fixed[] = "--fixed-frame-time";
    char* argv[] = {name, fixed};
    std::string error;
    auto options = parseAutomationOptions(2, argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->fixedFrameTime);
    EXPECT_FALSE(options->headless);
}

TEST(StateDumpTest, ListsSceneSettingsAndNodesInDrawOrder) {
    startHeadless();
    // Stored before the screen is created, because TinyScreen reads the mode in its init; the
    // label then says "mode:1".
    Settings::instance().setInt("Mode_Select", 1);
    Settings::instance().setBool("Sound_On", true);
    Settings::instance().setString("lkjolsw", "2026:12:23 \"q\"");
    auto* scene = Scene::create();
    auto* screen = TinyScreen::create(false);
    // Moves the screen so that positions relative to the parent and positions in the scene differ.
    // The label at 1125 must be dumped at 1225.
    screen->setPosition(0, 100);
    scene->addChild(screen);
    auto* panel = ColorLayer::create({0, 0, 0, 0}, 100, 100);
    panel->setVisible(false);
    // The child is visible itself but sits in a hidden panel, and the dump must report it as not
    // visible. Its z of 3 is its order within the panel, not the scene.
    panel->addChild(Node::create(), 3);
    scene->addChild(panel, 10);
    SceneRunner::instance().runWithScene(scene);
    SceneRunner::instance().runFrames(2);

    Json dump = Json::parse(Automation::instance().stateDumpJson());
    EXPECT_EQ(dump["frame"], 2);
    EXPECT_EQ(dump["frameSize"], Json::array({768.0, 1366.0}));
    EXPECT_EQ(dump["scene"], "TinyScreen");
    // The whole object is compared, so a setting left over from another test would fail here as
    // well.
    EXPECT_EQ(
        dump["settings"],
        Json::parse(R"({"Mode_Select": 1, "Sound_On": true, "lkjolsw": "2026:12:23 \"q\""})"));
    EXPECT_TRUE(dump["board"].is_null());
    // Sizes are content sizes: a missing picture is empty, the screen is the window.
    Json expected = Json::parse(R"([
        {"kind": "Sprite", "file": "no_such_picture.png", "visible": false, "x": 0.0, "y": 100.0,
         "width": 0.0, "height": 0.0, "z": -1},
        {"kind": "TinyScreen", "visible": true, "x": 0.0, "y": 100.0, "width": 768.0,
         "height": 1366.0, "z": 0},
        {"kind": "Label", "text": "taps:0 keys:0 mode:1", "visible": true, "x": 7.7, "y": 1225.0,
         "width": 0, "height": 0, "z": 0},
        {"kind": "ColorLayer", "visible": false, "x": 0.0, "y": 0.0, "width": 100.0,
         "height": 100.0, "z": 10},
        {"kind": "Node", "visible": false, "x": 0.0, "y": 0.0, "width": 0.0, "height": 0.0, "z": 3}
    ])");
    ;
    // The label's size depends on how the font is rendered, so it is checked for plausibility and
    // then copied into the expected entry. Index 2 is the label: the sprite at z -1 and the screen
    // come first.
    for (Node* child : screen->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) {
            EXPECT_GT(label->getContentSize().width, 100);
            expected[2]["width"] = label->getContentSize().width;
            expected[2]["height"] = label->getContentSize().height;
        }
    }
    // The order is that of drawing: children with a negative z, then the node itself, then its
    // other children. Hence the sprite stands before its own parent.
    EXPECT_EQ(dump["nodes"], expected) << dump["nodes"].dump(1);

    // The board comes from the game; text that is not JSON becomes null.
    Automation::instance().setBoardDumper([] { return R"({"size": 5, "pipes": []})"; });
    EXPECT_EQ(Json::parse(Automation::instance().stateDumpJson())["board"]["size"], 5);
    Automation::instance().setBoardDumper([] { return "{broken"; });
    EXPECT_TRUE(Json::parse(Automation::instance().stateDumpJson())["board"].is_null());
    // The dumper stays with the one Automation instance, so it is removed for the tests that
    // follow.
    Automation::instance().setBoardDumper(nullptr);
    stopHeadless();
}

TEST(RecordingTest, WritesEventsWithTheWaitsBetweenThemAndReadsBack) {
    startHeadless();
    TempDir dir;
    std::string path = dir.file("rec.txt");
    Automation& automation = Automation::instance();
    SceneRunner::instance().runWithScene(Scene::create());
    ASSERT_TRUE(automation.startRecording(path));
    SceneRunner::instance().runFrames(3);
    // Both events fall in the same frame, so the file has no wait between them. The three frames
    // before them become "wait 3".
    automation.recordLine("down 1.00 2.00");
    automation.recordLine("up 1.00 2.00");
    // Two frames pass but "wait 1" is written: in a replay the event before takes a frame of its
    // own, which is deducted.
    SceneRunner::instance().runFrames(2);
    automation.recordLine("key 6");
    EXPECT_TRUE(automation.stopRecording());
    automation.recordLine("move 5 5");  // not recording any more
    std::string text = readFile(path);
    // The first line is a heading whose wording is left open; the comparison starts behind it.
    // That it is a comment to the parser shows below, where the script has five commands.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "wait 3\ndown 1.00 2.00\nup 1.00 2.00\nwait 1\nkey 6\n");
    std::string error;
    auto script = parseReplayScript(text, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->size(), 5u);
    stopHeadless();
}

TEST(ApplicationRunTest, HeadlessReplayAppliesSettingsFirstAndWritesDumpsAndScreenshots) {
    TempDir dir;
    writeFile(dir.file("script.txt"),
              "# tap, wait, dump, second finger, back key\n"
              "down 100 100\n"
              "up 100 100\n"
              "wait 3\n"
              "dump " +
                  dir.file("mid.json") +
                  "\n"
                  "down 10 10 id=1\n"
                  "cancel 10 10 id=1\n"
                  "key 6\n"
                  "screenshot " +
                  dir.file("mid.png") + "\n");
    TinyApp app;
    int status =
        runApp(app, {"--headless", "--data-dir", dir.file("data"), "--set-int", "Mode_Select=1",
                     "--set-bool", "Sound_On=false", "--set-string", "lkjolsw=2026:12:23",
                     "--replay", dir.file("script.txt"), "--frames", "5", "--seed", "7",
                     "--dump-state", dir.file("end.json"), "--screenshot", dir.file("end.png")});
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(app.soundAtLaunch);  // the launch already saw --set-bool
    EXPECT_EQ(app.seedAtLaunch, 7u);
    Json mid = Json::parse(readFile(dir.file("mid.json")));
    // Each touch or key takes one frame and a dump takes none: down, up and wait 3 make 5.
    EXPECT_EQ(mid["frame"], 5);
    // Node 2 is the label, after the hidden sprite and the screen.
    EXPECT_EQ(mid["nodes"][2]["text"], "taps:1 keys:0 mode:1");
    Json end = Json::parse(readFile(dir.file("end.json")));
    // From 5 the script adds three frames for down, cancel and key, and --frames adds five after
    // its end: 5 + 3 + 5 = 13.
    EXPECT_EQ(end["frame"], 13);
    EXPECT_EQ(end["scene"], "TinyScreen");
    // The second finger was cancelled, so the taps stay at 1; key 6 arrived as the back key.
    EXPECT_EQ(end["nodes"][2]["text"], "taps:1 keys:1 mode:1");
    EXPECT_EQ(end["settings"]["lkjolsw"], "2026:12:23");
    EXPECT_EQ(end["settings"]["Sound_On"], false);
    EXPECT_EQ(pngSize(dir.file("mid.png")), std::make_pair(768, 1366));
    EXPECT_EQ(pngSize(dir.file("end.png")), std::make_pair(768, 1366));
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/settings.db")));
}

TEST(ApplicationRunTest, WindowSizeGivesTheScreenshotsPixelsAndTheDumpsFrame) {
    struct Case {
        const char* size;
        std::pair<int, int> pixels;
        double frameHeight;  // the frame is 768 wide on every window
    };
    // The first height is about 1662. By the same formula the tablet would get about 1105, less
    // than the design's 1366, so it keeps the full design frame instead.
    const Case cases[] = {
        {"390x844", {390, 844}, 768.0 * 844 / 390},  // a tall phone: a taller frame
        {"820x1180", {820, 1180}, 1366},             // a tablet: the design frame, whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A new folder for each size, so the second pass cannot read the dump or picture of the
        // first.
        TempDir dir;
        TinyApp app;
        EXPECT_EQ(runApp(app, {"--headless", "--data-dir", dir.path, "--window-size", c.size,
                               "--frames", "2", "--dump-state", dir.file("end.json"),
                               "--screenshot", dir.file("end.png")}),
                  0);
        Json end = Json::parse(readFile(dir.file("end.json")));
        EXPECT_EQ(end["frameSize"][0], 768.0);
        EXPECT_NEAR(end["frameSize"][1].get<double>(), c.frameHeight, 0.001);
        // The picture has the window's pixels, not the 768 wide units of the frame.
        EXPECT_EQ(pngSize(dir.file("end.png")), c.pixels);
    }
}

TEST(ApplicationRunTest, TheGameEndingStopsTheScriptButStillDumps) {
    TempDir dir;
    writeFile(dir.file("script.txt"), "key 6\nwait 50\n");
    TinyApp app;
    app.endOnBack = true;
    int status = runApp(app, {"--no-render", "--data-dir", dir.path, "--replay",
                              dir.file("script.txt"), "--dump-state", dir.file("end.json")});
    EXPECT_EQ(status, 4);
    // The key's own frame is the only one run. Had the wait still been played, the count would be
    // 51.
    EXPECT_EQ(Json::parse(readFile(dir.file("end.json")))["frame"], 1);
}

TEST(ApplicationRunTest, MalformedScriptExitsWithStatusTwoNamingTheLine) {
    TempDir dir;
    writeFile(dir.file("script.txt"), "down 1 2\nswipe 1 2 3 4\n");
    std::vector<std::string> lines;
    // The sink holds a reference to `lines` and is taken off again after the runs, before `lines`
    // is destroyed.
    setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    TinyApp app;
    int status =
        runApp(app, {"--no-render", "--data-dir", dir.path, "--replay", dir.file("script.txt")});
    int missing = runApp(app, {"--no-render", "--replay", dir.file("absent.txt")});
    int badOption = runApp(app, {"--frames"});
    setLogSink(nullptr);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(missing, 2);
    EXPECT_EQ(badOption, 2);
    bool named = false;
    for (const std::string& line : lines) {
        // The number and the text of the bad line have to stand in the same log line; finding them
        // in two different ones is not enough.
        named = named || (line.find("line 2") != std::string::npos &&
                          line.find("swipe 1 2 3 4") != std::string::npos);
    }
    EXPECT_TRUE(named);
}

// A replay script that cannot be read stops the run with status 2; an output that cannot be
// written makes it end with status 1; each says why, naming the file.
TEST(ApplicationRunTest, UnreadableScriptsAndUnwritableOutputsFailWithAMessage) {
    TempDir dir;
    writeFile(dir.file("script.txt"), "wait 1\n");
    writeFile(dir.file("dumping.txt"), "wait 1\ndump " + dir.file("no/such/folder.json") + "\n");
    // A folder exists as a path but can be neither read as a script nor written as a file, a
    // different failure from a missing path.
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string named;
    };
    // Status 2 is for input that cannot be read, status 1 for output that cannot be written. The
    // last row is the counterpart: with everything writable the status is 0 and no name is looked
    // for.
    const Case cases[] = {
        {"a folder as the script", {"--replay", dir.file("folder")}, 2, dir.file("folder")},
        {"a missing script", {"--replay", dir.file("absent.txt")}, 2, dir.file("absent.txt")},
        {"a dump line into a missing folder",
         {"--replay", dir.file("dumping.txt")},
         1,
         dir.file("no/such/folder.json")},
        {"the end dump into a folder",
         {"--frames", "1", "--dump-state", dir.file("folder")},
         1,
         dir.file("folder")},
        {"a screenshot into a missing folder",
         {"--frames", "1", "--screenshot", dir.file("none/end.png")},
         1,
         dir.file("none/end.png")},
        {"a recording into a missing folder",
         {"--frames", "1", "--record", dir.file("none/rec.txt")},
         1,
         dir.file("none/rec.txt")},
        {"all written",
         {"--replay", dir.file("script.txt"), "--dump-state", dir.file("end.json")},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        std::vector<std::string> args = {"--headless", "--data-dir", dir.file("data")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        TinyApp app;
        const int status = runApp(app, args);
        // Removed before the checks and before `lines` ends with this pass, so no later log line
        // is sent to a list that is gone.
        setLogSink(nullptr);
        EXPECT_EQ(status, c.status);
        bool named = c.named.empty();
        for (const std::string& line : lines) {
            named = named || line.find(c.named) != std::string::npos;
        }
        EXPECT_TRUE(named) << "no log line names " << c.named;
    }
}

// The log file in the data folder has every line; the terminal only the warnings, unless
// --verbose.
TEST(ApplicationRunTest, TheLogFileHasEveryLineAndTheTerminalOnlyWarnings) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        TempDir dir;
        std::vector<std::string> args = {"--headless", "--data-dir", dir.path, "--frames", "1"};
        if (verbose) {
            args.push_back("--verbose");
        }
        TinyApp app;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runApp(app, args), 0);
        // Logged once the run has returned: this line must not reach the file, which shows that
        // the run stops writing to its log when it ends.
        logInfo("after the run: not in its log");
        const std::string terminal = ::testing::internal::GetCapturedStderr();
        const std::string file = readFile(dir.file(kLogFileName));
        // A warning (the tiny screen's missing picture) and a note (the window opened).
        EXPECT_NE(file.find("warning: Sprite: picture no_such_picture.png not found"),
                  std::string::npos)
            << file;
        EXPECT_NE(file.find("SceneRunner: 768x1366 window"), std::string::npos) << file;
        EXPECT_EQ(file.find("after the run"), std::string::npos);
        EXPECT_NE(terminal.find("no_such_picture.png not found"), std::string::npos) << terminal;
        // Comparing with `verbose` checks both directions: the note must be absent from the
        // terminal in the quiet pass and present in the verbose one.
        EXPECT_EQ(terminal.find("SceneRunner: 768x1366 window") != std::string::npos, verbose)
            << terminal;
        // The flag outlives the run, so it is reset; otherwise later tests would print every note.
        setVerboseLog(false);
    }
}
