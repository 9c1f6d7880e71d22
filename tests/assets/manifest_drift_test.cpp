// The manifest and the game stay in step: every asset name the game's code spells out is listed
// in assets/manifest.txt, and everything listed there exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asset_manifest.h"

namespace fs = std::filesystem;

namespace {

// The game's resource search paths: "Button.mp3" finds sound/Button.mp3.
const std::vector<std::string> kSearchPaths = {"data", "res", "fonts", "sound"};
const std::vector<std::string> kAssetEndings = {".png", ".jpg", ".ttf", ".mp3", ".db"};

// The length check comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool endsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The string literals of C++ source text, comments skipped.
std::vector<std::string> stringLiterals(const std::string& source) {
    // One pass, with i on the next unread character. Literals, character constants and comments
    // are consumed whole, so a // inside a string starts no comment and a quote inside a comment
    // starts no string. A comment that runs to the end of the text sets i to npos, which ends the
    // scan.
    std::vector<std::string> literals;
    size_t i = 0;
    while (i < source.size()) {
        if (source.compare(i, 2, "//") == 0) {
            i = source.find('\n', i);
        } else if (source.compare(i, 2, "/*") == 0) {
            i = source.find("*/", i + 2);
            i = i == std::string::npos ? i : i + 2;
        } else if (source[i] == '\'') {
            // The search starts past the character itself, so that '"' does not open a string.
            // After a backslash it starts one further on: in '\'' the closing quote is at i + 3,
            // not i + 2.
            i = source.find('\'', i + (source.compare(i, 2, "'\\") == 0 ? 3 : 2));
            i = i == std::string::npos ? i : i + 1;
        } else if (source[i] == '"') {
            std::string literal;
            for (++i; i < source.size() && source[i] != '"'; ++i) {
                // The backslash is dropped and the next character taken as it is, so \" gives a
                // quote that does not end the literal, and \n gives the letter n.
                if (source[i] == '\\' && i + 1 < source.size()) {
                    ++i;
                }
                literal += source[i];
            }
            literals.push_back(literal);
            ++i;
        } else {
            ++i;
        }
        if (i == std::string::npos) {
            break;
        }
    }
    return literals;
}

bool listed(const AssetManifest& manifest, const std::string& name) {
    if (manifest.find(name) != nullptr) {
        return true;
    }
    // Button.mp3 is tried as data/Button.mp3, res/Button.mp3, fonts/Button.mp3 and
    // sound/Button.mp3, in that order.
    for (const std::string& path : kSearchPaths) {
        if (manifest.find(path + "/" + name) != nullptr) {
            return true;
        }
    }
    return false;
}

bool anyEntry(const AssetManifest& manifest, bool (*test)(const std::string&, const std::string&),
              const std::string& part) {
    for (const ManifestEntry& entry : manifest.entries()) {
        if (test(entry.name, part)) {
            return true;
        }
    }
    return false;
}

// The literals that name an asset, or a piece of one, that the manifest does not have:
//  - a whole name ("icon_best.png", "Button.mp3"): listed, directly or under a search path;
//  - a picture of the board ("game/Circle"): the game adds ".png";
//  - an ending ("/select.png", "_1.png") or a folder ("Orchard/"): some entry ends or starts so.
std::vector<std::string> unlistedAssetNames(const std::vector<std::string>& literals,
                                            const AssetManifest& manifest) {
    std::vector<std::string> unlisted;
    for (const std::string& literal : literals) {
        bool known = true;
        // The first space or slash has to be the last character, so "Orchard/" (slash at 7, length
        // 8) is a folder, while "a/b/", a lone "/" and text with spaces are not.
        const bool isFolder = literal.size() > 1 && endsWith(literal, "/") &&
                              literal.find_first_of(" /") == literal.size() - 1;
        if (startsWith(literal, "game/") && literal.find('.') == std::string::npos) {
            known = listed(manifest, literal + ".png");
        } else if (isFolder) {
            known = anyEntry(manifest, startsWith, literal);
        } else {
            bool isAssetName = false;
            for (const std::string& ending : kAssetEndings) {
                isAssetName = isAssetName || endsWith(literal, ending);
            }
            if (!isAssetName || literal.find(' ') != std::string::npos) {
                continue;
            }
            // The ending test has passed, so the literal has a first character. "_1.png" is then
            // known through an entry such as icon_home_1.png.
            const bool isPiece = literal[0] == '/' || literal[0] == '_' || literal[0] == '.';
            known = isPiece ? anyEntry(manifest, endsWith, literal) : listed(manifest, literal);
        }
        if (!known) {
            unlisted.push_back(literal);
        }
    }
    return unlisted;
}

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

AssetManifest shippedManifest() {
    std::vector<std::string> errors;
    auto manifest = AssetManifest::load(DOTWEAVE_SOURCE_DIR "/assets/manifest.txt", errors);
    // EXPECT and not ASSERT, as ASSERT can only be used in functions returning void. After a
    // failed load the empty manifest is returned and the test goes on, already marked as failed.
    EXPECT_TRUE(manifest.has_value());
    for (const std::string& error : errors) {
        ADD_FAILURE() << "manifest.txt: " << error;
    }
    return manifest.value_or(AssetManifest{});
}

AssetManifest manifestOf(const std::string& text) {
    std::vector<std::string> errors;
    AssetManifest manifest = AssetManifest::parse(text, errors);
    EXPECT_TRUE(errors.empty());
    return manifest;
}

}  // namespace

TEST(ManifestDrift, RulesTellListedNamesFromUnlistedOnes) {
    const AssetManifest manifest = manifestOf(
        "# a small manifest\n"
        "icon_best.png 64x64\n"
        "game/Circle.png 80x80\n"
        "Orchard/1.png 100x100\n"
        "Orchard/select.png 120x120\n"
        "icon_home_1.png 100x100\n"
        "sound/Button.mp3 -\n"
        "fonts/Roboto-Regular.ttf -\n");
    struct Case {
        std::string literal;
        bool listed;
    };
    // Most listed names stand next to a near miss. ".png" passes as the ending of some entry, but
    // ".jpg" does not, as the small manifest has no such picture. The last two have no asset
    // ending and are passed over.
    const std::vector<Case> cases = {
        {"icon_best.png", true},
        {"icon_bset.png", false},
        {"Button.mp3", true},  // through the "sound" search path
        {"sound/Button.mp3", true},
        {"dot.mp3", false},
        {"Roboto-Regular.ttf", true},  // through "fonts"
        {"Roboto-Bold.ttf", false},
        {"game/Circle", true},  // the game adds ".png"
        {"game/Bridge", false},
        {"Orchard/", true},
        {"Orchad/", false},
        {"/select.png", true},
        {"/chosen.png", false},
        {"_1.png", true},
        {".png", true},
        {".jpg", false},
        {"Regular 5x5 to 14x14", true},  // not an asset name at all
        {"Mode_Select", true},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> unlisted = unlistedAssetNames({c.literal}, manifest);
        EXPECT_EQ(unlisted.empty(), c.listed) << c.literal;
    }
}

TEST(ManifestDrift, StringLiteralsSkipCommentsAndEscapes) {
    // The constant '"' on the third line would swallow the text up to the next quote if it were
    // read as the start of a string, and the escaped quotes must stay inside one literal.
    const std::vector<std::string> literals = stringLiterals(
        "// \"commented.png\"\n"
        "/* \"block.png\" */ auto a = \"a.png\";\n"
        "char q = '\"'; auto b = \"say \\\"b.png\\\"\";\n");
    EXPECT_EQ(literals, (std::vector<std::string>{"a.png", "say \"b.png\""}));
}

TEST(ManifestDrift, EveryAssetTheGameNamesIsInTheManifest) {
    const AssetManifest manifest = shippedManifest();
    // Without this count, a source folder with no matching files would pass with nothing checked.
    size_t scanned = 0;
    for (const auto& file : fs::recursive_directory_iterator(DOTWEAVE_SOURCE_DIR "/src")) {
        const std::string ext = file.path().extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        ++scanned;
        for (const std::string& name :
             unlistedAssetNames(stringLiterals(readFile(file.path())), manifest)) {
            ADD_FAILURE() << file.path().string() << " names \"" << name
                          << "\", which assets/manifest.txt does not list";
        }
    }
    EXPECT_GT(scanned, 0u);
}

TEST(ManifestDrift, EveryManifestEntryExists) {
    const AssetManifest manifest = shippedManifest();
    // An empty manifest would make the loop below pass without a check.
    EXPECT_FALSE(manifest.entries().empty());
    for (const ManifestEntry& entry : manifest.entries()) {
        // Assets come from two places, the source folder and the generated one; being in either is
        // enough.
        const bool exists =
            fs::is_regular_file(fs::path(DOTWEAVE_SOURCE_DIR "/assets") / entry.name) ||
            fs::is_regular_file(fs::path(DOTWEAVE_GENERATED_ASSET_DIR) / entry.name);
        EXPECT_TRUE(exists) << entry.name << " (manifest line " << entry.line
                            << ") is neither in assets/ nor built";
    }
}

TEST(AssetManifest, ReportsMalformedLinesAndKeepsTheRest) {
    struct Case {
        std::string line;
        bool accepted;
    };
    // After the name comes one size, or two, or a single dash. The rejected lines lack a size or a
    // height, have a zero or too large side, a space in the name, or something left over.
    const std::vector<Case> cases = {
        {"bg_1.jpg 768x1366", true},
        {"sound/dot.mp3 -", true},
        {"bg_1.jpg", false},
        {"bg_1.jpg 768x", false},
        {"bg_1.jpg 0x10", false},
        {"bg_1.jpg 99999999999x1", false},
        {"bg 1.jpg 10x10", false},
        {"title.png 640x260 1280x520", true},
        {"title.png 640x260 0x520", false},
        {"sound/dot.mp3 - 10x10", false},
        {"title.png 640x260 1280x520 extra", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        const AssetManifest manifest =
            AssetManifest::parse("# head\n\n" + c.line + "\nok.png 1x2\n", errors);
        EXPECT_EQ(errors.empty(), c.accepted) << c.line;
        EXPECT_EQ(manifest.entries().size(), c.accepted ? 2u : 1u) << c.line;
        ASSERT_NE(manifest.find("ok.png"), nullptr);
        EXPECT_EQ(manifest.find("ok.png")->height, 2);
        EXPECT_EQ(manifest.find("ok.png")->line, 4);
    }
    // width comes from the first size and pixelHeight from the second: 640x260 1280x520 gives 640
    // and 520.
    std::vector<std::string> denser;
    const AssetManifest dense = AssetManifest::parse("title.png 640x260 1280x520\n", denser);
    const ManifestEntry* title = dense.find("title.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->width, 640);
    EXPECT_EQ(title->pixelHeight, 520);
    // A repeated name is one error and the first entry stays, so the width is 1 and not 2.
    std::vector<std::string> errors;
    const AssetManifest twice = AssetManifest::parse("a.png 1x1\na.png 2x2\n", errors);
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_EQ(twice.entries().size(), 1u);
    EXPECT_EQ(twice.entries()[0].width, 1);
}
