/*
 * Puts a text chunk with the design size into a PNG, directly behind its header chunk. The whole
 * file is read into memory, checked, extended there and written back over itself, so a file that
 * fails the check stays untouched.
 */
#include "design_size_tag.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/picture_size.h"

namespace {

constexpr size_t kSignature = 8;
constexpr size_t kHeaderChunk = 8 + 13 + 4;  // length and type, the header's data, checksum

void putBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

}  // namespace

bool tagDesignSize(const std::string& path, const std::string& size) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    in.close();
    // The size test comes first so that the comparison stays inside the buffer. A file that cannot
    // be read arrives here empty and is refused too.
    if (png.size() < kSignature + kHeaderChunk ||
        std::memcmp(png.data() + kSignature + 4, "IHDR", 4) != 0) {
        std::fprintf(stderr, "assetbuild: %s is not a PNG\n", path.c_str());
        return false;
    }
    std::vector<unsigned char> body(std::begin("tEXt"), std::end("tEXt") - 1);
    // The + 1 keeps the keyword's closing zero, which separates it from the text.
    body.insert(body.end(), engine::kDesignSizeKeyword,
                engine::kDesignSizeKeyword + std::strlen(engine::kDesignSizeKeyword) + 1);
    body.insert(body.end(), size.begin(), size.end());
    std::vector<unsigned char> chunk;
    // The length leaves out the four type bytes, while the checksum below covers them.
    putBigEndian(chunk, static_cast<uint32_t>(body.size() - 4));
    chunk.insert(chunk.end(), body.begin(), body.end());
    putBigEndian(chunk,
                 static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));

    png.insert(png.begin() + kSignature + kHeaderChunk, chunk.begin(), chunk.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) {
        std::fprintf(stderr, "assetbuild: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}
