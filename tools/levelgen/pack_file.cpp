/*
 * Moves packs between disk and memory. Reading keeps the stored bytes, their plain text and the
 * level lines side by side; writing applies the same XOR and key to plain text. When a file cannot
 * be read, plain and lines stay empty, so callers must test readable first.
 */
#include "levelgen/pack_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/text.h"
#include "level/load_level_data.h"
#include "level/xor_helper.h"
#include "pack_key.h"

namespace levelgen {

namespace {

// The whole file, binary safe; false when it is not a readable regular file.
bool readWhole(const std::string& path, std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

PackFile PackFile::read(const std::string& path) {
    PackFile pack;
    pack.path = path;
    pack.readable = readWhole(path, pack.raw);
    if (!pack.readable) {
        return pack;
    }
    pack.plain = XORHelper::XOR(pack.raw, std::string(dotweave::kPackKey));
    // Split from the reader's trimmed text, not from plain, so a final line break adds no empty
    // level.
    pack.lines = text::split(LoadLevelData::unscramble(pack.raw), "\n");
    return pack;
}

bool writePack(const std::string& path, const std::string& plain) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string scrambled = XORHelper::XOR(plain, std::string(dotweave::kPackKey));
    out.write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));
    // Closing flushes the buffer, so the test below also catches a write that fails only then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool readPlainFile(const std::string& path, std::string& text) {
    return readWhole(path, text);
}

}  // namespace levelgen
