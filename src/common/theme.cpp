/*
 * Reads the saved theme number and maps a number to its picture folder; both functions range-check
 * on their own, so the table is never indexed out of bounds.
 */
#include "common/theme.h"

#include "engine/settings.h"
#include "store/setting_keys.h"

namespace {
const char* const kThemeFolders[kThemeCount] = {"Orchard", "Noel", "Halloween"};
}  // namespace

int storedTheme() {
    int theme = engine::Settings::instance().getInt(setting::kStyle, setting::kStyleDefault);
    return theme >= 0 && theme < kThemeCount ? theme : 0;
}

const char* themeFolder(int theme) {
    return kThemeFolders[theme >= 0 && theme < kThemeCount ? theme : 0];
}
