// Text alignment: how the lines of a text sit in its box.
#pragma once

namespace engine {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

}  // namespace engine
