// levelgen verify names every kind of bad pack and passes good ones (a failure reported as
// success would let a broken pack ship).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/common.h"
#include "levelgen/pack_file.h"
#include "levelgen/verifier.h"

using namespace levelgen;

namespace {

using Lines = std::vector<std::string>;

// Two fills of the board: the pairs from 17 and from 11 can swap their routes.
const char kTwoSolutions[] =
    "5,5,0,25;3,4,9;2,1,0,5,10,15,20;17,12,13,14,19,24;11,16,21,22,23,18;6,7,8";

Lines shippedLines(int folder, size_t count) {
    PackFile pack = PackFile::read(std::string(DOTWEAVE_SOURCE_DIR) + "/assets/" +
                                   std::to_string(folder) + "/levelpack_0.txt");
    EXPECT_GE(pack.lines.size(), count);
    pack.lines.resize(std::min(count, pack.lines.size()));
    return pack.lines;
}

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
    size_t end = line.find(';');
    std::vector<std::string> header = Common::split(line.substr(0, end), ",");
    header.at(item) = value;
    std::string text = header[0];
    for (size_t i = 1; i < header.size(); ++i) {
        text += "," + header[i];
    }
    return text + line.substr(end);
}

struct PackCase {
    const char* what;
    int folder;
    std::function<std::string(Lines)> text;  // from the first ten shipped levels
    const char* failure;                     // part of the one failure expected; "" for none
};

class VerifierTest : public ::testing::TestWithParam<PackCase> {
protected:
    void SetUp() override {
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
    std::string path = (dir_ / std::to_string(c.folder) / "levelpack_0.txt").string();
    ASSERT_TRUE(writePack(path, c.text(shippedLines(c.folder, 10))));
    VerifyReport report = verifyPacks({path}, VerifyOptions{});
    if (std::string(c.failure).empty()) {
        EXPECT_TRUE(report.failures.empty()) << report.failures.front();
        EXPECT_EQ(report.levels, 10);
        return;
    }
    ASSERT_FALSE(report.failures.empty()) << c.what;
    bool named = false;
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
                                   l[0] = kTwoSolutions;
                                   return join(l, true);
                               },
                               "level 0: the puzzle is not unique"},
                      PackCase{"path jumps", 1,
                               [](Lines l) {
                                   l[4] += ",0";
                                   return join(l, true);
                               },
                               "level 4: pair"},
                      PackCase{"harder level first", 1,
                               [](Lines l) {
                                   l[0] = withHeaderItem(l[0], 2, "99999");
                                   return join(l, true);
                               },
                               "level 1 is easier than level 0"},
                      PackCase{"same level twice", 1,
                               [](Lines l) {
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
                                   l[2] = withHeaderItem(l[2], 4, "0");
                                   return join(l, false);
                               },
                               "level 2: bridge 0 is on the board's edge"},
                      PackCase{"classic level in a bridge pack", 2,
                               [](Lines l) {
                                   l[3] = shippedLines(1, 1)[0];
                                   return join(l, false);
                               },
                               "level 3: a bridge level without bridges"}),
    [](const ::testing::TestParamInfo<PackCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

}  // namespace
