// A player who gets it wrong first: on one level of every size of both modes the bot draws a
// pair along a wrong route, cuts another pipe by crossing it, pauses and resumes, asks for
// hints, and only then solves the level. Nothing may be recorded before the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "e2e/e2e_fixture.h"
#include "e2e/sweep.h"

namespace e2e {
namespace {

class MistakesTest : public ::testing::Test {
protected:
    void SetUp() override {
        bot_ = std::make_unique<GameBot>(dir_.str());
        ASSERT_TRUE(bot_->launched());
    }
    void TearDown() override {
        for (const std::string& fault : bot_->faults()) {
            ADD_FAILURE() << fault;
        }
        bot_.reset();
    }

    int storedRows() { return ProgressFile(bot_->stagePath()).rowCount(); }
    Json pipeOf(int pair) {
        Json board = bot_->board();
        for (const Json& pipe : board["pipes"]) {
            if (pipe["pair"] == pair) {
                return pipe;
            }
        }
        return Json();
    }
    bool nothingFinished() {
        return !bot_->board().value("finished", true) &&
               !GameBot::has(bot_->dump(), "GameFinishLayer");
    }

    // Pair 1 from its first dot into a free neighbour off its solution, and let go.
    void wrongRoute(const LevelSolution& solution, const std::set<int>& dots) {
        const std::vector<int>& path = solution.paths[0];
        GameOption* option = GameOption::getInstance();
        for (int cell = 0; cell < solution.size * solution.size; ++cell) {
            if (cell != path[1] && !dots.count(cell) && option->isAdjacent(path[0], cell)) {
                bot_->drag(bot_->route({path[0], cell}));
                Json pipe = pipeOf(1);
                EXPECT_EQ(pipe["cells"].size(), 2u) << "the wrong route was not drawn";
                EXPECT_TRUE(nothingFinished());
                return;
            }
        }
    }

    // Draws pair A whole, then runs pair B's solution up to a cell next to the middle of A's
    // pipe and on into it: A is cut back from that cell when the finger lifts.
    void crossAPipe(const LevelSolution& solution) {
        std::vector<int> bridges = GameOption::getInstance()->getBridge();
        GameOption* option = GameOption::getInstance();
        for (size_t a = 0; a < solution.paths.size(); ++a) {
            const std::vector<int>& pathA = solution.paths[a];
            for (size_t b = 0; b < solution.paths.size(); ++b) {
                const std::vector<int>& pathB = solution.paths[b];
                if (a == b) {
                    continue;
                }
                for (size_t i = 1; i + 1 < pathB.size(); ++i) {
                    for (size_t j = 1; j + 1 < pathA.size(); ++j) {
                        if (!option->isAdjacent(pathB[i], pathA[j]) ||
                            std::count(bridges.begin(), bridges.end(), pathA[j]) ||
                            std::count(bridges.begin(), bridges.end(), pathB[i])) {
                            continue;
                        }
                        bot_->drag(bot_->route(pathA));
                        std::vector<int> cross(pathB.begin(), pathB.begin() + i + 1);
                        cross.push_back(pathA[j]);
                        bot_->drag(bot_->route(cross));
                        Json cut = pipeOf(static_cast<int>(a) + 1);
                        std::vector<int> left = cut.is_null()
                                                    ? std::vector<int>{}
                                                    : cut["cells"].get<std::vector<int>>();
                        EXPECT_EQ(std::count(left.begin(), left.end(), pathA[j]), 0)
                            << "the crossed pipe still holds cell " << pathA[j];
                        EXPECT_LT(left.size(), pathA.size());
                        EXPECT_TRUE(nothingFinished());
                        return;
                    }
                }
            }
        }
        ADD_FAILURE() << "no pair of pipes to cross";
    }

    // Pause for two seconds; the board takes no touches meanwhile. Returns the frames paused.
    int pauseAndResume(const LevelSolution& solution) {
        unsigned long before = bot_->frameCount();
        bot_->tapPicture("icon_pause_1.png");
        EXPECT_TRUE(GameBot::has(bot_->dump(), "PauseLayer"));
        Json board = bot_->board();
        bot_->drag(bot_->route(solution.paths.back()));
        EXPECT_EQ(bot_->board()["pipes"], board["pipes"]) << "the board was drawn on while paused";
        bot_->frames(120);
        bot_->tapPicture("icon_close_1.png");
        EXPECT_FALSE(GameBot::has(bot_->dump(), "PauseLayer"));
        // The clock stood still from the frame of the pause press to the frame of the close.
        return static_cast<int>(bot_->frameCount() - before) - 1;
    }

    // A press spends a hint only when it shows the solution.
    void pressHint(int stockBefore) {
        const bool shown = bot_->board().value("hint", false);
        bot_->tapPicture("icon_help_1.png");
        int expected = shown ? stockBefore : std::max(stockBefore - 1, 0);
        EXPECT_EQ(bot_->setting(setting::kHintCount, -1), expected);
        EXPECT_TRUE(GameBot::find(bot_->dump(), "Label", "", "x" + std::to_string(expected)).ok);
        if (stockBefore > 0) {
            EXPECT_TRUE(bot_->board().value("hint", false));
        }
    }

    FreshDataDir dir_;
    std::unique_ptr<GameBot> bot_;
};

TEST_F(MistakesTest, WrongRoutesCrossingsPausesAndHintsBeforeSolving) {
    std::mt19937 random(7);
    int hintsSpent = 0;
    int rated = 0;
    for (int mode = 0; mode < kModes; ++mode) {
        for (int grid = 0; grid < kGrids; ++grid) {
            int level = static_cast<int>(random() % 25);
            if (level >= packLevels(mode, grid)) {
                continue;
            }
            SCOPED_TRACE("mode " + std::to_string(mode) + " grid " + std::to_string(grid) +
                         " level " + std::to_string(level));
            bot_->setWhere("mode " + std::to_string(mode) + " grid " + std::to_string(grid) +
                           " level " + std::to_string(level));
            ASSERT_TRUE(bot_->openLevel(mode, grid, level));
            unsigned long entered = bot_->frameCount();
            LevelSolution solution = readSolution(mode, grid, level);
            ASSERT_GE(solution.paths.size(), 2u);
            std::set<int> dots;
            for (const auto& path : solution.paths) {
                dots.insert(path.front());
                dots.insert(path.back());
            }
            int rows = storedRows();

            wrongRoute(solution, dots);
            crossAPipe(solution);
            int paused = pauseAndResume(solution);
            // Three hints a day, one for each of the first three levels: a second press on
            // the same board spends nothing; later levels find the stock empty.
            EXPECT_EQ(bot_->setting(setting::kHintCount, -1), std::max(3 - hintsSpent, 0));
            for (int press = 0; press < 2; ++press) {
                pressHint(bot_->setting(setting::kHintCount, -1));
            }
            ++hintsSpent;
            EXPECT_EQ(storedRows(), rows) << "recorded before the level was cleared";

            GameBot::Cleared cleared = bot_->solve(solution, entered, paused);
            ASSERT_TRUE(cleared.ok);
            EXPECT_EQ(storedRows(), rows + 1);
            EXPECT_GE(cleared.moves, static_cast<int>(solution.paths.size()));
            bot_->expectRecord(mode, grid, level, cleared);
            rated += cleared.ratePopup;
            bot_->closeRatePopup();
            bot_->tapPicture("icon_home_1.png");
            ASSERT_TRUE(bot_->expectScene("MainMenuScene", 5));
        }
    }
    EXPECT_EQ(rated, 1) << "the rate popup comes with the third clear only, until answered";
}

}  // namespace
}  // namespace e2e
