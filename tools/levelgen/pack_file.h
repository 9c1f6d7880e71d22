// PackFile: a level pack on disk, read with the game's own reader.
#pragma once

#include <string>
#include <vector>

namespace levelgen {

struct PackFile {
    std::string path;
    std::string raw;    // scrambled bytes as stored
    std::string plain;  // unscrambled, untrimmed
    // The level lines as the game reads them (trimmed text split at "\n").
    std::vector<std::string> lines;
    bool readable = false;

    static PackFile read(const std::string& path);
};

// Scrambles `plain` with the pack key and writes it; false (and a message) on failure.
bool writePack(const std::string& path, const std::string& plain);

// The whole of a plain text file; false when it cannot be read.
bool readPlainFile(const std::string& path, std::string& text);

}  // namespace levelgen
