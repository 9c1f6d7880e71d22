/*
 * Reads the design size a PNG declares in a text chunk, without decoding the picture. It checks
 * the signature, then steps from chunk to chunk until it finds the keyword, and parses the text
 * after it as width, 'x' and height. Damaged input, a missing keyword or an unusable size all give
 * an empty result.
 */
#include "engine/picture_size.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// No picture of the game is larger; anything beyond is a damaged declaration.
constexpr float kLargestSide = 16384;

// PNG stores numbers with the highest byte first: 0, 0, 1, 2 gives 258.
uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool parseSide(const std::string& text, float& side) {
    if (text.empty() || text.size() > 16) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    side = std::strtof(text.c_str(), &end);
    // The whole text must be a number, so "64px" fails at the 'p'; zero, negative and infinite
    // sides fail too.
    return errno == 0 && *end == '\0' && std::isfinite(side) && side > 0 && side <= kLargestSide;
}

std::optional<Size> parseSize(const std::string& text) {
    // "640x480" splits at index 3 into "640" and "480"; a second 'x' makes the height fail to
    // parse.
    size_t cross = text.find('x');
    Size size;
    if (cross == std::string::npos || !parseSide(text.substr(0, cross), size.width) ||
        !parseSide(text.substr(cross + 1), size.height)) {
        return std::nullopt;
    }
    return size;
}

}  // namespace

std::optional<Size> declaredDesignSize(const unsigned char* bytes, size_t size) {
    if (bytes == nullptr || size < sizeof kSignature ||
        std::memcmp(bytes, kSignature, sizeof kSignature) != 0) {
        return std::nullopt;
    }
    const size_t keywordLength = std::strlen(kDesignSizeKeyword);
    size_t at = sizeof kSignature;
    // Chunks: length, type, data, checksum; text chunks that matter come before the data.
    while (size - at >= 12) {
        const uint32_t length = bigEndian(bytes + at);
        const unsigned char* type = bytes + at + 4;
        // Subtracting keeps a huge length from overflowing the sum, and ensures that at never
        // passes size.
        if (length > size - at - 12) {
            return std::nullopt;
        }
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) {
            return std::nullopt;
        }
        const unsigned char* data = type + 4;
        // The length must exceed the keyword's, so the zero byte that ends the keyword is inside
        // the chunk.
        if (std::memcmp(type, "tEXt", 4) == 0 && length > keywordLength &&
            std::memcmp(data, kDesignSizeKeyword, keywordLength) == 0 &&
            data[keywordLength] == '\0') {
            const auto* text = reinterpret_cast<const char*>(data + keywordLength + 1);
            return parseSize(std::string(text, length - keywordLength - 1));
        }
        at += 12 + length;
    }
    return std::nullopt;
}

}  // namespace engine
