// ModeSelectScene: the list of puzzle modes, first screen after the main menu's play button.
#pragma once

#include "engine/layer.h"
#include "engine/table_view.h"

class ModeSelectScene : public engine::Layer,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate {
public:
    static constexpr int kModeCount = 7;
    static constexpr float kRowHeight = 140;

    static engine::Scene* createScene();
    static ModeSelectScene* create();
    bool init() override;

    void addDesign();
    // Modal popup for the modes that are not out yet.
    void showCommingSoom();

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
