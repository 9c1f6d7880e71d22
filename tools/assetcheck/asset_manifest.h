// AssetManifest: assets/manifest.txt, every asset the game opens with its size.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ManifestEntry {
    std::string name;  // as the engine finds it, e.g. "game/Circle.png", "sound/dot.mp3"
    int width = 0;     // design units; 0 for anything that is not a picture
    int height = 0;
    int pixelWidth = 0;  // the picture's pixels: more than its design size when made denser
    int pixelHeight = 0;
    int line = 0;
    bool isPicture() const { return width > 0; }
};

class AssetManifest {
public:
    // One entry a line: NAME SIZE [PIXELS], SIZE being WIDTHxHEIGHT or "-", PIXELS the
    // picture's own WIDTHxHEIGHT when it is denser than one pixel a unit; "#" starts a comment.
    // A malformed or repeated line is reported in `errors` and left out.
    static AssetManifest parse(const std::string& text, std::vector<std::string>& errors);
    // The whole file; nullopt when it cannot be read.
    static std::optional<AssetManifest> load(const std::string& path,
                                             std::vector<std::string>& errors);

    const std::vector<ManifestEntry>& entries() const { return entries_; }
    const ManifestEntry* find(const std::string& name) const;

private:
    std::vector<ManifestEntry> entries_;
};
