// Splitting, trimming and scrambling: the text steps every pack goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/common.h"
#include "level/xor_helper.h"
#include "pack_key.h"

namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
    std::string text;
    std::string separator;
    Pieces pieces;
};

TEST(SplitTest, KeepsEveryPieceIncludingEmptyOnes) {
    const std::vector<SplitCase> cases = {
        {"1,2,3", ",", {"1", "2", "3"}},
        {"1,2,3,", ",", {"1", "2", "3", ""}},
        {"", ",", {""}},
        {"a::b", ":", {"a", "", "b"}},
        {"a;;b;", ";", {"a", "", "b", ""}},
        {"plain", ";", {"plain"}},
        {",", ",", {"", ""}},
        // A separator longer than one character is matched whole, never per character.
        {"a<>b<c>>d<>", "<>", {"a", "b<c>>d", ""}},
        {"aaa", "aa", {"", "a"}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(Common::split(c.text, c.separator), c.pieces)
            << "\"" << c.text << "\" at \"" << c.separator << "\"";
    }
}

TEST(SplitTest, AppendsToTheGivenListWithoutEmptyingIt) {
    Pieces pieces = {"kept"};
    Common::split("x,y", ",", pieces);
    EXPECT_EQ(pieces, (Pieces{"kept", "x", "y"}));
}

TEST(TrimTest, RemovesEveryCLibrarySpaceAtTheChosenEnd) {
    const std::string spaces = " \t\n\v\f\r";
    std::string both = spaces + "a b" + spaces;
    std::string left = both;
    std::string right = both;
    EXPECT_EQ(Common::ltrim(left), "a b" + spaces);
    EXPECT_EQ(Common::rtrim(right), spaces + "a b");
    EXPECT_EQ(Common::trim(both), "a b");
    // Changed in place, and the returned reference is the argument itself.
    std::string text = "  x ";
    EXPECT_EQ(&Common::trim(text), &text);
    EXPECT_EQ(text, "x");
    std::string blank = spaces;
    EXPECT_EQ(Common::trim(blank), "");
    std::string empty;
    EXPECT_EQ(Common::trim(empty), "");
    // Inner white space and other bytes (NUL, high bytes) stay.
    std::string inner("\r\n1\r\n\0\xff 2\r", 10);
    EXPECT_EQ(Common::trim(inner), std::string("1\r\n\0\xff 2", 7));
}

TEST(XorTest, CharacterAndSingleByteForms) {
    EXPECT_EQ(XORHelper::XOR('a', ' '), 'A');
    EXPECT_EQ(XORHelper::XOR('\x80', '\x80'), '\0');
    EXPECT_EQ(XORHelper::XOR(std::string("ab\0", 3), '\x01'), std::string("`c\x01", 3));
    EXPECT_EQ(XORHelper::XOR(std::string(), 'k'), "");
}

TEST(XorTest, KeyRepeatsFromItsStartEverySixteenBytes) {
    const std::string key = dotweave::kPackKey;
    ASSERT_EQ(key.size(), 16u);
    // XOR with an all-zero text shows the key stream itself.
    std::string stream = XORHelper::XOR(std::string(40, '\0'), key);
    EXPECT_EQ(stream.substr(0, 16), key);
    EXPECT_EQ(stream.substr(16, 16), key);
    EXPECT_EQ(stream.substr(32), key.substr(0, 8));
    // Bytes equal to the key come out as NUL and must survive as part of the string.
    std::string zeros = XORHelper::XOR(key + key.substr(0, 3), key);
    EXPECT_EQ(zeros, std::string(19, '\0'));
}

TEST(XorTest, UnscramblingTwiceGivesBackTheInput) {
    std::string plain;
    for (int i = 0; i < 300; ++i) {
        plain += static_cast<char>(i * 37);
    }
    const std::string key = dotweave::kPackKey;
    std::string scrambled = XORHelper::XOR(plain, key);
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(scrambled.size(), plain.size());
    EXPECT_EQ(XORHelper::XOR(scrambled, key), plain);
    EXPECT_EQ(XORHelper::XOR(XORHelper::XOR(plain, "k"), 'k'), plain);
}

}  // namespace
