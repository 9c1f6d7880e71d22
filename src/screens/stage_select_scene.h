// StageSelectScene: the ten grid sizes of the chosen mode.
#pragma once

#include "screens/selection_layer.h"

// Lists the grid sizes as rows of a table and receives the touches on them. The class is data
// source and delegate at once: SelectionLayer::addTable() hands it to the table, which gets its
// row size through rowHeight().
class StageSelectScene : public SelectionLayer {
public:
    const char* kind() const override { return "StageSelectScene"; }
    // Stages 0 to 9, the range for which selection::levelCount() has counts.
    static constexpr int kStageCount = 10;
    // Equals the cell height in stage_select_cell.cpp; change both together.
    static constexpr float kRowHeight = 100;

    static engine::Scene* createScene();
    static StageSelectScene* create();
    bool init() override;

    void addDesign() override;
    void updateNavibar() {}

    long numberOfCellsInTableView(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long idx) override;

    void tableCellPressed(engine::TableView* table, engine::TableViewCell* cell,
                          engine::Vec2 touchPoint) override;
    void tableCellReleased(engine::TableView* table, engine::TableViewCell* cell,
                           engine::Vec2 touchPoint) override;
    void tableCellTapped(engine::TableView* table, engine::TableViewCell* cell,
                         engine::Vec2 touchPoint) override;

protected:
    float rowHeight() const override { return kRowHeight; }

private:
    void addMenuItem();
    void addBackKey();
};
