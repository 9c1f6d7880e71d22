// SelectionLayer: a selection screen (mode, stage or level) whose rows fill a table below its
// title.
#pragma once

#include "engine/layer.h"
#include "engine/table_view.h"

class SelectionLayer : public engine::Layer,
                       public engine::TableViewDataSource,
                       public engine::TableViewDelegate {
public:
    const char* kind() const override { return "SelectionLayer"; }
    bool init() override;
    virtual void addDesign() = 0;

    // Every row is as wide as the window.
    engine::Size tableCellSizeForIndex(engine::TableView* table, long idx) override;

    engine::TableView* getTable() const { return table_; }

protected:
    virtual float rowHeight() const = 0;
    // The table fills the window below `titleSpace`; its rows are loaded at once, once,
    // scrolled to startOffset.
    void addTable(float titleSpace, float startOffset = 0);

private:
    engine::TableView* table_ = nullptr;
};
