// Log: one line per call, long lines cut with a note of their length.
#include "engine/log.h"

#include <gtest/gtest.h>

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

}  // namespace
