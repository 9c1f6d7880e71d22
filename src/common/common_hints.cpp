/*
 * Passes hint refills and time keeping on to HintStock, which does the work.
 */
#include "common/common.h"

#include "store/hint_stock.h"

void Common::incHint() {
    HintStock::refillForToday();
}

void Common::saveTime() {
    HintStock::storeToday();
}

void Common::setTimeSource(TimeSource source) {
    HintStock::setTimeSource(source);
}
