// The colours of the pairs: pair k of a level uses entry k - 1.
#pragma once

inline constexpr int kPaletteSize = 14;

inline constexpr int kPalette[kPaletteSize] = {
    0xE30610, 0x959595, 0xFFFFFF, 0x60B22A, 0x1C0000, 0x6D187D, 0x01ABE4,
    0xF5660A, 0xFF006A, 0x024481, 0xFEDD02, 0x00A8A1, 0xE200FF, 0x009947,
};
