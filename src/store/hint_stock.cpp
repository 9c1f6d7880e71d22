/*
 * Keeps two settings, the number of hints left and the local date of the last refill.
 * refillForToday compares that date with the clock: any other day, earlier or later, resets the
 * stock and stores the new date, while the same day only corrects a stock out of range. spend
 * draws on the same stored number, so nothing but the clock source is held in memory.
 */
#include "store/hint_stock.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "store/setting_keys.h"

namespace {

HintStock::TimeSource hintClock = nullptr;

std::tm localNow() {
    std::time_t now = hintClock ? hintClock() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// "2016:3:5" gives 2016, 3, 5; anything but three decimal numbers is no date.
bool parseHintDate(const std::string& stored, int (&date)[3]) {
    std::vector<std::string> pieces = text::split(stored, ":");
    if (pieces.size() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        const std::string& piece = pieces[i];
        // from_chars stops at the first character that is no digit, so the end check is what
        // refuses "5x". Ranges are not checked: "2016:13:40" parses, matches no real day and leads
        // to a refill.
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), date[i]);
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size()) {
            return false;
        }
    }
    return true;
}

// A stock the game could not have written (an edited or damaged store) is brought back
// into 0..3 rather than shown.
void keepStockInRange() {
    engine::Settings& settings = engine::Settings::instance();
    int stock = settings.getInt(setting::kHintCount, setting::kHintCountDefault);
    // A stock of 7 becomes 3, and -2 becomes 0.
    int kept = std::clamp(stock, 0, HintStock::kDailyHints);
    if (kept != stock) {
        engine::log("hint stock %d out of range, %d kept", stock, kept);
        settings.setInt(setting::kHintCount, kept);
    }
}

}  // namespace

int HintStock::count() {
    return engine::Settings::instance().getInt(setting::kHintCount, setting::kHintCountDefault);
}

bool HintStock::spend() {
    int left = count();
    if (left < 1) {
        return false;
    }
    engine::Settings::instance().setInt(setting::kHintCount, left - 1);
    return true;
}

void HintStock::setTimeSource(TimeSource source) {
    hintClock = source;
}

void HintStock::refillForToday() {
    std::string stored =
        engine::Settings::instance().getString(setting::kHintDate, setting::kHintDateDefault);
    int date[3] = {};
    if (!stored.empty() && parseHintDate(stored, date)) {
        std::tm today = localNow();
        // tm_year counts from 1900 and tm_mon from 0, so 5 March 2016 arrives as 116, 2, 5.
        if (date[0] == today.tm_year + 1900 && date[1] == today.tm_mon + 1 &&
            date[2] == today.tm_mday) {
            keepStockInRange();
            return;
        }
    } else if (!stored.empty()) {
        engine::log("hint date \"%s\" unreadable, refilling", stored.c_str());
    }
    // Set, not added to: one hint left over from yesterday gives 3 today, not 4.
    engine::Settings::instance().setInt(setting::kHintCount, kDailyHints);
    storeToday();
}

// Writes year and month with the same offsets refillForToday compares by; changing only one side
// would refill on every call.
void HintStock::storeToday() {
    std::tm today = localNow();
    engine::Settings::instance().setString(setting::kHintDate,
                                           std::to_string(today.tm_year + 1900) + ":" +
                                               std::to_string(today.tm_mon + 1) + ":" +
                                               std::to_string(today.tm_mday));
}
