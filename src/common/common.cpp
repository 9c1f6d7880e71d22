/*
 * Keeps the level counts in one shared object; an out-of-range entry reads as 0 and writing it
 * does nothing.
 */
#include "common/common.h"

Common* Common::getInstance() {
    static Common* instance = new Common();
    return instance;
}

Common::Common() = default;

int Common::getLevelCount(int entry) const {
    return entry >= 0 && entry < kCountEntries ? counts_[entry] : 0;
}

void Common::setLevelCount(int entry, int count) {
    if (entry >= 0 && entry < kCountEntries) {
        counts_[entry] = count;
    }
}
