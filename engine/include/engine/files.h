// Files: the asset search paths, the writable directory and whole-file reads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
    static Files& instance();

    // A name is looked up under each search path in order, then under each asset root itself.
    void setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    // Asset roots, searched in order (the source assets, then the generated ones).
    void setAssetRoots(const std::vector<std::string>& roots) { assetRoots_ = roots; }
    const std::vector<std::string>& getAssetRoots() const { return assetRoots_; }

    // The full path of a resource, or "" when no such file exists. Absolute paths and paths
    // under the writable directory are returned as they are when the file exists.
    std::string fullPathForName(const std::string& name) const;
    bool isFileExist(const std::string& name) const;

    // Whole file, binary safe (NUL bytes kept); "" when unreadable. Names are resolved first.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<unsigned char> getBytesFromFile(const std::string& name) const;

    // Files on their way: where assets arrive after the start (the web page fetches most of
    // them in the background), a source says whether a file not here yet is coming, with the
    // size of a picture so that a sprite can take its place before it arrives. Asking also
    // tells the source that the file is wanted now.
    struct ExpectedFile {
        std::string path;
        int width = 0;
        int height = 0;
    };
    using ExpectedFileSource = std::function<std::optional<ExpectedFile>(const std::string& path)>;
    void setExpectedFileSource(ExpectedFileSource source) { expectedSource_ = std::move(source); }
    // For a name not found now: the file it will resolve to once it is here, if it is coming.
    std::optional<ExpectedFile> expectedFileForName(const std::string& name) const;
    // Told by the source when files arrived: every listener looks again for what it waits for.
    void addArrivalListener(std::function<void()> listener);
    void filesArrived() const;

    // Ends with '/'. Created on first use.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    // After a write that must outlive the process: where the writable directory only mirrors
    // lasting storage (the browser's IndexedDB), the storage is brought up to date. A no-op
    // where the folder is on disk.
    void syncWritable() const;
    // A short line for the player when progress is not being kept (a folder the game cannot
    // write; in a browser, saves that keep failing or another tab holding them); "" otherwise.
    std::string storageNotice() const;

private:
    Files();
    // The first place a name may live that passes `accept`, in lookup order ("" for none).
    std::string firstCandidate(const std::string& name,
                               const std::function<bool(const std::string&)>& accept) const;

    std::vector<std::string> searchPaths_;
    std::vector<std::string> assetRoots_;
    std::string writablePath_;
    ExpectedFileSource expectedSource_;
    std::vector<std::function<void()>> arrivalListeners_;
};

}  // namespace engine
