// SelectionCell: a row of the mode or stage list, dimmed by a highlight while it is pressed.
#pragma once

#include <string>

#include "engine/layer.h"
#include "engine/table_view.h"

class SelectionCell : public engine::TableViewCell {
public:
    const char* kind() const override { return "SelectionCell"; }
    void select(bool on);
    void updateStarInfo() {}

    engine::ColorLayer* getHighlight() const { return highlight_; }

protected:
    // Sizes the cell to the window's width by `height`; false when the cell cannot be built.
    bool initRow(float height);
    // The row's background at height `y` with the hidden highlight over it; returns its size.
    engine::Size addRowBackground(engine::Rgba colour, float height, float y);
    // "done/total".
    static std::string progressText(int done, int total);

    engine::ColorLayer* rowBackground_ = nullptr;

private:
    engine::ColorLayer* highlight_ = nullptr;
};
