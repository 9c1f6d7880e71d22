// Damaged input, one case per fresh data directory: the game still starts, reaches the main
// menu and says what it found in the log; a damaged level opens as a board, not a crash; a
// damaged settings file costs no progress record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "e2e/e2e_fixture.h"
#include "e2e/sweep.h"
#include "engine/log.h"
#include "texture_cache.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The shipped file, wherever the asset roots keep it.
fs::path shipped(const std::string& relative) {
    for (const char* root : {DOTWEAVE_SOURCE_DIR "/assets/", DOTWEAVE_BINARY_DIR "/assets/"}) {
        if (fs::exists(fs::path(root) / relative)) {
            return fs::path(root) / relative;
        }
    }
    return {};
}

std::string truncated(const std::string& bytes) {
    return bytes.substr(0, bytes.size() / 3);
}
std::string junk(size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

enum class Where { Asset, DataDir };

struct Damage {
    const char* name;
    Where where;
    const char* file;  // relative to the asset roots or to the data directory
    std::function<std::string(const std::string& original)> bytes;
    const char* logged;   // a piece of the log line expected ("" when the file is not read)
    bool render = false;  // fonts are read only to draw
    int level = 0;        // the level opened afterwards (0-based)
};

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

class BadInputTest : public ::testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { log_.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }

    // Starts on the data directory with the damaged asset (if any) searched first.
    std::unique_ptr<GameBot> start(const FreshDataDir& dir, const std::string& assetRoot,
                                   bool render = false) {
        engine::TextureCache::instance().clear();  // nothing cached from a good copy
        return std::make_unique<GameBot>(dir.str(), assetRoot, render);
    }
    bool logged(const std::string& piece) const {
        for (const std::string& line : log_) {
            if (line.find(piece) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string logText() const {
        std::string text;
        for (const std::string& line : log_) {
            text += "  " + line + "\n";
        }
        return text;
    }
    void expectNoFaults(const GameBot& bot) {
        for (const std::string& fault : bot.faults()) {
            ADD_FAILURE() << fault;
        }
    }

    std::vector<std::string> log_;
};

TEST_P(BadInputTest, StartsAndReachesTheMainMenu) {
    const Damage& damage = GetParam();
    FreshDataDir dir;
    FreshDataDir assets;
    std::string root;
    if (damage.where == Where::Asset) {
        fs::path original = shipped(damage.file);
        ASSERT_FALSE(original.empty()) << damage.file << " is not shipped";
        writeBytes(assets.path() / damage.file, damage.bytes(readBytes(original)));
        root = assets.path().string();
    } else {
        // A first start makes the file; the damage comes between two starts.
        start(dir, "");
        writeBytes(dir.path() / damage.file, damage.bytes(readBytes(dir.path() / damage.file)));
    }
    log_.clear();
    std::unique_ptr<GameBot> bot = start(dir, root, damage.render);
    ASSERT_TRUE(bot->launched()) << logText();
    EXPECT_EQ(bot->sceneName(), "MainMenuScene") << logText();
    // A damaged pack shows when its level is opened: an empty board, not a crash.
    if (std::string(damage.file).find("levelpack_0") != std::string::npos) {
        EXPECT_TRUE(bot->openLevel(0, 0, damage.level));
        EXPECT_EQ(bot->sceneName(), "GamePlayScene");
        bot->tapPicture("icon_pause_1.png");
        bot->tapPicture("icon_home_1.png");
        EXPECT_TRUE(bot->expectScene("MainMenuScene", 5));
    } else {
        // The way to a level still works.
        EXPECT_TRUE(bot->openLevel(0, 0, 0));
    }
    if (*damage.logged) {
        EXPECT_TRUE(logged(damage.logged)) << "no log line with \"" << damage.logged << "\":\n"
                                           << logText();
    }
    expectNoFaults(*bot);
}

std::string zero(const std::string&) {
    return "";
}
std::string notADatabase(const std::string&) {
    return "this is a text file, not a database\n";
}
std::string hugeLine(const std::string& original) {
    return std::string(8 << 20, '7') + "\n" + original;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BadInputTest,
    ::testing::Values(
        // Fewer levels are offered; those still offered are whole, so nothing to log.
        Damage{"PackTruncated", Where::Asset, "1/levelpack_0.txt", truncated, ""},
        Damage{"PackJunk", Where::Asset, "1/levelpack_0.txt",
               [](const std::string&) { return junk(20000); }, "levelpack_0", false, 9},
        Damage{"PackHugeLine", Where::Asset, "1/levelpack_0.txt", hugeLine, "levelpack_0"},
        Damage{"ShippedDatabaseTruncated", Where::Asset, "Data.db", truncated, "Data.db"},
        Damage{"ShippedDatabaseEmpty", Where::Asset, "Data.db", zero, "Data.db"},
        Damage{"ShippedDatabaseNotADatabase", Where::Asset, "Data.db", notADatabase, "Data.db"},
        Damage{"StageTruncated", Where::DataDir, "stage", truncated, "stage"},
        Damage{"StageEmpty", Where::DataDir, "stage", zero, "stage"},
        Damage{"StageNotADatabase", Where::DataDir, "stage", notADatabase, "stage"},
        Damage{"SettingsTruncated", Where::DataDir, "settings.db", truncated, "Settings"},
        Damage{"SettingsJunk", Where::DataDir, "settings.db",
               [](const std::string&) { return junk(5000); }, "Settings"},
        Damage{"PictureTruncated", Where::Asset, "title.png", truncated, "title.png"},
        Damage{"PictureJunk", Where::Asset, "bg_1.jpg",
               [](const std::string&) { return junk(3000); }, "bg_1.jpg"},
        Damage{"SoundJunk", Where::Asset, "sound/background.mp3",
               [](const std::string&) { return junk(3000); }, ""},
        Damage{"SoundEmpty", Where::Asset, "sound/Button.mp3", zero, ""},
        // FreeType opens a font cut short and draws what it can: no crash is all to ask.
        Damage{"FontTruncated", Where::Asset, "fonts/Roboto-Regular.ttf", truncated, "", true},
        Damage{"FontEmpty", Where::Asset, "fonts/Roboto-Regular.ttf", zero, "Roboto-Regular.ttf",
               true}),
    [](const ::testing::TestParamInfo<Damage>& damage) { return std::string(damage.param.name); });

// Progress lives in "stage"; the settings file holds only small values. Losing the settings
// (and with them the database's version stamp) must not cost the cleared levels.
TEST_F(BadInputTest, DamagedSettingsKeepTheProgressRecords) {
    FreshDataDir dir;
    {
        std::unique_ptr<GameBot> bot = start(dir, "");
        ASSERT_TRUE(bot->openLevel(0, 0, 0));
        unsigned long entered = bot->frameCount();
        GameBot::Cleared cleared = bot->solve(readSolution(0, 0, 0), entered);
        ASSERT_TRUE(cleared.ok);
        bot->expectRecord(0, 0, 0, cleared);
        expectNoFaults(*bot);
    }
    for (const char* damage : {"truncated", "junk"}) {
        SCOPED_TRACE(damage);
        std::string bytes = readBytes(dir.path() / "settings.db");
        writeBytes(dir.path() / "settings.db",
                   std::string(damage) == "junk" ? junk(4096) : truncated(bytes));
        std::unique_ptr<GameBot> bot = start(dir, "");
        EXPECT_EQ(bot->sceneName(), "MainMenuScene");
        EXPECT_TRUE(ProgressFile(bot->stagePath()).record(0, 0, 0).found)
            << "the cleared level is gone from the progress database";
        ASSERT_TRUE(bot->openModes());
        std::vector<std::string> figures = GameBot::rowFigures(bot->dump());
        ASSERT_FALSE(figures.empty());
        EXPECT_EQ(figures[0].substr(0, figures[0].find('/')), "1") << "mode figure " << figures[0];
    }
}

}  // namespace
}  // namespace e2e
