// Reading levels out of scrambled packs, as the play screen and the loading screen do.
#include <gtest/gtest.h>

#include "common/common.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "level/load_level_data.h"
#include "level_fixture.h"
#include "store/setting_keys.h"

using namespace level_test;

namespace {

using Items = std::vector<std::string>;

// Two levels with one line break between them and none at the end. The second header has a fifth
// item, which the first lacks.
const char kTwoLevels[] = "5,2,7,25;0,1,2;3,4\n6,1,9,36,14:21;5,6";

TEST_F(LevelTest, ReadsOneLevelIntoFieldsAndItems) {
    std::string pack = writePack("levelpack_0.txt", kTwoLevels);
    EXPECT_EQ(LoadLevelData::LoadFileString(pack), kTwoLevels);
    EXPECT_EQ(LoadLevelData::LoadLevelString(pack, 1), "6,1,9,36,14:21;5,6");
    LevelRecord record = LoadLevelData::LoadLevelMap(pack, 0);
    // Key 0 holds the header items and each later key one path, so a record of two paths has keys
    // 0 to 2. Items stay text until toInt reads them.
    EXPECT_EQ(record,
              (LevelRecord{{0, {"5", "2", "7", "25"}}, {1, {"0", "1", "2"}}, {2, {"3", "4"}}}));
}

TEST_F(LevelTest, TrailingLineBreaksAreTrimmedForLookupButCounted) {
    std::string plain = std::string(kTwoLevels) + "\n\n";
    std::string pack = writePack("levelpack_0.txt", plain);
    EXPECT_EQ(LoadLevelData::LoadLevelString(pack, 1), "6,1,9,36,14:21;5,6");
    // Three line breaks cut the text into four pieces, two of them empty, because the raw text is
    // counted as it stands.
    std::string raw = Common::textFromFile(pack);
    // Untrimmed: the two line breaks make two more (empty) pieces.
    EXPECT_EQ(LoadLevelData::countLevels(raw, 2), 4);
    EXPECT_EQ(LoadLevelData::countLevels(raw, 1), 0);
}

// Lines are split at "\n" alone, so the "\r" before it stays on the last item of level 0. The one
// that ends the file is trimmed, which leaves a plain "9".
TEST_F(LevelTest, CarriageReturnsOnlyMatterAtTheVeryEnd) {
    std::string pack = writePack("levelpack_0.txt", "5,1,0,25;0,1,2\r\n5,1,0,25;3,4,9\r");
    LevelRecord first = LoadLevelData::LoadLevelMap(pack, 0);
    EXPECT_EQ(first[1].back(), "2\r");
    EXPECT_EQ(LoadLevelData::toInt(first[1].back()), 2);
    EXPECT_EQ(LoadLevelData::LoadLevelMap(pack, 1)[1].back(), "9");
}

TEST_F(LevelTest, ItemsReadLikeAtoiWithoutOverflow) {
    // Leading white space and one sign are accepted, reading stops at the first other character,
    // no digits give 0, and values out of range stop at the nearest int limit. The lowest int is
    // written as a subtraction because 2147483648 does not fit an int.
    const std::vector<std::pair<std::string, int>> cases = {
        {"12", 12},
        {" 7", 7},
        {"-3", -3},
        {"+4", 4},
        {"12\r", 12},
        {"3x9", 3},
        {"junk", 0},
        {"", 0},
        {"\t\n5", 5},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [item, value] : cases) {
        EXPECT_EQ(LoadLevelData::toInt(item), value) << '"' << item << '"';
    }
}

TEST_F(LevelTest, ScrambledNulBytesAreRead) {
    // A plain byte equal to its key byte is stored as NUL; the whole file must still be read.
    std::string plain = std::string(kTwoLevels);
    plain[2] = dotweave::kPackKey[2];
    std::string pack = writePack("levelpack_0.txt", plain);
    // Reading the file as a C string would stop at the NUL and give 2 bytes here.
    EXPECT_EQ(Common::textFromFile(pack).size(), plain.size());
    EXPECT_EQ(Common::textFromFile(pack)[2], '\0');
    EXPECT_EQ(LoadLevelData::LoadFileString(pack), plain);
}

TEST_F(LevelTest, PackPathFollowsTheStoredModeAndGrid) {
    // Stored mode 1 leads to folder 2, as folders count from 1. levelPack takes its grid as an
    // argument, while currentLevelPath uses the stored one.
    engine::Settings::instance().setInt(setting::kModeSelect, 1);
    engine::Settings::instance().setInt(setting::kGridSelect, 0);
    EXPECT_EQ(Common::levelPack(3), "2/levelpack_3.txt");
    EXPECT_EQ(Common::currentLevelPath(), "2/levelpack_0.txt");
    // The shipped pack: line 4 of the unscrambled file is level 4.
    std::string raw = engine::Files::instance().getStringFromFile("2/levelpack_0.txt");
    ASSERT_FALSE(raw.empty());
    std::string text = XORHelper::XOR(raw, std::string(dotweave::kPackKey));
    // The expected line is unscrambled and split by hand, so the loader is not checked against
    // itself.
    EXPECT_EQ(LoadLevelData::LoadLevelString(Common::currentLevelPath(), 4),
              Common::split(text, "\n").at(4));
}

// Nothing is stored first, so this also fails if mode 1 from the test above outlives its engine
// run.
TEST_F(LevelTest, NoSettingsMeansModeZeroGridZero) {
    EXPECT_EQ(Common::currentLevelPath(), "1/levelpack_0.txt");
}

}  // namespace
