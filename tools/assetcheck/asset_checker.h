// AssetChecker: opens one manifest entry the way the game would and says what is wrong with it.
#pragma once

#include <string>
#include <vector>

#include "asset_manifest.h"

class AssetChecker {
public:
    // The engine must be up (engine::startHeadless) with the game's search paths.
    AssetChecker();
    ~AssetChecker();
    AssetChecker(const AssetChecker&) = delete;
    AssetChecker& operator=(const AssetChecker&) = delete;

    // Empty when the asset is found and decodes; otherwise one line per problem, followed by
    // what the engine logged while opening it.
    std::vector<std::string> check(const ManifestEntry& entry);

private:
    std::vector<std::string> checkPicture(const ManifestEntry& entry);
    std::vector<std::string> checkFont(const ManifestEntry& entry);
    std::vector<std::string> checkSound(const ManifestEntry& entry);
    std::vector<std::string> checkDatabase(const ManifestEntry& entry, const std::string& path);
    std::vector<std::string> checkBareName(const ManifestEntry& entry, const std::string& path);

    std::vector<std::string> logged_;
};
