/*
 * Ties the level named by the stored selection to its progress record: fromSelection copies the
 * three settings once, and the other methods read or update the database for that copy.
 */
#include "play/played_level.h"

#include "engine/settings.h"
#include "store/data_helper.h"
#include "store/setting_keys.h"

namespace {

int storedInt(const char* key) {
    return engine::Settings::instance().getInt(key, setting::kSelectDefault);
}

}  // namespace

PlayedLevel PlayedLevel::fromSelection() {
    return {storedInt(setting::kModeSelect), storedInt(setting::kGridSelect),
            storedInt(setting::kLevelSelect)};
}

Row PlayedLevel::stored() const {
    return DataHelper::Get(mode, grid, level);
}

bool PlayedLevel::storedBest(int& moves, int& seconds) const {
    Row best = stored();
    auto status = best.find("status");
    // No status, or -1, means not cleared; both outputs then keep the caller's values.
    if (status == best.end() || status->second.asInt() == -1) {
        return false;
    }
    moves = best["move"].asInt();
    seconds = best["time"].asInt();
    return true;
}

bool PlayedLevel::isCleared() const {
    return DataHelper::LevelComplate(mode, grid, level);
}

Row PlayedLevel::recordClear(int moves, int seconds) const {
    // Read before the update, which may change the very figures being returned.
    Row before = stored();
    DataHelper::updateLeveLComplate(mode, grid, level, moves, seconds);
    return before;
}
