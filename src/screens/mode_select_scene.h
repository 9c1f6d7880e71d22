// ModeSelectScene: the list of puzzle modes, first screen after the main menu's play button.
#pragma once

#include "screens/selection_layer.h"

class ModeSelectScene : public SelectionLayer {
public:
    const char* kind() const override { return "ModeSelectScene"; }
    static constexpr int kModeCount = 7;
    static constexpr float kRowHeight = 140;

    static engine::Scene* createScene();
    static ModeSelectScene* create();

    void addDesign() override;
    // Modal popup for the modes that are not out yet.
    void showCommingSoom();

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
