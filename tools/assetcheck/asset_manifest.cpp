#include "asset_manifest.h"

#include <fstream>
#include <sstream>

namespace {

// 1 to 5 decimal digits.
bool parseDimension(const std::string& text, int& value) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(text);
    return true;
}

// "-", or WIDTHxHEIGHT with neither zero.
bool parseSize(const std::string& text, ManifestEntry& entry) {
    if (text == "-") {
        return true;
    }
    const size_t x = text.find('x');
    return x != std::string::npos && parseDimension(text.substr(0, x), entry.width) &&
           parseDimension(text.substr(x + 1), entry.height) && entry.width > 0 && entry.height > 0;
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
        std::string name, size, extra;
        words >> name;
        if (name.empty() || name[0] == '#') {
            continue;
        }
        ManifestEntry entry;
        entry.name = name;
        entry.line = number;
        if (!(words >> size) || (words >> extra) || !parseSize(size, entry)) {
            errors.push_back("line " + std::to_string(number) +
                             ": not NAME WIDTHxHEIGHT or NAME -");
            continue;
        }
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
    text << file.rdbuf();
    return parse(text.str(), errors);
}

const ManifestEntry* AssetManifest::find(const std::string& name) const {
    for (const ManifestEntry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}
