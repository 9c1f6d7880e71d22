// Crash safety: the real game executable plays levels from a replay script on one data
// directory and is killed with SIGKILL at a random moment, again and again. After every kill
// the settings and the progress database must open whole, every record seen before must still
// be there, no record may be half-written, the hint stock stays within 0..3, and a fresh start
// must reach the main menu (and keep the records). In one run of three a second copy of the game
// is started on the same folder while the first starts or plays: it must stop with status 3
// (the folder is held) or, when the kill freed the folder first, run as usual; sometimes it is
// killed too, while it starts.
//
// With --together, every try starts two copies at the same moment on one folder, both playing
// the same new level: one must play it, the other stop with status 3, and no record may be lost.
//
//   e2e_crash GAME KILLS SEED
//   e2e_crash GAME --together TRIES SEED
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/sweep.h"
#include "play/popup_panel.h"
#include "store/setting_keys.h"

namespace {

using Key = std::tuple<int, int, int>;

// Small boards only: more clears, so more commits to cut short, per second of play.
constexpr int kGridsPlayed = 6;
// More than a run can play before its kill, so that nearly every run is cut short.
constexpr int kLevelsPerRun = 30;
// Frames for the level-cleared panel to grow to its place, where its buttons are learnt.
constexpr int kPanelEntranceFrames = static_cast<int>(kPanelEntranceSeconds * 60) + 2;

// Where the buttons and the cells of each board size are, learnt by playing once in-process.
struct Layout {
    engine::Vec2 play, continueButton, hintButton, closePopup;
    engine::Vec2 modeRows[e2e::kModes];
    engine::Vec2 gridRows[e2e::kGrids];
    std::vector<engine::Vec2> levelBoxes;          // boxes 1.. shown without scrolling
    std::vector<engine::Vec2> cells[e2e::kGrids];  // by grid
};

bool learnLayout(Layout& layout) {
    e2e::FreshDataDir dir;
    e2e::GameBot bot(dir.str());
    using e2e::GameBot;
    layout.play = GameBot::find(bot.dump(), "Sprite", "icon_play_1.png").at;
    for (int grid = 0; grid < kGridsPlayed && bot.faults().empty(); ++grid) {
        bot.openModes();
        std::vector<e2e::Found> modes = GameBot::findAll(bot.dump(), "ModeSelectCell");
        for (int m = 0; m < e2e::kModes && m < static_cast<int>(modes.size()); ++m) {
            layout.modeRows[m] = {384, modes[m].at.y + 70};
        }
        bot.openStages(0);
        std::vector<e2e::Found> grids = GameBot::findAll(bot.dump(), "StageSelectCell");
        for (int g = 0; g < e2e::kGrids && g < static_cast<int>(grids.size()); ++g) {
            layout.gridRows[g] = {384, grids[g].at.y + 50};
        }
        bot.openLevels(grid);
        if (layout.levelBoxes.empty()) {
            for (const e2e::Found& box : GameBot::findAll(bot.dump(), "LevelSelectBox")) {
                if (box.at.y > 100 && layout.levelBoxes.size() < 25) {
                    layout.levelBoxes.push_back(box.at);
                }
            }
        }
        bot.openLevelBox(0);
        int n = grid + 5;
        for (int cell = 0; cell < n * n && bot.sceneName() == "GamePlayScene"; ++cell) {
            layout.cells[grid].push_back(bot.cellPoint(cell));
        }
        if (grid == 0) {
            layout.hintButton = GameBot::find(bot.dump(), "Sprite", "icon_help_1.png").at;
            // Three clears bring up the rate popup, whose Close button the scripts press.
            for (int level = 0; level < 3 && bot.faults().empty(); ++level) {
                unsigned long entered = bot.frameCount();
                bot.solve(e2e::readSolution(0, 0, level), entered);
                bot.frames(kPanelEntranceFrames);  // the panel grows in place first
                e2e::Json shown = bot.dump();
                layout.continueButton = GameBot::find(shown, "Sprite", "icon_continue_1.png").at;
                if (level < 2) {
                    bot.tap(layout.continueButton);
                } else {
                    layout.closePopup = GameBot::find(shown, "Label", "", "Close").at;
                }
            }
            bot.closeRatePopup();
        } else {
            bot.tapPicture("icon_pause_1.png");
        }
        bot.tapPicture("icon_home_1.png");
        bot.expectScene("MainMenuScene", 5);
    }
    for (const std::string& fault : bot.faults()) {
        std::printf("FAULT while learning the layout: %s\n", fault.c_str());
    }
    return bot.faults().empty() && layout.levelBoxes.size() == 25 && layout.closePopup.x > 0;
}

void tapLine(std::ostream& out, engine::Vec2 at) {
    out << "down " << at.x << " " << at.y << "\nup " << at.x << " " << at.y << "\n";
}

// Menus to one level, then that level and the next ones solved one after another.
std::string playScript(const Layout& layout, std::mt19937& random, int mode, int grid, int level,
                       int count) {
    std::ostringstream out;
    out << "wait 2\n";
    tapLine(out, layout.play);
    out << "wait 2\n";
    tapLine(out, layout.modeRows[mode]);
    out << "wait 2\n";
    tapLine(out, layout.gridRows[grid]);
    out << "wait 2\n";
    tapLine(out, layout.levelBoxes[level]);
    out << "wait 12\n";
    for (int l = level; l < level + count; ++l) {
        if (random() % 4 == 0) {
            tapLine(out, layout.hintButton);
        }
        for (const std::vector<int>& path : e2e::readSolution(mode, grid, l).paths) {
            for (size_t i = 0; i < path.size(); ++i) {
                engine::Vec2 at = layout.cells[grid][path[i]];
                out << (i == 0 ? "down " : "move ") << at.x << " " << at.y << "\n";
            }
            engine::Vec2 end = layout.cells[grid][path.back()];
            out << "up " << end.x << " " << end.y << "\n";
        }
        out << "wait " << kPanelEntranceFrames << "\n";
        tapLine(out, layout.closePopup);  // the rate popup, when it is up; nothing otherwise
        out << "wait 1\n";
        tapLine(out, layout.continueButton);
        out << "wait 3\n";
    }
    return out.str();
}

// A played run: the script, its seed, and the list of its grid opened at its top, where the
// script's level boxes were learnt, not where the last run left the player.
std::vector<std::string> playArgs(const std::string& game, const std::string& dataDir,
                                  const std::string& script, int run, int mode, int grid) {
    return {game,         "--no-render",
            "--data-dir", dataDir,
            "--replay",   script,
            "--seed",     std::to_string(run),
            "--set-int",  setting::lastLevelKey(mode, grid) + "=0"};
}

pid_t startGame(const std::vector<std::string>& args, const std::string& logFile) {
    pid_t child = fork();
    if (child == 0) {
        int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

using Clock = std::chrono::steady_clock;

// Waits for the game until `deadline`, then kills it (no deadline: waits for its end).
// Returns the wait status.
int endGame(pid_t child, std::optional<Clock::time_point> deadline) {
    int status = 0;
    if (deadline) {
        while (Clock::now() < *deadline) {
            if (waitpid(child, &status, WNOHANG) == child) {
                return status;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        kill(child, SIGKILL);
    }
    waitpid(child, &status, 0);
    return status;
}

// Runs the game; kills it after `killAfterMs` (< 0: lets it finish). Returns the wait status.
int runGame(const std::vector<std::string>& args, int killAfterMs, const std::string& logFile) {
    auto started = Clock::now();
    pid_t child = startGame(args, logFile);
    return endGame(child, killAfterMs < 0 ? std::nullopt
                                          : std::optional<Clock::time_point>(
                                                started + std::chrono::milliseconds(killAfterMs)));
}

bool killed(int status) {
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool exitedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

constexpr int kFolderInUse = 3;
constexpr char kFolderInUseLine[] = "another copy of the game is using the data folder";

class Database {
public:
    explicit Database(const std::string& path) {
        // Opened read-write, as the game opens it: a journal left by the kill is rolled back.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Database() { sqlite3_close(db_); }
    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }
    // Rows of text values; false (with error()) when the query fails.
    bool query(const std::string& sql, std::vector<std::vector<std::string>>& rows,
               std::vector<bool>* nulls = nullptr) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const unsigned char* text = sqlite3_column_text(statement, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "");
                if (nulls) {
                    nulls->push_back(sqlite3_column_type(statement, c) == SQLITE_NULL);
                }
            }
            rows.push_back(row);
        }
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) {
            error_ = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }
    bool whole() {
        std::vector<std::vector<std::string>> rows;
        return query("PRAGMA integrity_check", rows) && rows.size() == 1 && rows[0][0] == "ok";
    }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

class Checker {
public:
    explicit Checker(std::string dataDir) : dir_(std::move(dataDir)) {}

    std::vector<std::string> check(const std::string& when) {
        faults_.clear();
        when_ = when;
        checkSettings();
        checkRecords();
        return faults_;
    }
    size_t recordCount() const { return seen_.size(); }
    bool recorded(const Key& key) const { return seen_.count(key) > 0; }

private:
    void fault(const std::string& what) { faults_.push_back(when_ + ": " + what); }

    void checkSettings() {
        std::string path = dir_ + "settings.db";
        if (access(path.c_str(), F_OK) != 0) {
            return;  // killed before the store was first opened
        }
        Database settings(path);
        std::vector<std::vector<std::string>> rows;
        std::vector<std::vector<std::string>> tables;
        if (settings.ok() && settings.whole() &&
            settings.query("SELECT count(*) FROM sqlite_master", tables) && tables[0][0] == "0") {
            return;  // killed after the file was made, before its table was: nothing to lose yet
        }
        if (!settings.ok() || !settings.whole() ||
            !settings.query("SELECT key, type, value FROM settings", rows)) {
            fault("the settings do not open whole: " + settings.error());
            return;
        }
        for (const auto& row : rows) {
            if (row[0] == "lkdfjgha") {
                int stock = std::atoi(row[2].c_str());
                if (stock < 0 || stock > 3) {
                    fault("hint stock " + row[2]);
                }
            }
        }
    }

    void checkRecords() {
        std::string path = dir_ + "stage";
        if (access(path.c_str(), F_OK) != 0) {
            if (!seen_.empty()) {
                fault("the progress database is gone");
            }
            return;
        }
        Database stage(path);
        std::vector<std::vector<std::string>> rows;
        std::vector<bool> nulls;
        if (!stage.ok() || !stage.whole() ||
            !stage.query("SELECT mode, grid, level, move, time, star FROM info", rows, &nulls)) {
            fault("the progress database does not open whole: " + stage.error());
            return;
        }
        std::set<Key> now;
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& row = rows[r];
            int mode = std::atoi(row[0].c_str()), grid = std::atoi(row[1].c_str()),
                level = std::atoi(row[2].c_str());
            bool complete = true;
            for (size_t c = 0; c < 6; ++c) {
                complete = complete && !nulls[r * 6 + c];
            }
            e2e::LevelSolution solution = e2e::readSolution(mode, grid, level);
            if (!complete || solution.empty() ||
                std::atoi(row[3].c_str()) != static_cast<int>(solution.paths.size()) ||
                std::atoi(row[4].c_str()) < 0 || std::atoi(row[4].c_str()) > 600 || row[5] != "1") {
                fault("half-written or wrong record " + row[0] + "/" + row[1] + "/" + row[2] +
                      " move " + row[3] + " time " + row[4] + " star " + row[5]);
            }
            now.insert({mode, grid, level});
        }
        for (const Key& key : seen_) {
            if (!now.count(key)) {
                fault("record " + std::to_string(std::get<0>(key)) + "/" +
                      std::to_string(std::get<1>(key)) + "/" + std::to_string(std::get<2>(key)) +
                      " lost");
            }
        }
        seen_.insert(now.begin(), now.end());
    }

    std::string dir_;
    std::string when_;
    std::set<Key> seen_;
    std::vector<std::string> faults_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Counts {
    int killed = 0, finished = 0, menus = 0;
    int seconds = 0, refused = 0, ranAfter = 0, killedStarting = 0, firstOutrun = 0;
};

// A start of the game after the kill reaches the main menu and keeps what was there.
void checkRestart(const std::string& game, const std::string& dataDir, const std::string& work,
                  int run, Checker& checker, Counts& counts, std::vector<std::string>& faults) {
    std::string dump = work + "check.json";
    std::remove(dump.c_str());
    int status =
        runGame({game, "--no-render", "--data-dir", dataDir, "--frames", "4", "--dump-state", dump},
                -1, work + "check.log");
    e2e::Json state = e2e::Json::parse(readFile(dump), nullptr, false);
    if (!exitedWith(status, 0) || state.is_discarded() ||
        state.value("scene", "") != "MainMenuScene") {
        faults.push_back("start after run " + std::to_string(run) +
                         " did not reach the main menu:\n" + readFile(work + "check.log"));
    } else {
        ++counts.menus;
    }
    for (const std::string& f : checker.check("after the start after run " + std::to_string(run))) {
        faults.push_back(f);
    }
}

// A second copy that met a held folder stops with status 3 and says why; one that found the
// folder free (the first was killed already) runs as usual.
void checkSecondCopy(int status, const std::string& log, int run, Counts& counts,
                     std::vector<std::string>& faults) {
    if (killed(status)) {
        ++counts.killedStarting;
    } else if (exitedWith(status, kFolderInUse) &&
               log.find(kFolderInUseLine) != std::string::npos) {
        ++counts.refused;
    } else if (exitedWith(status, 0)) {
        ++counts.ranAfter;
    } else {
        faults.push_back("second copy in run " + std::to_string(run) + " ended with status " +
                         std::to_string(status) + ":\n" + log);
    }
}

int killRuns(const std::string& game, int kills, std::mt19937& random) {
    auto start = Clock::now();
    Layout layout;
    if (!learnLayout(layout)) {
        return 1;
    }
    e2e::FreshDataDir work;
    std::string dataDir = work.str() + "data/";
    std::filesystem::create_directories(dataDir);
    Checker checker(dataDir);
    std::vector<std::string> faults;
    Counts counts;
    for (int run = 0; counts.killed < kills && run < 3 * kills && faults.size() < 20; ++run) {
        int mode = static_cast<int>(random() % e2e::kModes);
        int grid = static_cast<int>(random() % kGridsPlayed);
        int level = static_cast<int>(random() % 20);
        if (level + kLevelsPerRun > e2e::packLevels(mode, grid)) {
            mode = 0;
        }
        std::string script = work.str() + "play.replay";
        std::ofstream(script) << playScript(layout, random, mode, grid, level, kLevelsPerRun);
        // Most kills land in play; some in start-up, where the database is set up.
        int killAfterMs = static_cast<int>(random() % 400);
        bool second = random() % 3 == 0;
        int secondAfterMs = static_cast<int>(random() % 150);
        bool killSecond = random() % 2 == 0;
        int secondKillAfterMs = static_cast<int>(random() % 60);
        std::vector<std::string> play = playArgs(game, dataDir, script, run, mode, grid);
        auto started = Clock::now();
        pid_t first = startGame(play, work.str() + "play.log");
        int status = 0;
        if (second) {
            std::this_thread::sleep_until(started + std::chrono::milliseconds(secondAfterMs));
            auto secondStarted = Clock::now();
            pid_t other = startGame({game, "--no-render", "--data-dir", dataDir, "--frames", "30"},
                                    work.str() + "second.log");
            ++counts.seconds;
            status = endGame(first, started + std::chrono::milliseconds(killAfterMs));
            int otherStatus = endGame(
                other, killSecond
                           ? std::optional<Clock::time_point>(
                                 secondStarted + std::chrono::milliseconds(secondKillAfterMs))
                           : std::nullopt);
            checkSecondCopy(otherStatus, readFile(work.str() + "second.log"), run, counts, faults);
        } else {
            status = endGame(first, started + std::chrono::milliseconds(killAfterMs));
        }
        if (killed(status)) {
            ++counts.killed;
        } else if (exitedWith(status, 0)) {
            ++counts.finished;
        } else if (second && exitedWith(status, kFolderInUse) &&
                   readFile(work.str() + "play.log").find(kFolderInUseLine) != std::string::npos) {
            ++counts.firstOutrun;  // the second copy took the folder first
        } else {
            faults.push_back("run " + std::to_string(run) + " ended with status " +
                             std::to_string(status) + ":\n" + readFile(work.str() + "play.log"));
        }
        for (const std::string& f : checker.check("after run " + std::to_string(run))) {
            faults.push_back(f);
        }
        checkRestart(game, dataDir, work.str(), run, checker, counts, faults);
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "crash safety: %d runs killed, %d finished before the kill, %d restarts reached "
        "the main menu, %zu records kept, %.1f s\n",
        counts.killed, counts.finished, counts.menus, checker.recordCount(), seconds);
    std::printf(
        "second copies: %d started beside a run, %d stopped with status 3, %d ran after the kill "
        "freed the folder (or took it first: %d runs stopped with status 3), %d killed while "
        "starting\n",
        counts.seconds, counts.refused, counts.ranAfter, counts.firstOutrun, counts.killedStarting);
    for (const std::string& f : faults) {
        std::printf("FAULT %s\n", f.c_str());
    }
    if (counts.killed < kills) {
        // A run counts only if it was really cut short.
        std::printf("FAULT only %d of %d runs were killed\n", counts.killed, kills);
        return 1;
    }
    return faults.empty() ? 0 : 1;
}

// Two copies started at the same moment on one folder, both to clear the same new level.
int togetherRuns(const std::string& game, int tries, std::mt19937& random) {
    auto start = Clock::now();
    Layout layout;
    if (!learnLayout(layout)) {
        return 1;
    }
    e2e::FreshDataDir work;
    std::string dataDir = work.str() + "data/";
    std::filesystem::create_directories(dataDir);
    Checker checker(dataDir);
    std::vector<std::string> faults;
    int refused = 0, oneAfterTheOther = 0;
    for (int run = 0; run < tries && faults.size() < 20; ++run) {
        // A level of its own per try, on the first screen of its grid.
        int mode = run % e2e::kModes;
        int grid = run / e2e::kModes % kGridsPlayed;
        int level = run / (e2e::kModes * kGridsPlayed);
        std::string script = work.str() + "play.replay";
        std::ofstream(script) << playScript(layout, random, mode, grid, level, 1);
        std::vector<std::string> play = playArgs(game, dataDir, script, run, mode, grid);
        pid_t copies[2] = {startGame(play, work.str() + "a.log"),
                           startGame(play, work.str() + "b.log")};
        int statuses[2] = {endGame(copies[0], std::nullopt), endGame(copies[1], std::nullopt)};
        std::string logs[2] = {readFile(work.str() + "a.log"), readFile(work.str() + "b.log")};
        int played = 0;
        for (int c = 0; c < 2; ++c) {
            if (exitedWith(statuses[c], 0)) {
                ++played;
            } else if (exitedWith(statuses[c], kFolderInUse) &&
                       logs[c].find(kFolderInUseLine) != std::string::npos) {
                ++refused;
            } else {
                faults.push_back("try " + std::to_string(run) + ": a copy ended with status " +
                                 std::to_string(statuses[c]) + ":\n" + logs[c]);
            }
        }
        if (played == 0) {
            faults.push_back("try " + std::to_string(run) + ": neither copy played");
        }
        oneAfterTheOther += played == 2 ? 1 : 0;
        for (const std::string& f : checker.check("after try " + std::to_string(run))) {
            faults.push_back(f);
        }
        if (!checker.recorded({mode, grid, level})) {
            faults.push_back("try " + std::to_string(run) + ": level " + std::to_string(mode) +
                             "/" + std::to_string(grid) + "/" + std::to_string(level) +
                             " was played but not recorded:\n" + logs[0] + logs[1]);
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "two copies at once: %d tries, %d copies stopped with status 3, %d tries where both "
        "ran one after the other, %zu records kept (one new per try), %.1f s\n",
        tries, refused, oneAfterTheOther, checker.recordCount(), seconds);
    for (const std::string& f : faults) {
        std::printf("FAULT %s\n", f.c_str());
    }
    return faults.empty() && checker.recordCount() == static_cast<size_t>(tries) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool together = argc == 5 && std::string(argv[2]) == "--together";
    if (argc != 4 && !together) {
        std::fprintf(stderr,
                     "usage: e2e_crash GAME KILLS SEED\n"
                     "       e2e_crash GAME --together TRIES SEED\n");
        return 2;
    }
    std::string game = argv[1];
    int count = std::atoi(argv[together ? 3 : 2]);
    std::mt19937 random(static_cast<uint32_t>(std::strtoul(argv[together ? 4 : 3], nullptr, 10)));
    return together ? togetherRuns(game, count, random) : killRuns(game, count, random);
}
