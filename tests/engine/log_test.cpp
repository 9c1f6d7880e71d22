// Log: one line per call, long lines cut with a note of their length.
#include "engine/log.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST_F(LogTest, LongLinesAreCutWithTheirLength) {
    const std::string fits(engine::kLongestLogLine - 4, 'a');
    engine::log("key %s", fits.c_str());
    engine::log("%d of %s", 3, "many");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "key " + fits);
    EXPECT_EQ(lines[1], "3 of many");

    // A value as a damaged store may hold it.
    const std::string huge(8 * 1024 * 1024, 'v');
    engine::log("value %s", huge.c_str());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].substr(0, 10), "value vvvv");
    EXPECT_LT(lines[2].size(), engine::kLongestLogLine + 64);
    EXPECT_NE(lines[2].find("[line cut: 8388614 bytes in all]"), std::string::npos)
        << lines[2].substr(engine::kLongestLogLine - 10);
}

// A cut never leaves half a character behind.
TEST_F(LogTest, CutKeepsWholeCharacters) {
    for (size_t shift = 0; shift < 3; ++shift) {
        std::string text(engine::kLongestLogLine - 1 - shift, 'a');
        for (int i = 0; i < 10; ++i) {
            text += "\xe2\x9c\x93";  // three bytes
        }
        engine::log("%s", text.c_str());
        const std::string& line = lines.back();
        std::string kept = line.substr(0, line.find("... [line cut"));
        EXPECT_LE(kept.size(), engine::kLongestLogLine);
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
        // Ends on a character boundary of the text.
        EXPECT_NE(static_cast<unsigned char>(text[kept.size()]) & 0xC0, 0x80) << shift;
    }
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dwlog-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    void TearDown() override {
        engine::closeLogFile();
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

// However long a session, the log takes at most two files' room, and the newest lines are there.
TEST_F(LogFileTest, StaysBoundedAndKeepsTheNewestLines) {
    const std::filesystem::path file = folder / "dotweave.log";
    ASSERT_TRUE(engine::openLogFile(file.string()));
    const std::string filler(1000, 'x');
    for (int i = 0; i < 2000; ++i) {  // about four files' worth
        engine::logInfo("line %d %s", i, filler.c_str());
    }
    engine::closeLogFile();
    EXPECT_LE(std::filesystem::file_size(file), engine::kLongestLogFile);
    EXPECT_LE(std::filesystem::file_size(folder / "dotweave.log.1"), engine::kLongestLogFile);
    EXPECT_NE(readText(file).find("line 1999 x"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);

    // A later session appends to what is there.
    ASSERT_TRUE(engine::openLogFile(file.string()));
    engine::log("next session");
    engine::closeLogFile();
    const std::string text = readText(file);
    EXPECT_NE(text.find("line 1999 x"), std::string::npos);
    EXPECT_NE(text.find("warning: next session"), std::string::npos);
}

// A log file that is a symlink is not followed: what it points to stays as it was.
TEST_F(LogFileTest, RefusesASymlink) {
    const std::filesystem::path outside = folder / "outside.txt";
    std::ofstream(outside) << "keep me";
    std::filesystem::create_symlink(outside, folder / "dotweave.log");
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_FALSE(engine::openLogFile((folder / "dotweave.log").string()));
    engine::setLogSink(nullptr);
    engine::logInfo("not for the outside file");
    EXPECT_EQ(readText(outside), "keep me");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("symlink"), std::string::npos) << lines[0];
}

}  // namespace
