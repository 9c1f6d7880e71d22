// GameOption: the level being played and the geometry of its board.
#pragma once

#include <string>
#include <vector>

#include "engine/types.h"
#include "level/board_geometry.h"
#include "level/load_level_data.h"

// The board pictures; GameOption::gameImageFileName names their files.
enum kItemImageType {
    kItemBridge = 0,
    kItemCircle = 1,
    kItemLineBridge = 2,
    kItemLineBridgeRounded = 3,
    kItemLineHaftRounded = 4,
    kItemLineRounded = 5,
};

class GameOption {
public:
    // Registers the new object as the instance; the game makes one at launch.
    GameOption();
    ~GameOption();
    GameOption(const GameOption&) = delete;
    GameOption& operator=(const GameOption&) = delete;

    // The registered instance, or nullptr before the launch made one.
    static GameOption* getInstance();

    // Loads line `level` of the pack. A damaged level (see LevelCheck) is logged once and
    // replaced by an empty board: no pairs, no bridges, and N from the line when it is within
    // 5..14, otherwise the grid's size taken from the pack's name ("levelpack_<g>.txt" gives
    // g + 5; 5 when the name says nothing).
    void loadLevel(const std::string& path, int level);
    // The same for a record already in memory; `fallbackSize` is the board size used when the
    // record's own size cannot be. Returns why the record was damaged, "" when it was not.
    std::string setLevel(const LevelRecord& record, int fallbackSize);
    // False before the first level, and after a damaged one: such a board must never be
    // reported as finished. When true every cell and bridge of getLevelData() lies on the
    // board and there are at most 14 pairs.
    bool isValid() const { return valid_; }

    LevelRecord getLevelData() const { return levelData; }
    int getSize() const { return size; }
    // The board of the level, as wide as the window.
    BoardGeometry geometry() const;
    // Window width / N; 0 before the first level.
    float getCellSize() const;
    engine::Size getContentSize();
    // Centre of a cell in board coordinates.
    engine::Vec2 getPoint(int cell) const;
    // The cell under a board point (see BoardGeometry::index); -1 before the first level.
    int getIndex(engine::Vec2 point) const;
    bool isAdjacent(int a, int b) const;
    std::vector<int> getBridge() const;

    static engine::Rgba getColorLine();
    // Palette entry 0..13 with alpha 255; opaque white for any other entry.
    static engine::Rgba getColorBall(int entry);
    // The picture's file name; "" for a value outside the enumeration.
    static std::string gameImageFileName(kItemImageType type);

private:
    LevelRecord levelData;
    engine::Size contentSize;
    int size = 0;
    bool valid_ = false;
};
