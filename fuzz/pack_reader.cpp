// Fuzzes the level-pack reader: any bytes as a pack file, any level number. The reader must
// never crash or read out of bounds, and a level it accepts must lie on its board.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "engine/headless.h"
#include "engine/log.h"
#include "level/game_option.h"
#include "level/level_check.h"
#include "level/load_level_data.h"

namespace {

GameOption* option = nullptr;
std::string packPath;

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::startHeadless({});
    engine::setLogSink([](const std::string&) {});
    option = new GameOption();
    packPath = engine::headlessDataDir() + "levelpack_4.txt";
    return 0;
}

// The first byte picks the level (sometimes one past the end) and, with its top bit, whether
// the pack goes through a real file; the rest is the pack's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const int counted = LoadLevelData::countLevels(raw, 2);
    require(counted >= 1 && LoadLevelData::countLevels(raw, 1) % 10 == 0);
    const int level = (data[0] & 0x7f) % (counted + 2) - 1;
    if (data[0] & 0x80) {
        std::ofstream out(packPath, std::ios::binary | std::ios::trunc);
        out.write(raw.data(), static_cast<std::streamsize>(raw.size()));
        out.close();
        option->loadLevel(packPath, level);
    } else {
        std::vector<std::string> lines = Common::split(LoadLevelData::unscramble(raw), "\n");
        bool inPack = level >= 0 && static_cast<size_t>(level) < lines.size();
        option->setLevel(LoadLevelData::parseLevel(inPack ? lines[level] : ""), 9);
    }
    const int n = option->getSize();
    require(n >= LevelCheck::kMinSize && n <= LevelCheck::kMaxSize);
    const LevelRecord record = option->getLevelData();
    if (!option->isValid()) {
        require(record.size() == 1 && option->getBridge().empty());
        return 0;
    }
    require(LevelCheck::damage(record).empty());
    require(record.size() <= static_cast<size_t>(LevelCheck::kMaxPairs) + 1);
    for (const auto& [field, items] : record) {
        if (field == 0) {
            continue;
        }
        (void)GameOption::getColorBall(field - 1);
        int previous = -1;
        for (const std::string& item : items) {
            int cell = LoadLevelData::toInt(item);
            require(cell >= 0 && cell < n * n);
            require(option->getIndex(option->getPoint(cell)) == cell);
            if (previous >= 0) {
                (void)option->isAdjacent(previous, cell);
            }
            previous = cell;
        }
    }
    for (int cell : option->getBridge()) {
        require(cell >= 0 && cell < n * n);
    }
    return 0;
}
