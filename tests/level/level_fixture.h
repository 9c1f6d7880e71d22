// Engine up without drawing, and scrambled packs written as real files in the writable folder.
#pragma once

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/headless.h"
#include "level/game_option.h"
#include "level/xor_helper.h"
#include "pack_key.h"

namespace level_test {

inline GameOption& levelOptions() {
    static GameOption* option =
        GameOption::getInstance() ? GameOption::getInstance() : new GameOption();
    return *option;
}

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::HeadlessOptions options;
        options.searchPaths = {"data", "res", "fonts", "sound"};
        engine::startHeadless(options);
        levelOptions();
    }
    void TearDown() override { engine::stopHeadless(); }

    // Scrambles `plain` into the file `name` of the writable folder; returns its full path.
    static std::string writePack(const std::string& name, const std::string& plain) {
        std::string path = engine::headlessDataDir() + name;
        std::ofstream out(path, std::ios::binary);
        std::string raw = XORHelper::XOR(plain, std::string(dotweave::kPackKey));
        out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
        return path;
    }
};

}  // namespace level_test
