// LevelSelectScene: the numbered levels of the chosen mode and grid, five to a row.
#pragma once

#include "screens/selection_layer.h"

class LevelSelectScene : public SelectionLayer {
public:
    const char* kind() const override { return "LevelSelectScene"; }
    static constexpr int kBoxesPerRow = 5;
    static constexpr float kRowHeight = 150;
    // A pressed box keeps its look this long after the release, so the tap still finds it.
    static constexpr float kReleaseDelay = 0.1f;

    static engine::Scene* createScene();
    static LevelSelectScene* create();

    void addDesign() override;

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
    // The scroll offset that puts the row of `level` in the middle of a view that high (the
    // table keeps it within the list's ends); 0 for no level.
    float offsetShowing(int level, float viewHeight);

    int firstUnsolved_ = -1;
};
