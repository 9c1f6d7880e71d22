// A fresh data directory per test, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace e2e {

// Ties a uniquely named temp directory to one object's lifetime, so it must outlive whatever
// writes there.
class FreshDataDir {
public:
    FreshDataDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dotweave-e2e-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so pattern then holds the real name.
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~FreshDataDir() {
        std::error_code error;
        // Passing error avoids the filesystem exception, which would terminate the program if it
        // left a destructor.
        std::filesystem::remove_all(path_, error);
    }
    FreshDataDir(const FreshDataDir&) = delete;
    FreshDataDir& operator=(const FreshDataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

}  // namespace e2e
