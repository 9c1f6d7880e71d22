// Fuzzes the reading of a picture's declared design size from its file's bytes: any bytes as a
// PNG. Reading must never crash or read past the end; a size it gives is always usable.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/picture_size.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto declared = engine::declaredDesignSize(data, size);
    if (declared && !(declared->width > 0 && declared->height > 0 &&
                      std::isfinite(declared->width) && std::isfinite(declared->height))) {
        std::abort();
    }
    return 0;
}
