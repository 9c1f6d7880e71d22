// The dot themes: their stored number, their picture folders and the look of the board in each.
#pragma once

#include <string>

#include "engine/types.h"

// The dot themes, in "kStyle" order.
constexpr int kThemeCount = 3;
// The stored theme number; anything outside 0..2 reads as theme 0.
int storedTheme();
// Picture folder (and name) of a theme: "Orchard", "Noel", "Halloween"; anything else reads as
// theme 0.
const char* themeFolder(int theme);
// The play screen's background picture: "bg_1.jpg" to "bg_3.jpg".
std::string themeBackground(int theme);
// The board's backdrop: light grey and opaque for theme 0; the two dark themes let their
// background picture show through the board.
engine::Rgba boardBackdrop(int theme);
// The outline of a pipe of colour `pair`: that colour darker on the light board, lighter on the
// dark grounds, so a pipe the colour of its ground still stands out by its edge.
engine::Rgb pipeEdgeColour(int theme, engine::Rgb pair);
// The square under a pipe's cell: the pair's colour at a third of its strength. Over the light
// board's opaque panel it is drawn opaque, the two already mixed (the panel is not drawn under
// it), unless it must stay see-through (an upper pass over another square, a square reaching
// past the panel's corner).
engine::Rgba pipeSquareColour(int theme, engine::Rgb pair, bool seeThrough);
