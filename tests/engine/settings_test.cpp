// Settings store: typed values, restarts, a process killed mid-write, damaged files.
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log.h"

using namespace engine;
namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("dotweave-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.db").string();
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        store().close();
        setLogSink(nullptr);
        fs::remove_all(dir);
    }
    static Settings& store() { return Settings::instance(); }
    static void writeFile(const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string path;
    std::vector<std::string> logLines;
};

TEST_F(SettingsTest, TypedValuesSurviveARestart) {
    const std::string odd = "it's \"quoted\"; DROP TABLE settings;--\n\xc3\xa9\xe2\x9c\x93";
    store().open(path);
    EXPECT_EQ(store().getInt("Mode_Select"), 0);
    EXPECT_EQ(store().getInt("Mode_Select", 7), 7);
    EXPECT_TRUE(store().getBool("Sound_On", true));
    EXPECT_EQ(store().getString("DBKey", "none"), "none");
    store().setInt("Mode_Select", 1);
    store().setInt("negative", -2147483647 - 1);
    store().setBool("Sound_On", false);
    store().setString("DBKey", "28062016");
    store().setString(odd, odd);
    store().setString("empty", "");
    store().setInt("kStyle", 1);
    store().setInt("kStyle", 2);  // overwritten, not duplicated

    store().close();
    store().open(path);
    EXPECT_EQ(store().getInt("Mode_Select"), 1);
    EXPECT_EQ(store().getInt("negative"), -2147483647 - 1);
    EXPECT_FALSE(store().getBool("Sound_On", true));
    EXPECT_EQ(store().getString("DBKey"), "28062016");
    EXPECT_EQ(store().getString(odd), odd);
    EXPECT_TRUE(store().has("empty"));
    EXPECT_EQ(store().getString("empty", "x"), "");
    EXPECT_EQ(store().getInt("kStyle"), 2);

    auto entries = store().entries();
    EXPECT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries["Mode_Select"].getType(), Value::Type::Int);
    EXPECT_EQ(entries["Sound_On"].getType(), Value::Type::Bool);
    EXPECT_EQ(entries["DBKey"].getType(), Value::Type::String);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SettingsTest, EveryWriteReportedBeforeAKillIsThereAfterwardsAndNothingIsTorn) {
    store().close();
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reports[0]);
        Settings& settings = Settings::instance();
        settings.open(path);
        for (int i = 1;; ++i) {
            settings.setInt("counter", i);
            settings.setString("text", "value-" + std::to_string(i) + std::string(200, 'x'));
            settings.setInt("slot" + std::to_string(i % 16), i);
            if (::write(reports[1], &i, sizeof i) != sizeof i) {
                ::_exit(1);
            }
        }
    }
    ::close(reports[1]);
    int last = 0;
    int value = 0;
    while (last < 150 && ::read(reports[0], &value, sizeof value) == sizeof value) {
        last = value;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    while (::read(reports[0], &value, sizeof value) == sizeof value) {
        last = value;
    }
    ::close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 150);

    store().open(path);
    const int counter = store().getInt("counter");
    EXPECT_GE(counter, last);
    EXPECT_LE(counter, last + 1);
    // The text of the last reported round, or of the one cut short: never a mix.
    const std::string text = store().getString("text");
    EXPECT_TRUE(text == "value-" + std::to_string(counter) + std::string(200, 'x') ||
                text == "value-" + std::to_string(counter - 1) + std::string(200, 'x'))
        << text.substr(0, 20);
    for (int slot = 0; slot < 16; ++slot) {
        int stored = store().getInt("slot" + std::to_string(slot), -1);
        EXPECT_EQ(stored % 16, slot);
        EXPECT_GT(stored, last - 16);
        EXPECT_LE(stored, counter);
    }
    EXPECT_TRUE(logLines.empty());
}

namespace {

// A store of many pages, then `damage` applied to the file.
void fillStore(const std::string& path) {
    Settings& settings = Settings::instance();
    settings.open(path);
    for (int i = 0; i < 80; ++i) {
        settings.setString("key" + std::to_string(i), std::string(400, 'a' + i % 26));
    }
    settings.close();
}

void overwrite(const std::string& path, long at, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file << bytes;
}

}  // namespace

TEST_F(SettingsTest, DamagedFileIsLoggedSetAsideAndReadAsEmpty) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) { std::ofstream(p) << std::string(5000, 'z'); }},
        {"truncated",
         [](const std::string& p) {
             fillStore(p);
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"scribbled pages",
         [](const std::string& p) {
             fillStore(p);
             overwrite(p, 4096, std::string(8192, '\xff'));
         }},
        {"someone else's table",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE settings(a, b)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.damage(path);
        const std::string damagedBytes = readFile(path);
        logLines.clear();

        store().open(path);
        EXPECT_TRUE(store().entries().empty());
        EXPECT_EQ(store().getInt("key1", -1), -1);
        ASSERT_FALSE(logLines.empty());
        EXPECT_NE(logLines.back().find("settings.db.damaged-1"), std::string::npos)
            << logLines.back();
        EXPECT_EQ(readFile(path + ".damaged-1"), damagedBytes);

        store().setInt("Grid_Select", 4);
        store().close();
        store().open(path);
        EXPECT_EQ(store().getInt("Grid_Select"), 4);
        store().close();
    }
}

TEST_F(SettingsTest, SecondDamageDoesNotOverwriteTheFirstOneSetAside) {
    writeFile(path, "first damage, long enough to be no database at all........");
    store().open(path);
    store().close();
    writeFile(path, "second damage, long enough to be no database at all.......");
    store().open(path);
    EXPECT_EQ(readFile(path + ".damaged-1").substr(0, 5), "first");
    EXPECT_EQ(readFile(path + ".damaged-2").substr(0, 6), "second");
}

TEST_F(SettingsTest, UnusableLocationKeepsValuesInMemoryForTheSession) {
    store().open((dir / "missing-folder" / "settings.db").string());
    EXPECT_FALSE(logLines.empty());
    store().setBool("Rated", true);
    EXPECT_TRUE(store().getBool("Rated"));
}
