// LevelSelectScene: the numbered levels of the chosen mode and grid, five to a row.
#pragma once

#include "engine/layer.h"
#include "engine/table_view.h"

class LevelSelectScene : public engine::Layer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate {
public:
    static constexpr int kBoxesPerRow = 5;
    static constexpr float kRowHeight = 150;
    // A pressed box keeps its look this long after the release, so the tap still finds it.
    static constexpr float kReleaseDelay = 0.1f;

    static engine::Scene* createScene();
    static LevelSelectScene* create();
    bool init() override;

    void addDesign();

    long numberOfCellsInTableView(engine::TableView* table) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, long idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, long idx) override;

    void tableCellPressed(engine::TableView* table, engine::TableViewCell* cell,
                          engine::Vec2 touchPoint) override;
    void tableCellReleased(engine::TableView* table, engine::TableViewCell* cell,
                           engine::Vec2 touchPoint) override;
    void tableCellTapped(engine::TableView* table, engine::TableViewCell* cell,
                         engine::Vec2 touchPoint) override;

    engine::TableView* getTable() const { return table_; }

private:
    void addMenuItem();
    void addBackKey();

    engine::TableView* table_ = nullptr;
};
