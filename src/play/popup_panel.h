// The green-framed panel the pause and level-cleared overlays are drawn on.
#pragma once

#include <cstdint>
#include <string>

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/menu.h"

constexpr engine::Rgba kPanelGreen{2, 92, 36, 255};

enum class PanelEntrance { None, ScaleIn };
constexpr uint8_t kPanelDim = 150;
// Dims `overlay` by `dim` (0: an overlay that dims itself), keeps its touches from the board and
// frames a panel of 0.8 x 0.5 of the window in the centre. Returns the transparent panel the
// content goes on. ScaleIn grows the framed panel to its size over kPanelEntranceSeconds.
engine::Node* addPopupPanel(engine::Node* overlay, engine::Rgba frameFill,
                            PanelEntrance entrance = PanelEntrance::None, uint8_t dim = kPanelDim);
constexpr float kPanelEntranceSeconds = 0.25f;
// The panel's big green title near its top.
engine::Label* addPopupTitle(engine::Node* panel, const std::string& text);

// Back to the main menu.
engine::ImageButton* createHomeButton();
// The same level again from the start.
engine::ImageButton* createReplayButton();
