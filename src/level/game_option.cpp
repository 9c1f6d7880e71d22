/*
 * Holds the current level and converts between cell numbers and board points. A level enters
 * through setLevel, directly or by way of loadLevel, and is kept only if LevelCheck passes it;
 * otherwise an empty board takes its place, so the geometry has a usable size either way. Cells
 * are numbered row by row from the top left, while board points have y growing upwards, so both
 * conversions flip the row. Cell size is worked out from the window width at each call, not
 * stored.
 */
#include "level/game_option.h"

#include <cmath>
#include <iterator>

#include "common/common.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "level/level_check.h"
#include "level/palette.h"

namespace {

GameOption* registered = nullptr;

// "…/levelpack_<g>.txt" -> g + 5, the board size of grid g; 5 when the name says nothing.
int sizeFromPackName(const std::string& path) {
    static const std::string kStem = "levelpack_";
    size_t at = path.rfind(kStem);
    if (at == std::string::npos) {
        return LevelCheck::kMinSize;
    }
    int grid = LoadLevelData::toInt(path.substr(at + kStem.size()));
    int size = grid + LevelCheck::kMinSize;
    return size <= LevelCheck::kMaxSize && grid >= 0 ? size : LevelCheck::kMinSize;
}

// Truncates toward zero and clamps into 0..count-1 (NaN and infinities included).
int clampedIndex(float value, int count) {
    // Written as a negated test so that NaN, which fails every comparison, lands here. Both range
    // tests must precede the cast, because converting NaN or an out-of-range float to int is
    // undefined. With count 5, 2.7 gives 2 and 5.0 gives 4.
    if (!(value >= 1.0f)) {
        return 0;
    }
    if (value >= static_cast<float>(count)) {
        return count - 1;
    }
    return static_cast<int>(value);
}

}  // namespace

GameOption::GameOption() {
    registered = this;
}

GameOption::~GameOption() {
    // An older object destroyed after a newer one has registered must not clear the newer one's
    // registration.
    if (registered == this) {
        registered = nullptr;
    }
}

GameOption* GameOption::getInstance() {
    return registered;
}

void GameOption::loadLevel(const std::string& path, int level) {
    std::string damage = setLevel(LoadLevelData::LoadLevelMap(path, level), sizeFromPackName(path));
    if (!damage.empty()) {
        engine::log("Level %d of %s is damaged (%s); showing an empty board", level, path.c_str(),
                    damage.c_str());
    }
}

std::string GameOption::setLevel(const LevelRecord& record, int fallbackSize) {
    std::string damage = LevelCheck::damage(record);
    valid_ = damage.empty();
    if (valid_) {
        levelData = record;
        // The at() calls cannot throw here: a record without a header item has already been
        // reported as damaged.
        size = LoadLevelData::toInt(record.at(0).at(0));
        return damage;
    }
    auto header = record.find(0);
    int own = header != record.end() && !header->second.empty()
                  ? LoadLevelData::toInt(header->second[0])
                  : 0;
    bool ownFits = own >= LevelCheck::kMinSize && own <= LevelCheck::kMaxSize;
    bool fallbackFits =
        fallbackSize >= LevelCheck::kMinSize && fallbackSize <= LevelCheck::kMaxSize;
    size = ownFits ? own : (fallbackFits ? fallbackSize : LevelCheck::kMinSize);
    // The header stops at four items, so getBridge finds no fifth one and returns an empty list;
    // with no further fields there are no pairs. Size 6 gives "6", "0", "0", "36".
    levelData = {{0, {std::to_string(size), "0", "0", std::to_string(size * size)}}};
    return damage;
}

float GameOption::getCellSize() const {
    if (size <= 0) {
        return 0;
    }
    return engine::SceneRunner::instance().getWindowSize().width / static_cast<float>(size);
}

engine::Size GameOption::getContentSize() {
    float side = static_cast<float>(size) * getCellSize();
    contentSize = engine::Size(side, side);
    return contentSize;
}

// With N = 5 and a window 500 wide, cell 7 is row 1, column 2, and its centre is (250, 350): three
// rows lie below it.
engine::Vec2 GameOption::getPoint(int cell) const {
    if (size <= 0) {
        return engine::Vec2::zero();
    }
    float cellSize = getCellSize();
    int row = cell / size;
    int column = cell % size;
    return {static_cast<float>(column) * cellSize + cellSize * 0.5f,
            static_cast<float>(size - 1 - row) * cellSize + cellSize * 0.5f};
}

int GameOption::getIndex(engine::Vec2 point) const {
    if (size <= 0) {
        return -1;
    }
    float cellSize = getCellSize();
    int column = clampedIndex(point.x / cellSize, size);
    // Undoes the flip of getPoint: with N = 5 and cells of 100, (250, 350) gives column 2 and row
    // 4 - 3 = 1, so cell 7 again.
    int row = size - 1 - clampedIndex(point.y / cellSize, size);
    return size * row + column;
}

bool GameOption::isAdjacent(int a, int b) const {
    if (size <= 0) {
        return false;
    }
    // Compares columns and rows separately, so consecutive numbers across a row end do not count:
    // for N = 5, cells 4 and 5 differ by 4 columns and 1 row. Diagonal neighbours sum to 2 and a
    // cell with itself to 0.
    return std::abs(a % size - b % size) + std::abs(a / size - b / size) == 1;
}

std::vector<int> GameOption::getBridge() const {
    std::vector<int> bridges;
    auto header = levelData.find(0);
    // Bridges are the optional fifth header item, cell numbers joined by ":".
    if (header == levelData.end() || header->second.size() <= 4) {
        return bridges;
    }
    for (const std::string& item : Common::split(header->second[4], ":")) {
        bridges.push_back(LoadLevelData::toInt(item));
    }
    return bridges;
}

engine::Rgba GameOption::getColorLine() {
    return {255, 255, 255, 255};
}

engine::Rgba GameOption::getColorBall(int entry) {
    if (entry < 0 || entry >= kPaletteSize) {
        return getColorLine();
    }
    return engine::Rgba(Common::Color(kPalette[entry]), 255);
}

std::string GameOption::gameImageFileName(kItemImageType type) {
    static const char* const kNames[] = {
        "game/Bridge",          "game/Circle",      "game/LineBridge", "game/LineBridgeRounded",
        "game/LineHaftRounded", "game/LineRounded",
    };
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(std::size(kNames))) {
        return "";
    }
    return std::string(kNames[index]) + ".png";
}
