/*
 * Pins the names and defaults of the settings keys and checks that values written under them
 * outlast a close and reopen of the store. Three tables, one per value type, drive the tests: the
 * first test compares constants with literals, the second reads each key from an empty store,
 * writes another value and reads it back. The store is a process-wide singleton, so the fixture
 * opens it on a file in the test's own folder and closes it afterwards.
 */
#include "store/setting_keys.h"

#include "engine/settings.h"
#include "store_fixture.h"

namespace {

class SettingKeysTest : public StoreTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it creates the folder that pathIn() points into.
        StoreTest::SetUp();
        engine::Settings::instance().open(pathIn("settings.db"));
    }
    void TearDown() override {
        // Closed before the base tear-down, which deletes the folder holding the open file.
        engine::Settings::instance().close();
        StoreTest::TearDown();
    }
};

struct IntKey {
    const char* key;
    int defaultValue;
    // Differs from the default, so a read that merely fell back on the default would fail after
    // the reopen.
    int written;
};
struct BoolKey {
    const char* key;
    bool defaultValue;
};
struct StringKey {
    const char* key;
    const char* defaultValue;
    const char* written;
};

// The ten keys with the names, types and defaults a fresh installation starts from.
const IntKey kIntKeys[] = {
    {setting::kModeSelect, setting::kSelectDefault, 1},
    {setting::kGridSelect, setting::kSelectDefault, 9},
    {setting::kLevelSelect, setting::kSelectDefault, 39},
    {setting::kStyle, setting::kStyleDefault, 2},
    {setting::kHintCount, setting::kHintCountDefault, 3},
    {setting::kFinishCount, setting::kFinishCountDefault, 7},
};
const BoolKey kBoolKeys[] = {
    {setting::kSoundOn, setting::kSoundOnDefault},
    {setting::kRated, setting::kRatedDefault},
};
const StringKey kStringKeys[] = {
    {setting::kDBKey, setting::kDBKeyDefault, setting::kDBVersion},
    {setting::kHintDate, setting::kHintDateDefault, "2016:6:28"},
};

TEST(SettingKeys, NamesAndDefaultsAreTheStoredOnes) {
    // Spelled out as literals because a changed name would no longer find the value stored under
    // the old one.
    EXPECT_STREQ(setting::kModeSelect, "Mode_Select");
    EXPECT_STREQ(setting::kGridSelect, "Grid_Select");
    EXPECT_STREQ(setting::kLevelSelect, "Level_Select");
    EXPECT_STREQ(setting::kStyle, "kStyle");
    EXPECT_STREQ(setting::kSoundOn, "Sound_On");
    EXPECT_STREQ(setting::kDBKey, "DBKey");
    EXPECT_STREQ(setting::kHintDate, "lkjolsw");
    EXPECT_STREQ(setting::kHintCount, "lkdfjgha");
    EXPECT_STREQ(setting::kFinishCount, "skejhiq3ng");
    EXPECT_STREQ(setting::kRated, "Rated");
    EXPECT_STREQ(setting::kDBVersion, "28062016");
    // getInt() is called without a default in the next test, so these constants have to equal what
    // it gives for an absent key.
    for (const IntKey& k : kIntKeys) {
        EXPECT_EQ(k.defaultValue, 0) << k.key;
    }
    EXPECT_TRUE(setting::kSoundOnDefault);
    EXPECT_FALSE(setting::kRatedDefault);
    EXPECT_STREQ(setting::kDBKeyDefault, "");
    EXPECT_STREQ(setting::kHintDateDefault, "");
}

TEST_F(SettingKeysTest, EmptyStoreReadsDefaultsAndWritesSurviveReopening) {
    engine::Settings& settings = engine::Settings::instance();
    for (const IntKey& k : kIntKeys) {
        EXPECT_EQ(settings.getInt(k.key), k.defaultValue) << k.key;
        settings.setInt(k.key, k.written);
    }
    for (const BoolKey& k : kBoolKeys) {
        EXPECT_EQ(settings.getBool(k.key, k.defaultValue), k.defaultValue) << k.key;
        settings.setBool(k.key, !k.defaultValue);
    }
    for (const StringKey& k : kStringKeys) {
        EXPECT_EQ(settings.getString(k.key, k.defaultValue), k.defaultValue) << k.key;
        settings.setString(k.key, k.written);
    }

    settings.close();
    settings.open(pathIn("settings.db"));
    for (const IntKey& k : kIntKeys) {
        EXPECT_EQ(settings.getInt(k.key), k.written) << k.key;
    }
    for (const BoolKey& k : kBoolKeys) {
        EXPECT_EQ(settings.getBool(k.key, k.defaultValue), !k.defaultValue) << k.key;
    }
    for (const StringKey& k : kStringKeys) {
        EXPECT_EQ(settings.getString(k.key, k.defaultValue), k.written) << k.key;
    }
    // 6 + 2 + 2 keys: two keys sharing a name would leave fewer entries, a stray write more.
    EXPECT_EQ(settings.entries().size(), 10u);
}

}  // namespace
