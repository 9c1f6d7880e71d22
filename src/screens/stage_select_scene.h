// StageSelectScene: the ten grid sizes of the chosen mode.
#pragma once

#include "engine/layer.h"
#include "engine/table_view.h"

class StageSelectScene : public engine::Layer,
                         public engine::TableViewDataSource,
                         public engine::TableViewDelegate {
public:
    static constexpr int kStageCount = 10;
    static constexpr float kRowHeight = 100;

    static engine::Scene* createScene();
    static StageSelectScene* create();
    bool init() override;

    void addDesign();
    void updateNavibar() {}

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
