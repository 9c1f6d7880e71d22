// Common: the level counts and the shared helpers of every screen.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "engine/label.h"
#include "engine/node.h"
#include "engine/sprite.h"
#include "engine/types.h"

class Common {
public:
    static Common* getInstance();

    // Twenty level counts: entry g for mode 0 grid g, entry 10 + g for mode 1 grid g.
    static constexpr int kCountEntries = 20;
    int getLevelCount(int entry) const;
    void setLevelCount(int entry, int count);

    // --- text and level packs ---------------------------------------------------------------
    static void split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& pieces);
    static std::vector<std::string> split(const std::string& text, const std::string& separator);
    static std::string& ltrim(std::string& text);
    static std::string& rtrim(std::string& text);
    static std::string& trim(std::string& text);
    static std::string textFromFile(const std::string& path);
    static std::string levelPack(int pack);
    static std::string currentLevelPath();

    // --- colours ------------------------------------------------------------------------------
    static engine::Rgb Color(int rgb);

    // --- hints --------------------------------------------------------------------------------
    static void incHint();
    static void saveTime();
    // The clock the daily refill reads; nullptr restores the device clock (tests set the date).
    using TimeSource = std::time_t (*)();
    static void setTimeSource(TimeSource source);

    // --- overlays and time ------------------------------------------------------------------
    static void addOverlayMenu(engine::Node* node);
    // The same catcher at another z-order (below the node's own children either way).
    static void addOverlayMenu(engine::Node* node, int zOrder);
    static std::string timeToString(float seconds);

    // --- sound --------------------------------------------------------------------------------
    static void updateSound();

    // --- database -----------------------------------------------------------------------------
    static std::string dbFilePath();
    static void copyFileToDoc(std::string source, std::string destination);

    // --- screen helpers -----------------------------------------------------------------------
    static engine::Sprite* addBackground(engine::Node* node, std::string file);
    static engine::Sprite* addSprite(engine::Node* node, std::string file, engine::Vec2 position);
    // Scales a background centred on the window to cover it, uniformly (the frame of a taller
    // window is taller than the picture), and lets it continue into the bands around the frame.
    static void fillWindow(engine::Sprite* background);
    // The menu screens' ground: opaque white, then `file` centred and filling the window.
    static engine::Sprite* addScreenBackground(engine::Node* node, std::string file);
    // A "Roboto-Regular.ttf" label placed by its anchor.
    static engine::Label* addLabel(engine::Node* node, const std::string& text, float fontSize,
                                   engine::Rgba color, engine::Vec2 anchor, engine::Vec2 position);

private:
    Common();
    int counts_[kCountEntries] = {};
};
