// StageSelectCell: one row of the grid list (board size and progress).
#pragma once

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/table_view.h"

class StageSelectCell : public engine::TableViewCell {
public:
    static StageSelectCell* create(int stage);
    bool init() override { return engine::TableViewCell::init(); }
    bool init(int stage);

    void update(int stage);
    void select(bool on);
    void updateStarInfo() {}

    virtual int getStage() const { return stage_; }
    virtual void setStage(int stage) { stage_ = stage; }

    engine::ColorLayer* getHighlight() const { return highlight_; }
    engine::Label* getSizeLabel() const { return sizeLabel_; }
    engine::Label* getProgressLabel() const { return progressLabel_; }

private:
    engine::ColorLayer* rowBackground_ = nullptr;
    engine::ColorLayer* highlight_ = nullptr;
    engine::Label* sizeLabel_ = nullptr;
    engine::Label* progressLabel_ = nullptr;
    int stage_ = 0;
};
