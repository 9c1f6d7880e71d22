// HintStock: the hints left, refilled to three on the first play screen of each day.
#pragma once

#include <ctime>

class HintStock {
public:
    static constexpr int kDailyHints = 3;

    // The stored stock.
    static int count();
    // Takes one hint; false (and nothing changed) when none is left.
    static bool spend();
    // Sets the stock to 3 when the stored refill date is not today (or missing or unreadable);
    // on the same day it only brings a stock the game could not have written back into 0..3.
    static void refillForToday();
    // Stores today's local date as the refill date ("2016:3:5").
    static void storeToday();

    // The clock the refill reads; nullptr restores the device clock (tests set the date).
    using TimeSource = std::time_t (*)();
    static void setTimeSource(TimeSource source);
};
