// PanelCut: the board's rounded panel drawn only where no cell's square covers it. On the light
// theme a pipe's square is drawn opaque, the panel's colour and its own already mixed, so the
// panel beneath it would be covered twice for nothing. The panel stays one rounded-rectangle
// node; its polygons are remade when the covered cells change.
#pragma once

#include <vector>

#include "engine/types.h"

class RoundRectNode;

class PanelCut {
public:
    // For the panel of `cells` x `cells` cells of `cellSize`, as the node holds it now (whole).
    PanelCut(const RoundRectNode& panel, int cells, float cellSize);

    // `covered`: the cells (row by row from the top, as the board counts them) whose squares
    // hide the panel.
    void apply(RoundRectNode& panel, const std::vector<bool>& covered);

private:
    void outline(RoundRectNode& panel) const;

    int cells = 0;
    float cellSize = 0;
    engine::RgbaF fill;
    std::vector<engine::Vec2> whole;  // the panel's own outline
    std::vector<bool> shown;          // the covered cells the polygons are made for
};
