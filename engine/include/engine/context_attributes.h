// ContextAttributes: the bits of the drawing surface the game asks for.
#pragma once

namespace engine {

struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

}  // namespace engine
