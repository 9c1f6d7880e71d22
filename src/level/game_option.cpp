/*
 * Holds the level in play and answers questions about its board. loadLevel reads a record from a
 * pack and hands it to setLevel, which keeps it when LevelCheck finds no damage and otherwise puts
 * an empty board in its place. Record and size are replaced together there, so they stay in step.
 * The geometry methods build a new BoardGeometry from that size and the current window width on
 * each call, so nothing about the layout needs refreshing.
 */
#include "level/game_option.h"

#include <iterator>

#include "common/common.h"
#include "common/text.h"
#include "engine/log.h"
#include "engine/scene_runner.h"
#include "level/level_check.h"
#include "level/palette.h"

namespace {

// Not owned: it points at the object constructed last, until that object is destroyed.
GameOption* registered = nullptr;

// "…/levelpack_<g>.txt" -> g + 5, the board size of grid g; 5 when the name says nothing.
int sizeFromPackName(const std::string& path) {
    static const std::string kStem = "levelpack_";
    // Searching from the end keeps a folder with the same stem earlier in the path from being
    // taken for the file name.
    size_t at = path.rfind(kStem);
    if (at == std::string::npos) {
        return LevelCheck::kMinSize;
    }
    // toInt stops at the dot: "3.txt" gives grid 3, hence a board of 8.
    int grid = LoadLevelData::toInt(path.substr(at + kStem.size()));
    int size = grid + LevelCheck::kMinSize;
    return size <= LevelCheck::kMaxSize && grid >= 0 ? size : LevelCheck::kMinSize;
}

}  // namespace

GameOption::GameOption() {
    registered = this;
}

GameOption::~GameOption() {
    // A newer object may have taken the slot, and destroying an older one must not clear it.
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
        // at() cannot throw here: damage() has already established a header with at least one item
        // and a size within 5..14.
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
    // The record's own size wins, then the fallback, then the minimum: an own size of 20 with a
    // fallback of 8 gives 8.
    size = ownFits ? own : (fallbackFits ? fallbackSize : LevelCheck::kMinSize);
    // Only a header, so there are no pairs, and its four items leave no fifth for getBridge to
    // read. A size of 5 gives "5", "0", "0", "25".
    levelData = {{0, {std::to_string(size), "0", "0", std::to_string(size * size)}}};
    return damage;
}

BoardGeometry GameOption::geometry() const {
    return BoardGeometry(size, engine::SceneRunner::instance().getWindowSize().width);
}

float GameOption::getCellSize() const {
    return geometry().cellSize();
}

engine::Size GameOption::getContentSize() {
    float side = static_cast<float>(size) * getCellSize();
    contentSize = engine::Size(side, side);
    return contentSize;
}

engine::Vec2 GameOption::getPoint(int cell) const {
    return geometry().point(cell);
}

int GameOption::getIndex(engine::Vec2 point) const {
    return geometry().index(point);
}

bool GameOption::isAdjacent(int a, int b) const {
    return geometry().isAdjacent(a, b);
}

std::vector<int> GameOption::getBridge() const {
    std::vector<int> bridges;
    auto header = levelData.find(0);
    // The bridges are the header's fifth item, with cells parted by colons: "7:12" gives cells 7
    // and 12. A shorter header has none.
    if (header == levelData.end() || header->second.size() <= 4) {
        return bridges;
    }
    for (const std::string& item : text::split(header->second[4], ":")) {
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
    // Indexed by the values of kItemImageType, so the order here must follow the enumeration.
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
