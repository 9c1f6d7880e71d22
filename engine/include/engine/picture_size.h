// Picture sizes: a PNG may be drawn smaller than its pixels, to stay sharp on dense screens.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/types.h"

namespace engine {

// Such a picture says so itself: a text chunk with this keyword, and "WxH" (design units,
// decimals allowed) as its text, before the picture data. Every other picture is drawn one
// pixel to a design unit.
inline constexpr char kDesignSizeKeyword[] = "design-size";

// The design size a PNG file's bytes declare; nullopt when they declare none (or are no PNG,
// or the declaration is damaged).
std::optional<Size> declaredDesignSize(const unsigned char* bytes, size_t size);

}  // namespace engine
