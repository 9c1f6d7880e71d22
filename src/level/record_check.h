// RecordCheck: whether a progress record could come from a play of the shipped levels.
#pragma once

#include "store/progress_record.h"

class RecordCheck {
public:
    // The level is one the selection screens offer, and the moves are at least its pairs:
    // every pair takes a move of its own.
    static bool possible(const ProgressRecord& record);
};
