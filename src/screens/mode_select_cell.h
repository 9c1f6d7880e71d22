// ModeSelectCell: one row of the mode list (icon, name, description, progress).
#pragma once

#include "engine/label.h"
#include "engine/sprite.h"
#include "screens/selection_cell.h"

class ModeSelectCell : public SelectionCell {
public:
    const char* kind() const override { return "ModeSelectCell"; }
    static ModeSelectCell* create(int mode);
    bool init() override { return engine::TableViewCell::init(); }
    bool init(int mode);

    // The row shows mode `mode`; the per-frame update stays the node's own.
    using engine::Node::update;
    void update(int mode);

    virtual int getMode() const { return mode_; }
    virtual void setMode(int mode) { mode_ = mode; }

    engine::Label* getNameLabel() const { return nameLabel_; }
    engine::Label* getProgressLabel() const { return progressLabel_; }
    engine::Sprite* getIcon() const { return icon_; }

private:
    engine::Label* nameLabel_ = nullptr;
    engine::Label* descriptionLabel_ = nullptr;
    engine::Label* progressLabel_ = nullptr;
    engine::Sprite* icon_ = nullptr;
    int mode_ = 0;
};
