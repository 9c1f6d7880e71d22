// Start-up tests: a fresh data folder and asset folder per test, and starts of the game as far
// as its launch set-up, in this process.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "level/game_option.h"
#include "screens/app_delegate.h"
#include "store/data_helper.h"
#include "store/pending_records.h"
#include "store/setting_keys.h"
#include "store/sqlite_helper.h"

namespace startup {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dotweave-startup-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(dataDir());
        fs::create_directories(assetDir());
        savedRoots_ = engine::Files::instance().getAssetRoots();
        engine::Files::instance().setWritablePath(dataDir().string());
        engine::Settings::instance().open((dataDir() / "settings.db").string());
        engine::setLogSink([this](const std::string& line) {
            logLines_.push_back(line);
            wholeLog_ += line + "\n";
        });
    }
    void TearDown() override {
        endProcess();
        engine::setLogSink(nullptr);
        engine::Settings::instance().close();
        engine::Files::instance().setAssetRoots(savedRoots_);
        fs::remove_all(root_);
    }

    // What dies with the process: the two long-lived objects and the records held in memory.
    void endProcess() {
        delete SQLiteHelper::getInstance();
        delete GameOption::getInstance();
        PendingRecords::instance().close();
    }
    // A start of the game as far as its launch set-up.
    void start() {
        endProcess();
        logLines_.clear();
        AppDelegate::launchSetUp();
    }
    // Data.db is then looked up only in the test's own asset root: missing, or these bytes.
    void shipDatabase(const std::string* bytes) {
        fs::remove(assetDir() / "Data.db");
        if (bytes) {
            writeBytes(assetDir() / "Data.db", *bytes);
        }
        engine::Files::instance().setAssetRoots({assetDir().string()});
    }

    fs::path dataDir() const { return root_ / "data"; }
    fs::path assetDir() const { return root_ / "assets"; }
    fs::path stage() const { return dataDir() / "stage"; }
    std::string shippedBytes() const { return readBytes(DOTWEAVE_BINARY_DIR "/assets/Data.db"); }
    bool copied() const { return logged("dest example open"); }
    bool logged(const std::string& line) const {
        for (const std::string& l : logLines_) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    // Whether a line holding `part` was logged.
    bool loggedPart(const std::string& part) const {
        for (const std::string& l : logLines_) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string logText() const {
        std::string text;
        for (const std::string& l : logLines_) {
            text += l + "\n";
        }
        return text;
    }
    void recordProgress() { DataHelper::updateLeveLComplate(1, 3, 7, 12, 34); }
    bool hasProgress() { return DataHelper::LevelComplate(1, 3, 7); }
    std::string stamp() const {
        return engine::Settings::instance().getString(setting::kDBKey, setting::kDBKeyDefault);
    }

    fs::path root_;
    std::vector<std::string> savedRoots_;
    std::vector<std::string> logLines_;  // since the last start
    std::string wholeLog_;               // of the whole test
};

}  // namespace startup
