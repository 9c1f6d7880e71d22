// LevelSelectCell: one row of five level boxes.
#pragma once

#include <vector>

#include "engine/table_view.h"
#include "screens/level_select_box.h"

class LevelSelectCell : public engine::TableViewCell {
public:
    const char* kind() const override { return "LevelSelectCell"; }
    static constexpr int kBoxCount = 5;
    // Taller than its 150-unit slot: the boxes reach above it.
    static constexpr float kCellHeight = 180;

    static LevelSelectCell* create();
    bool init() override;

    // Shows levels first .. first + 4.
    void updateLevel(int first);
    // Marks the box of `level` (when the row has it) and no other.
    void markLevel(int level);
    // On: presses the box under the world point (if any). Off: releases every box.
    void select(engine::Vec2 worldPoint, bool on);
    LevelSelectBox* getBoxSelect() const { return selectedBox_; }

private:
    std::vector<LevelSelectBox*> boxes_;
    LevelSelectBox* selectedBox_ = nullptr;
};
