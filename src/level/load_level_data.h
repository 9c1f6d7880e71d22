// LoadLevelData: reads one level of a scrambled level pack into a level record.
#pragma once

#include <map>
#include <string>
#include <vector>

// Field number -> that field's items, still undecoded. Field 0 is the header, field k >= 1 the
// solution path of pair k.
using LevelRecord = std::map<int, std::vector<std::string>>;

class LoadLevelData {
public:
    // These three find the pack on the game's asset search paths: the game defines them, the
    // level library (and so the tools) does not.
    // The unscrambled, trimmed text of the pack ("" when the pack cannot be read).
    static std::string LoadFileString(const std::string& path);
    // Line `level` of that text; "" for a level outside the pack.
    static std::string LoadLevelString(const std::string& path, int level);
    static LevelRecord LoadLevelMap(const std::string& path, int level);

    // The steps above on text already in memory (shared with the level tool).
    static std::string unscramble(const std::string& raw);
    static LevelRecord parseLevel(const std::string& line);

    // An item read the way atoi reads it (junk is 0, "12\r" is 12), but clamped to the int
    // range instead of overflowing.
    static int toInt(const std::string& item);

    // Levels the loading screen counts in a pack's raw (scrambled) bytes: the untrimmed text's
    // pieces at "\n", rounded down to a multiple of 10 for folder 1.
    static int countLevels(const std::string& raw, int folder);
};
