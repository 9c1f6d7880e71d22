#include "common/common.h"

std::string Common::timeToString(float seconds) {
    // Whole seconds; a value that cannot be a play time shows as 0.
    long whole = 0;
    if (seconds > 0 && seconds < 2e9f) {
        whole = static_cast<long>(seconds);
    }
    std::string text = std::to_string(whole);
    if (text.size() < 3) {
        text.insert(0, 3 - text.size(), '0');
    }
    return text;
}
