/*
 * Loads a pack into its scrambled, plain and line forms, and writes plain text back as a scrambled
 * pack. Both directions use XORHelper::XOR with the same pack key, so a change of key must reach
 * both.
 */
#include "levelgen/pack_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/common.h"
#include "engine/files.h"
#include "level/load_level_data.h"
#include "level/xor_helper.h"
#include "pack_key.h"

namespace levelgen {

namespace {

// Falls back to the path as given if it cannot be made absolute.
std::string absolute(const std::string& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

}  // namespace

PackFile PackFile::read(const std::string& path) {
    PackFile pack;
    pack.path = path;
    std::string full = engine::Files::instance().fullPathForName(absolute(path));
    // An empty full path means the file was not found; the other fields then stay empty, so
    // callers must test readable first.
    pack.readable = !full.empty();
    if (!pack.readable) {
        return pack;
    }
    pack.raw = Common::textFromFile(full);
    pack.plain = XORHelper::XOR(pack.raw, std::string(dotweave::kPackKey));
    std::string text = LoadLevelData::unscramble(pack.raw);
    pack.lines = Common::split(text, "\n");
    return pack;
}

bool writePack(const std::string& path, const std::string& plain) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string scrambled = XORHelper::XOR(plain, std::string(dotweave::kPackKey));
    out.write(scrambled.data(), static_cast<std::streamsize>(scrambled.size()));
    out.close();
    // Tested after close, which flushes the buffer, so a failed open, write or final flush all end
    // up here.
    if (!out) {
        std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool readPlainFile(const std::string& path, std::string& text) {
    std::string full = engine::Files::instance().fullPathForName(absolute(path));
    if (full.empty()) {
        return false;
    }
    text = engine::Files::instance().getStringFromFile(full);
    return true;
}

}  // namespace levelgen
