// `levelgen grade` as a maintainer runs it: a line per level and the summary table, and exit
// status 1, naming the rule, when a rule deduces something a stored solution contradicts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "levelgen/pack_file.h"

using namespace levelgen;

namespace {

class GradeCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("dotweave-grade-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "1");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs levelgen grade on a pack of these plain lines; its exit status and output.
    int grade(const std::string& plain, std::string& output) {
        const std::string pack = (dir_ / "1" / "levelpack_0.txt").string();
        EXPECT_TRUE(writePack(pack, plain));
        const std::string out = (dir_ / "out.txt").string();
        const std::string command =
            std::string(LEVELGEN_COMMAND) + " grade --threads 2 " + pack + " >" + out + " 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(out);
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path dir_;
};

const char kForced[] = "5,6,15,25;0,1,2,3,4,9,14;5,10,15,16;7,6,11;8,13,12;17,18,19,24;20,21,22,23";

TEST_F(GradeCommandTest, PrintsEachLevelAndTheTable) {
    std::string output;
    ASSERT_EQ(grade(std::string(kForced) + "\n", output), 0) << output;
    EXPECT_NE(output.find("levelpack_0.txt level 0: 6 pairs, tier 1 (tier 1 without the 2x2 "
                          "rule), score 23"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("| Classic 5x5 | 1 | 6-6 | 1 | 0 | 0 | 0 | 1 (100%) |"),
              std::string::npos)
        << output;
}

// One pipe over the whole board: every 2x2 block is its own, so the 2x2 rule goes wrong.
TEST_F(GradeCommandTest, ARuleAgainstTheSolutionFails) {
    std::string output;
    const std::string snake =
        "5,1,0,25;0,1,2,3,4,9,8,7,6,5,10,11,12,13,14,19,18,17,16,15,20,21,22,23,24";
    ASSERT_EQ(grade(std::string(kForced) + "\n" + snake + "\n", output), 1) << output;
    EXPECT_NE(output.find("FAIL "), std::string::npos) << output;
    EXPECT_NE(output.find("level 1: the grader's rule 'no 2x2 block'"), std::string::npos)
        << output;
    EXPECT_NE(output.find("a fault in that rule"), std::string::npos) << output;
}

// docs/levels.md shows the table the shipped packs produce.
TEST(GradeTableTest, DocsShowTheShippedPacks) {
    std::string packs;
    for (int folder = 1; folder <= 2; ++folder) {
        for (int grid = 0; grid < 10; ++grid) {
            packs += " " + std::string(DOTWEAVE_SOURCE_DIR) + "/assets/" + std::to_string(folder) +
                     "/levelpack_" + std::to_string(grid) + ".txt";
        }
    }
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string out = std::filesystem::temp_directory_path() /
                            ("dotweave-table-" + std::to_string(::getpid()) + ".md");
    const std::string command =
        std::string(LEVELGEN_COMMAND) + " grade --table --threads 2" + packs + " >" + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string table = read(out);
    std::filesystem::remove(out);
    ASSERT_NE(table.find("| Bridge 14x14 | 150 |"), std::string::npos) << table;
    EXPECT_NE(read(std::string(DOTWEAVE_SOURCE_DIR) + "/docs/levels.md").find(table),
              std::string::npos)
        << "docs/levels.md should show, verbatim:\n"
        << table;
}

}  // namespace
