// A fresh temporary folder per test, and the log lines written while the test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "store/pending_records.h"

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dotweave-store-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
    }
    void TearDown() override {
        // Records a test left pending die with it, as they would with the process.
        PendingRecords::instance().close();
        engine::setLogSink(nullptr);
        std::filesystem::remove_all(dir_);
    }

    std::string pathIn(const std::string& name) const { return (dir_ / name).string(); }
    const std::vector<std::string>& logLines() const { return logLines_; }
    void clearLog() { logLines_.clear(); }

private:
    std::filesystem::path dir_;
    std::vector<std::string> logLines_;
};
