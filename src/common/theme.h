// The dot themes: their stored number and their picture folders.
#pragma once

// The dot themes, in "kStyle" order.
constexpr int kThemeCount = 3;
// The stored theme number; anything outside 0..2 reads as theme 0.
int storedTheme();
// Picture folder (and name) of a theme: "Orchard", "Noel", "Halloween"; anything else reads as
// theme 0.
const char* themeFolder(int theme);
