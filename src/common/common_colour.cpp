/*
 * Unpacks 0xRRGGBB into bytes: 0xFF8000 gives 255, 128, 0.
 */
#include "common/common.h"

engine::Rgb Common::Color(int rgb) {
    return {static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
            static_cast<uint8_t>(rgb & 0xFF)};
}
