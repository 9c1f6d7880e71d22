/*
 * Reads the manifest line by line into entries and looks them up by name. load only fetches the
 * text and hands it to parse, which can also be used on its own. A bad line adds a message with
 * its number to errors and reading goes on, so the caller gets the good entries and has to look at
 * errors as well.
 */
#include "asset_manifest.h"

#include <fstream>
#include <sstream>

namespace {

// 1 to 5 decimal digits.
bool parseDimension(const std::string& text, int& value) {
    // Refuses signs and blanks, and the limit of 5 digits keeps stoi from overflowing.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(text);
    return true;
}

// WIDTHxHEIGHT with neither zero.
bool parseDimensions(const std::string& text, int& width, int& height) {
    // Splits at the first x: "64x48x2" leaves "48x2" for the height, which is refused as not all
    // digits.
    const size_t x = text.find('x');
    return x != std::string::npos && parseDimension(text.substr(0, x), width) &&
           parseDimension(text.substr(x + 1), height) && width > 0 && height > 0;
}

// "-", or the design size and, for a denser picture, its size in pixels.
bool parseSize(const std::string& size, const std::string& pixels, ManifestEntry& entry) {
    if (size == "-") {
        // Width and height stay 0, so isPicture() is false; a pixel size after "-" is an error.
        return pixels.empty();
    }
    if (!parseDimensions(size, entry.width, entry.height)) {
        return false;
    }
    // One pixel a unit unless a pixel size follows and overwrites this.
    entry.pixelWidth = entry.width;
    entry.pixelHeight = entry.height;
    return pixels.empty() || parseDimensions(pixels, entry.pixelWidth, entry.pixelHeight);
}

}  // namespace

AssetManifest AssetManifest::parse(const std::string& text, std::vector<std::string>& errors) {
    AssetManifest manifest;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string name, size, pixels, extra;
        words >> name;
        // A # counts as a comment only at the start of the first word; after a size it is read as
        // another field and the line is refused.
        if (name.empty() || name[0] == '#') {
            continue;
        }
        ManifestEntry entry;
        entry.name = name;
        entry.line = number;
        words >> size >> pixels;
        // A fourth word makes the line malformed.
        if (size.empty() || (words >> extra) || !parseSize(size, pixels, entry)) {
            errors.push_back("line " + std::to_string(number) +
                             ": not NAME WIDTHxHEIGHT [PIXELSxPIXELS] or NAME -");
            continue;
        }
        // The first listing stays and the repeat is dropped.
        if (manifest.find(entry.name) != nullptr) {
            errors.push_back("line " + std::to_string(number) + ": " + entry.name +
                             " listed twice");
            continue;
        }
        manifest.entries_.push_back(entry);
    }
    return manifest;
}

std::optional<AssetManifest> AssetManifest::load(const std::string& path,
                                                 std::vector<std::string>& errors) {
    std::ifstream file(path);
    if (!file) {
        errors.push_back("cannot read " + path);
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives an empty manifest, not an error.
    text << file.rdbuf();
    return parse(text.str(), errors);
}

// The pointer leads into entries_ and is valid only while this manifest lives and its list is
// unchanged.
const ManifestEntry* AssetManifest::find(const std::string& name) const {
    for (const ManifestEntry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}
