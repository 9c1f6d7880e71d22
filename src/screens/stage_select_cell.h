// StageSelectCell: one row of the grid list (board size and progress).
#pragma once

#include "engine/label.h"
#include "screens/selection_cell.h"

class StageSelectCell : public SelectionCell {
public:
    const char* kind() const override { return "StageSelectCell"; }
    static StageSelectCell* create(int stage);
    bool init() override { return engine::TableViewCell::init(); }
    bool init(int stage);

    // The row shows stage `stage`; the per-frame update stays the node's own.
    using engine::Node::update;
    void update(int stage);

    virtual int getStage() const { return stage_; }
    virtual void setStage(int stage) { stage_ = stage; }

    engine::Label* getSizeLabel() const { return sizeLabel_; }
    engine::Label* getProgressLabel() const { return progressLabel_; }

private:
    engine::Label* sizeLabel_ = nullptr;
    engine::Label* progressLabel_ = nullptr;
    int stage_ = 0;
};
