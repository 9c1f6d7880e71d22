// Settings store: typed values, restarts, a process killed mid-write, damaged files.
#include "engine/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/log.h"

using namespace engine;
namespace fs = std::filesystem;

// Tests the settings store against real files. The store is one instance shared by the whole
// process, so SetUp only prepares an empty directory and a log sink, and each test opens the store
// itself once the file at path is in the state it needs. Closing and opening the same path stands
// for a restart. Damage is made by writing bytes or SQL to the file directly, and is then judged
// by the values read back, the captured log lines and the ".damaged-N" file beside the store.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep parallel runs out of each other's directory.
        dir = fs::temp_directory_path() /
              ("dotweave-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier process with the same id may have left files here.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.db").string();
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The store outlives the fixture, so it must let go of the file before the directory is
        // removed.
        store().close();
        // The sink holds this, which is about to be destroyed.
        setLogSink(nullptr);
        fs::remove_all(dir);
    }
    static Settings& store() { return Settings::instance(); }
    static void writeFile(const std::string& file, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the caller goes on.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string path;
    std::vector<std::string> logLines;
};

TEST_F(SettingsTest, TypedValuesSurviveARestart) {
    // Used as key and as value: the quotes and the SQL would break a statement built by joining
    // strings, and the tail is multi-byte UTF-8.
    const std::string odd = "it's \"quoted\"; DROP TABLE settings;--\n\xc3\xa9\xe2\x9c\x93";
    store().open(path);
    EXPECT_EQ(store().getInt("Mode_Select"), 0);
    EXPECT_EQ(store().getInt("Mode_Select", 7), 7);
    EXPECT_TRUE(store().getBool("Sound_On", true));
    EXPECT_EQ(store().getString("DBKey", "none"), "none");
    store().setInt("Mode_Select", 1);
    // The lowest 32-bit int, written as a subtraction because 2147483648 does not fit an int
    // literal.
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
    // The default is the opposite of the stored value, so a lost row could not pass. The "x" for
    // the empty string below works the same way.
    EXPECT_FALSE(store().getBool("Sound_On", true));
    EXPECT_EQ(store().getString("DBKey"), "28062016");
    EXPECT_EQ(store().getString(odd), odd);
    EXPECT_TRUE(store().has("empty"));
    EXPECT_EQ(store().getString("empty", "x"), "");
    EXPECT_EQ(store().getInt("kStyle"), 2);

    auto entries = store().entries();
    // Seven distinct keys were written; the second write of kStyle and the earlier reads of absent
    // keys add none.
    EXPECT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries["Mode_Select"].getType(), Value::Type::Int);
    EXPECT_EQ(entries["Sound_On"].getType(), Value::Type::Bool);
    // The text is all digits, yet it must come back as a string and not as a number.
    EXPECT_EQ(entries["DBKey"].getType(), Value::Type::String);
    EXPECT_TRUE(logLines.empty());
}

TEST_F(SettingsTest, EveryWriteReportedBeforeAKillIsThereAfterwardsAndNothingIsTorn) {
    // An SQLite connection must not be carried across a fork, so none may be open here.
    store().close();
    int reports[2];
    ASSERT_EQ(::pipe(reports), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(reports[0]);
        Settings& settings = Settings::instance();
        settings.open(path);
        // The child writes until it is killed. It reports round i only after all three setters
        // have returned, so a reported number promises that round is stored.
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
    // Lets at least 150 rounds finish, so that the kill lands in the middle of steady writing.
    while (last < 150 && ::read(reports[0], &value, sizeof value) == sizeof value) {
        last = value;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Collects rounds reported between the last read and the kill. The loop ends because the
    // parent closed its own write end and the child's went with it.
    while (::read(reports[0], &value, sizeof value) == sizeof value) {
        last = value;
    }
    ::close(reports[0]);
    // The child must have died by the signal, not left through its own _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GE(last, 150);

    store().open(path);
    const int counter = store().getInt("counter");
    // With last at 150, the kill may have come after round 151 stored its counter but before it
    // was reported, so 150 and 151 are both right.
    EXPECT_GE(counter, last);
    EXPECT_LE(counter, last + 1);
    // The text of the last reported round, or of the one cut short: never a mix.
    const std::string text = store().getString("text");
    // The counter is written before the text, so a kill between the two leaves the text one round
    // behind.
    EXPECT_TRUE(text == "value-" + std::to_string(counter) + std::string(200, 'x') ||
                text == "value-" + std::to_string(counter - 1) + std::string(200, 'x'))
        << text.substr(0, 20);
    // Any 16 rounds in a row touch each slot once. With last at 150, slot 6 holds 150 or more and
    // slot 7 holds at least 135, which is above 134. A missing slot reads -1 and fails the
    // remainder check.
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
    // 80 values of 400 bytes make 32,000 bytes, spread over several pages, so damage can destroy
    // some rows and spare others.
    for (int i = 0; i < 80; ++i) {
        settings.setString("key" + std::to_string(i), std::string(400, 'a' + i % 26));
    }
    settings.close();
}

void overwrite(const std::string& path, long at, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing content; an output-only stream would
    // empty the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(at);
    file << bytes;
}

}  // namespace

// A damaged file is logged and set aside; every key whose row can still be read in it, by
// SQLite or among its bytes, is carried into the fresh store.
TEST_F(SettingsTest, DamagedFileIsSetAsideAndEveryReadableKeyKept) {
    struct Case {
        const char* name;
        void (*damage)(const std::string& path);
    };
    const Case cases[] = {
        {"not a database",
         [](const std::string& p) { std::ofstream(p) << std::string(5000, 'z'); }},
        {"cut in half",
         [](const std::string& p) {
             fillStore(p);
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"cut by one page",
         [](const std::string& p) {
             fillStore(p);
             fs::resize_file(p, fs::file_size(p) - 4096);
         }},
        {"scribbled pages",
         [](const std::string& p) {
             fillStore(p);
             // The first 4096 bytes stay whole, so the file still begins with a valid SQLite
             // header and the damage shows only in later pages.
             overwrite(p, 4096, std::string(8192, '\xff'));
         }},
        {"someone else's table",
         [](const std::string& p) {
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             // A sound database whose table has the right name but other columns, so there is no
             // key to rescue.
             sqlite3_exec(db, "CREATE TABLE settings(a, b)", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A clean directory for each case, so the file set aside is numbered 1 every time.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.damage(path);
        // Taken before the store opens, since opening moves the file.
        const std::string damagedBytes = readFile(path);
        // A key is readable where its row's bytes are whole in the file.
        std::map<std::string, std::string> readable;
        for (int i = 0; i < 80; ++i) {
            std::string key = "key" + std::to_string(i);
            std::string value(400, static_cast<char>('a' + i % 26));
            // SQLite stores a row's columns back to back, so key7 appears as "key7string" followed
            // by 400 times 'h'. The word after the key also stops key1 from matching key11.
            if (damagedBytes.find(key + "string" + value) != std::string::npos) {
                readable[key] = value;
            }
        }
        logLines.clear();

        store().open(path);
        // Equal counts rule out extra keys; the loop below rules out lost or altered ones.
        EXPECT_EQ(store().entries().size(), readable.size());
        for (const auto& [key, value] : readable) {
            EXPECT_EQ(store().getString(key, "lost"), value) << key;
        }
        EXPECT_EQ(readFile(path + ".damaged-1"), damagedBytes);
        bool loggedAside = false;
        for (const std::string& line : logLines) {
            loggedAside = loggedAside || line.find("settings.db.damaged-1") != std::string::npos;
        }
        EXPECT_TRUE(loggedAside);

        // The fresh store must also take new values and keep them over a restart, next to the
        // rescued ones.
        store().setInt("Grid_Select", 4);
        store().close();
        store().open(path);
        EXPECT_EQ(store().getInt("Grid_Select"), 4);
        EXPECT_EQ(store().entries().size(), readable.size() + 1);
        store().close();
    }
}

// A link in the store's place is moved aside, its target never opened or written.
TEST_F(SettingsTest, LinkedStoreIsRefusedAndItsTargetUntouched) {
    const std::string outside = (dir / "outside").string();
    writeFile(outside, "not the game's");
    fs::create_symlink(outside, path);
    store().open(path);
    store().setInt("Grid_Select", 3);
    store().close();
    EXPECT_EQ(readFile(outside), "not the game's");
    // is_symlink looks at the link itself, so this shows that the link was moved and not a copy of
    // its target.
    EXPECT_TRUE(fs::is_symlink(path + ".damaged-1"));
    EXPECT_FALSE(fs::is_symlink(path));
    store().open(path);
    EXPECT_EQ(store().getInt("Grid_Select"), 3);
}

// Values no write of the game gives read as the reader's default, and stay stored.
TEST_F(SettingsTest, OutOfRangeIntsReadAsTheDefault) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Written through SQLite directly, because 100000000000 does not fit the int that the store
    // hands out.
    sqlite3_exec(db,
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
                 "INSERT INTO settings VALUES ('hints', 'int', 100000000000), ('low', 'int', -5),"
                 "('fine', 'int', 2)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    store().limitInt("low", 0, 3);
    store().limitInt("fine", 0, 3);
    store().open(path);
    // No limit was set for this key; the value fails for being outside the int range. The -5 below
    // fits an int but lies outside its limit of 0 to 3.
    EXPECT_EQ(store().getInt("hints", 7), 7);
    EXPECT_EQ(store().getInt("low", 1), 1);
    EXPECT_EQ(store().getInt("fine", 1), 2);
    EXPECT_TRUE(store().has("low"));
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
    // SQLite does not create missing folders, so this open cannot succeed.
    store().open((dir / "missing-folder" / "settings.db").string());
    EXPECT_FALSE(logLines.empty());
    store().setBool("Rated", true);
    EXPECT_TRUE(store().getBool("Rated"));
}

// Another program holding the file is no damage: the store is kept as it is, the session runs
// on values in memory, and the next open reads everything again.
TEST_F(SettingsTest, BusyFileIsKeptNotSetAside) {
    store().open(path);
    store().setInt("Grid_Select", 6);
    store().close();
    const std::string before = readFile(path);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as writing.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    store().open(path);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    EXPECT_EQ(readFile(path), before);
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines.front().find("database is locked"), std::string::npos) << logLines.front();
    EXPECT_NE(logLines.back().find("kept in memory only"), std::string::npos);
    store().setInt("kStyle", 2);
    EXPECT_EQ(store().getInt("kStyle"), 2);
    store().close();

    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    store().open(path);
    EXPECT_EQ(store().getInt("Grid_Select"), 6);
}

// A value too large to be one the game wrote is refused on writing and skipped on reading.
TEST_F(SettingsTest, HugeValuesAreRefusedAndReadAsTheDefault) {
    // 65537 bytes, one more than the largest size kept.
    const std::string huge(64 * 1024 + 1, 'v');
    store().open(path);
    store().setString("lkjolsw", "2026:12:23");
    store().setString("lkjolsw", huge);
    store().setString(huge, "x");
    EXPECT_EQ(store().getString("lkjolsw"), "2026:12:23");
    EXPECT_FALSE(store().has(huge));
    // One line for the refused value and one for the refused key.
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[0].find("65537 bytes"), std::string::npos) << logLines[0];
    store().setString("DBKey", std::string(64 * 1024, 'k'));  // the largest that is kept
    store().close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(other, "UPDATE settings SET value = ? WHERE key = 'lkjolsw'", -1, &write,
                       nullptr);
    // SQLITE_STATIC makes SQLite use the buffer without copying it, so huge must live until the
    // statement is finalized.
    sqlite3_bind_text(write, 1, huge.data(), static_cast<int>(huge.size()), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(write), SQLITE_DONE);
    sqlite3_finalize(write);
    sqlite3_close(other);
    logLines.clear();
    store().open(path);
    EXPECT_EQ(store().getString("lkjolsw", "default"), "default");
    EXPECT_EQ(store().getString("DBKey").size(), 64u * 1024);
    ASSERT_EQ(logLines.size(), 1u);
    // The log line must not carry the huge value itself.
    EXPECT_LT(logLines[0].size(), 200u);
}
