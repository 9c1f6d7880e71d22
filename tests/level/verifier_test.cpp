// levelgen verify names every kind of bad pack and passes good ones (a failure reported as
// success would let a broken pack ship).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/text.h"
#include "levelgen/pack_file.h"
#include "levelgen/pack_goals.h"
#include "levelgen/verifier.h"

using namespace levelgen;

namespace {

using Lines = std::vector<std::string>;

// Two fills of the board: the pairs from 17 and from 11 can swap their routes.
const char kTwoSolutions[] =
    "5,5,0,25;3,4,9;2,1,0,5,10,15,20;17,12,13,14,19,24;11,16,21,22,23,18;6,7,8";

// A 5x5 level whose second pipe runs round most of the border (an old shipped level).
const char kBorderHog[] =
    "5,4,107,25;6,7,8,13;12,11,10,5,0,1,2,3,4,9,14,19,24;17,16,15,20;18,23,22,21";
// A 7x7 level that could be filled with its bridge at 19 as a plain cell (an old shipped level).
const char kIdleBridge[] =
    "7,5,224,49,19:22;4,5,6,13;8,9,16,17,18,19,20,27,34,41,48,47,46,45;"
    "26,19,12,11,10,3,2,1,0,7,14,15,22,29,30,31,38,39;36,37,44;40,33,32,25,24,23,22,21,28,35,42,43";

// Reads a shipped pack from the source tree and returns its first count levels, or the whole pack
// when it holds fewer. Asking for 150, the largest pack size allowed, therefore makes back() the
// pack's last level.
Lines shippedLines(int folder, size_t count, int grid = 0) {
    PackFile pack =
        PackFile::read(std::string(DOTWEAVE_SOURCE_DIR) + "/assets/" + std::to_string(folder) +
                       "/levelpack_" + std::to_string(grid) + ".txt");
    // Small boards' packs hold at least 40 levels.
    EXPECT_GE(pack.lines.size(), std::min<size_t>(count, 40));
    // Without the min, resize would pad a short pack with empty lines, and the tests would write
    // those out as levels.
    pack.lines.resize(std::min(count, pack.lines.size()));
    return pack.lines;
}

// Puts lines back into one pack text. The good Classic pack ends in a line break and the good
// Bridge pack does not, so the caller chooses with finalBreak. An empty list gives an empty text
// either way.
std::string join(const Lines& lines, bool finalBreak) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (finalBreak || i + 1 < lines.size()) {
            text += "\n";
        }
    }
    return text;
}

// The line with header item `item` replaced by `value`.
std::string withHeaderItem(const std::string& line, size_t item, const std::string& value) {
    // The header ends at the first semicolon, and everything from there on is copied unchanged. A
    // line without a semicolon makes the last substr throw.
    size_t end = line.find(';');
    std::vector<std::string> header = text::split(line.substr(0, end), ",");
    // at() throws when the header has no such item, so a case that edits item 4, the bridge list,
    // must start from a line that has bridges.
    header.at(item) = value;
    std::string text = header[0];
    for (size_t i = 1; i < header.size(); ++i) {
        text += "," + header[i];
    }
    return text + line.substr(end);
}

// One edit to a shipped pack and the complaint it must cause. folder and grid choose both the pack
// the lines come from and the path the edited text is written to, so the two agree on kind and
// board size.
struct PackCase {
    // Also becomes the test's name, so two cases must still differ once spaces and punctuation are
    // replaced.
    const char* what;
    int folder;
    std::function<std::string(Lines)> text;  // from the first ten shipped levels
    const char* failure;                     // part of the one failure expected; "" for none
    int grid = 0;
};

// Serves the TEST_P cases and also a TEST_F further down, where GetParam must not be called.
class VerifierTest : public ::testing::TestWithParam<PackCase> {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder,
        // which TearDown deletes whole.
        dir_ = std::filesystem::temp_directory_path() /
               ("dotweave-verify-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "1");
        std::filesystem::create_directories(dir_ / "2");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_P(VerifierTest, NamesTheFault) {
    const PackCase& c = GetParam();
    std::string path =
        (dir_ / std::to_string(c.folder) / ("levelpack_" + std::to_string(c.grid) + ".txt"))
            .string();
    ASSERT_TRUE(writePack(path, c.text(shippedLines(c.folder, 10, c.grid))));
    VerifyOptions slices;
    // The packs here are ten-level slices, fewer than the 40 levels packSizeFault asks for at the
    // least, and the good ones must still pass.
    slices.wholePacks = false;
    VerifyReport report = verifyPacks({path}, slices);
    if (std::string(c.failure).empty()) {
        // The message is built only when the expectation fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(report.failures.empty()) << report.failures.front();
        EXPECT_EQ(report.levels, 10);
        return;
    }
    // Has to end the test on an empty list: named would stay false, and the last message would
    // then read failures[0].
    ASSERT_FALSE(report.failures.empty()) << c.what;
    bool named = false;
    // One edit can break several rules; a 7x7 slice, for example, already ends on levels too easy
    // for a pack's last ten. So one matching failure is enough, but every failure must begin with
    // the pack's path.
    for (const std::string& failure : report.failures) {
        named = named || failure.find(c.failure) != std::string::npos;
        EXPECT_EQ(failure.rfind(path, 0), 0u) << "names the pack: " << failure;
    }
    EXPECT_TRUE(named) << c.what << ": " << report.failures[0];
}

INSTANTIATE_TEST_SUITE_P(
    Packs, VerifierTest,
    ::testing::Values(PackCase{"good classic pack", 1, [](Lines l) { return join(l, true); }, ""},
                      PackCase{"good bridge pack", 2, [](Lines l) { return join(l, false); }, ""},
                      PackCase{"second solution", 1,
                               [](Lines l) {
                                   // The pairs are 17 to 24 and 11 to 18. Besides the stored
                                   // routes, 17,16,21,22,23,24 and 11,12,13,14,19,18 fill the same
                                   // twelve cells.
                                   l[0] = kTwoSolutions;
                                   return join(l, true);
                               },
                               "level 0: the puzzle is not unique"},
                      PackCase{"path jumps", 1,
                               [](Lines l) {
                                   // Puts cell 0 after the end of the level's last path. The
                                   // expected text stops at "pair" because the pair's number
                                   // depends on the shipped level.
                                   l[4] += ",0";
                                   return join(l, true);
                               },
                               "level 4: pair"},
                      PackCase{"hardest level first", 1,
                               [](Lines l) {
                                   // Scores may not fall within a pack, so the last shipped level
                                   // placed first leaves level 1 with a lower score than level 0.
                                   l[0] = shippedLines(1, 150).back();
                                   return join(l, true);
                               },
                               "level 1 is easier than the level before it"},
                      PackCase{"most pairs first", 1,
                               [](Lines l) {
                                   // Borrowed from the 7x7 pack, and the case's own grid is 2 as
                                   // well, so the level fits the board size of its new pack.
                                   l[0] = shippedLines(1, 150, 2).back();
                                   return join(l, true);
                               },
                               "level 1 has fewer pairs than the level before it", 2},
                      PackCase{"score not the grader's", 1,
                               [](Lines l) {
                                   // Header item 2 is the stored score. The verifier has to grade
                                   // the level afresh to notice that the number is wrong.
                                   l[3] = withHeaderItem(l[3], 2, "99999");
                                   return join(l, true);
                               },
                               "level 3: header item 2 is 99999, not the grader's score"},
                      PackCase{"a pipe round the border", 1,
                               [](Lines l) {
                                   // The second pipe's border cells are 10, 5, 0, 1, 2, 3, 4, 9,
                                   // 14, 19 and 24, which is 11 of the 16 on a 5x5 board.
                                   l[2] = kBorderHog;
                                   return join(l, true);
                               },
                               "level 2: pair 2 holds 11 of the 16 border cells"},
                      PackCase{"a bridge that is not needed", 2,
                               [](Lines l) {
                                   // Pipe 2 crosses cell 19 along its row (18, 19, 20) and pipe 3
                                   // along its column (26, 19, 12), so the bridge is used and yet
                                   // not needed.
                                   l[0] = kIdleBridge;
                                   return join(l, false);
                               },
                               "level 0: bridge 19 is not needed", 2},
                      PackCase{"7x7 pack ending easy", 1, [](Lines l) { return join(l, true); },
                               "level 9, one of the last 10, needs only tier", 2},
                      PackCase{"same level twice", 1,
                               [](Lines l) {
                                   // A repeat keeps pairs and score equal from one level to the
                                   // next, so the climb rules have nothing to report about the
                                   // two; the comparison of levels must find it.
                                   l[5] = l[4];
                                   return join(l, true);
                               },
                               "level 5 is level 4"},
                      PackCase{"nine classic levels", 1,
                               [](Lines l) {
                                   l.pop_back();
                                   return join(l, true);
                               },
                               "not a multiple of 10"},
                      PackCase{"bridge pack ending in a line break", 2,
                               [](Lines l) { return join(l, true); }, "would count 11 levels"},
                      PackCase{"bridge on the edge", 2,
                               [](Lines l) {
                                   // Cell 0 is a corner. A bridge is crossed straight on along
                                   // both axes, which takes a neighbour on all four sides.
                                   l[2] = withHeaderItem(l[2], 4, "0");
                                   return join(l, false);
                               },
                               "level 2: bridge 0 is on the board's edge"},
                      PackCase{"classic level in a bridge pack", 2,
                               [](Lines l) {
                                   // The same line is accepted in folder 1; here the fault is a
                                   // level without bridges placed in folder 2.
                                   l[3] = shippedLines(1, 1)[0];
                                   return join(l, false);
                               },
                               "level 3: a bridge level without bridges"}),
    [](const ::testing::TestParamInfo<PackCase>& param) {
        std::string name = param.param.what;
        for (char& ch : name) {
            // GoogleTest rejects spaces and punctuation in parameter names, so "score not the
            // grader's" becomes score_not_the_grader_s. The cast matters because isalnum is
            // undefined for negative char values.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// Levels of one size are compared across every pack given, Classic and Bridge together.
TEST_F(VerifierTest, LevelsAlikeInTwoPacksAreNamed) {
    const Lines lines = shippedLines(1, 10);
    std::filesystem::create_directories(dir_ / "copy");
    std::string original = (dir_ / "1" / "levelpack_0.txt").string();
    std::string copy = (dir_ / "copy" / "levelpack_0.txt").string();
    ASSERT_TRUE(writePack(original, join(lines, true)));
    ASSERT_TRUE(writePack(copy, join(lines, true)));
    VerifyOptions slices;
    slices.wholePacks = false;
    VerifyReport report = verifyPacks({original, copy}, slices);
    // Ten means each copied level is reported once, against its twin, with no failure beyond
    // those. It also guards the index below.
    ASSERT_EQ(report.failures.size(), 10u);
    // The pack given later takes the blame and names the earlier one. The text stops at the
    // parenthesis, so the number of shared edges or dots is left open.
    EXPECT_EQ(
        report.failures[3].rfind(copy + " level 3: too like " + original + " level 3 (shares", 0),
        0u)
        << report.failures[3];
}

// The climb of a pack: a table of small packs, each with the faults it must show.
struct ClimbCase {
    const char* what;
    int size;
    std::function<void(std::vector<ClimbStep>&)> change;  // of a good 20-level pack
    // Compared whole and in order, with the entries of climbFaults before those of shareFaults; an
    // empty list means the pack must pass.
    std::vector<std::string> faults;
    int stuckWithout = 0;  // the first levels the grader cannot solve without the 2x2 rule
};

// 20 levels: forced moves only in the first fifth (none from 10x10 up), then the region rules,
// lookahead in the second half; every fifth level with a symmetric dot layout.
std::vector<ClimbStep> goodClimb(int size) {
    std::vector<ClimbStep> steps;
    for (int i = 0; i < 20; ++i) {
        // The first fifth of 20 levels is 0 to 3. A 7x7 pack gets tier 1 there, tier 2 for levels
        // 4 to 9 and tier 3 from 10 on; a 10x10 pack starts at tier 2.
        const int tier = i < 4 && size < 10 ? 1 : i < 10 ? 2 : 3;
        // Pairs go up by one at level 10 and scores by ten a level. At size 7 that is 7 pairs,
        // then 8, and a score of 40 at level 4, the numbers the expected faults quote.
        steps.push_back({i, size, size + i / 10, 10 * i, tier, true, {}});
        steps.back().looks.dots = 2 * (size + i / 10);
        // Levels 0, 5, 10 and 15 make 4 of 20, above the 10% that larger boards must reach.
        steps.back().looks.symmetricDots = i % 5 == 0;
        // Ten of 20 is exactly half, and the rule objects to more than half, so a single further
        // level tips it.
        steps.back().looks.atStraightCap = i % 2 == 0;
    }
    return steps;
}

TEST(ClimbTest, NamesEveryFault) {
    const ClimbCase cases[] = {
        {"a good climb", 7, [](std::vector<ClimbStep>&) {}, {}},
        {"a good climb on a large board", 12, [](std::vector<ClimbStep>&) {}, {}},
        {"pairs falling",
         7,
         [](std::vector<ClimbStep>& s) { s[12].pairs = 6; },
         {"level 12 has fewer pairs than the level before it (6 after 8)"}},
        {"score falling",
         7,
         [](std::vector<ClimbStep>& s) { s[5].score = 0; },
         {"level 5 is easier than the level before it (score 0 after 40)"}},
        {"lookahead early",
         7,
         [](std::vector<ClimbStep>& s) { s[3].tier = 3; },
         {"level 3, one of the first 10, needs tier 3"}},
        {"no lookahead late",
         7,
         [](std::vector<ClimbStep>& s) { s[15].tier = 2; },
         {"level 15, one of the last 10, needs only tier 2"}},
        {"no lookahead late on a small board",
         6,
         [](std::vector<ClimbStep>& s) { s[15].tier = 2; },
         {}},
        {"forced moves only past the first fifth, after lookahead",
         7,
         [](std::vector<ClimbStep>& s) {
             s[4].tier = 1;
             // Level 10 has tier 3, so this one change breaks three rules at once. A drop from
             // tier 3 to tier 2, as in the level 15 cases, is not reported as a drop.
             s[11].tier = 1;
         },
         {"level 4 needs forced moves only, past the first fifth of the pack",
          "level 11, one of the last 10, needs only tier 1",
          "level 11 needs forced moves only, past the first fifth of the pack",
          "level 11 needs tier 1, after a level of tier 3"}},
        {"no middle band",
         8,
         [](std::vector<ClimbStep>& s) {
             // Levels 4 to 7 become tier 1 and 8 and 9 tier 3, which leaves no level at tier 2.
             // The step up from 1 to 3 is not a fault in itself.
             for (int i = 4; i < 10; ++i) {
                 s[i].tier = i < 8 ? 1 : 3;
             }
         },
         {"level 4 needs forced moves only, past the first fifth of the pack",
          "level 5 needs forced moves only, past the first fifth of the pack",
          "level 6 needs forced moves only, past the first fifth of the pack",
          "level 7 needs forced moves only, past the first fifth of the pack",
          "level 8, one of the first 10, needs tier 3",
          "level 9, one of the first 10, needs tier 3",
          "only 0 of 20 levels need tier 2, fewer than 15%"}},
        {"a large board opening at tier 1",
         10,
         [](std::vector<ClimbStep>& s) { s[0].tier = 1; },
         {"level 0 opens the pack at tier 1, not 2"}},
        {"looks of a machine",
         9,
         [](std::vector<ClimbStep>& s) {
             // Leaves level 15 as the only symmetric one, 1 of 20.
             s[0].looks.symmetricDots = false;
             s[5].looks.symmetricDots = false;
             s[10].looks.symmetricDots = false;
             s[1].looks.atStraightCap = true;
             // One level at the board limit is tolerated: no expected fault mentions it.
             s[3].looks.atBoardCap = true;
             for (ClimbStep& step : s) {
                 // Ten levels of 18 dots and ten of 20 make 380, half of them 190. A 9x9 border
                 // has 32 of 81 cells, and 1.25 times that share is about 49.4%, just under the
                 // 50% set here.
                 step.looks.borderDots = step.looks.dots / 2;
             }
         },
         {"190 of 380 dots on the border, more than 1.25 times the border's share of the cells",
          "11 of 20 levels sit at the straight run limit, more than half",
          "only 1 of 20 levels have a symmetric dot layout, fewer than 10%"}},
        {"most at the straight run limit where it is its floor of four cells",
         7,
         [](std::vector<ClimbStep>& s) {
             // All 20 levels at the limit pass on a 7x7 board, while 11 are too many in the 9x9
             // case above.
             for (ClimbStep& step : s) {
                 step.looks.atStraightCap = true;
             }
         },
         {}},
        {"symmetric layouts not yet asked for",
         7,
         [](std::vector<ClimbStep>& s) {
             for (ClimbStep& step : s) {
                 step.looks.symmetricDots = false;
             }
         },
         {}},
        {"80% without the 2x2 rule", 10, [](std::vector<ClimbStep>&) {}, {}, 4},
        {"fewer without the 2x2 rule",
         10,
         [](std::vector<ClimbStep>&) {},
         {"only 15 of 20 levels can be reasoned out without the 2x2 rule, fewer than 80%"},
         5},
        {"fewer without the 2x2 rule on a small board", 9, [](std::vector<ClimbStep>&) {}, {}, 5},
    };
    for (const ClimbCase& c : cases) {
        std::vector<ClimbStep> steps = goodClimb(c.size);
        c.change(steps);
        // Four stuck levels leave 16 of 20, exactly 80%, which passes; five leave 75%, which fails
        // at size 10 but not at size 9.
        for (int i = 0; i < c.stuckWithout; ++i) {
            steps[i].solvedWithout = false;
        }
        std::vector<std::string> faults = climbFaults(steps, 20);
        for (const std::string& fault : shareFaults(steps)) {
            faults.push_back(fault);
        }
        EXPECT_EQ(faults, c.faults) << c.what;
    }
}

TEST(ClimbTest, PackSizesFollowTheSupplyAndForcedMovesThinOutAsBoardsGrow) {
    // The bounds tighten with size: 40 to 150 levels at 5x5, 100 to 150 at 6x6, and exactly 150 at
    // the 7x7 and 14x14 boards tried here.
    EXPECT_EQ(packSizeFault(5, 40), "");
    EXPECT_EQ(packSizeFault(5, 39), "39 levels, not 40 to 150");
    EXPECT_EQ(packSizeFault(6, 100), "");
    EXPECT_EQ(packSizeFault(6, 90), "90 levels, not 100 to 150");
    EXPECT_EQ(packSizeFault(7, 140), "140 levels, not 150");
    EXPECT_EQ(packSizeFault(14, 150), "");
    EXPECT_EQ(packSizeFault(5, 160), "160 levels, not 40 to 150");

    // Each entry is a board size with its forced-moves-only levels and its total. The shares fall
    // from 86% through 20% and 16% to 13%, so nothing is reported; 16% at 7x7 shows that the 15%
    // limit does not apply there.
    EXPECT_EQ(riseFaults({{5, {60, 70}}, {6, {20, 100}}, {7, {24, 150}}, {13, {20, 150}}}),
              std::vector<std::string>{});
    // 31 of 150 is 20.7%, just over the 20% at 6x6. At 14x14, 23 of 150 is 15.3%: lower than at
    // 7x7, so only the 15% limit catches it.
    EXPECT_EQ(riseFaults({{6, {20, 100}}, {7, {31, 150}}, {14, {23, 150}}}),
              (std::vector<std::string>{
                  "7x7: 31 of 150 levels need forced moves only, a larger share than at 6x6",
                  "14x14: 23 of 150 levels need forced moves only, more than 15%"}));
}

}  // namespace
