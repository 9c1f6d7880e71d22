// The pictures of golden comparisons that failed, kept for a look in a temporary folder of their
// own (made at the first one, so a run that passes leaves nothing behind).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {

// $TMPDIR/dotweave-pictures-XXXXXX/, made once per test program; "" when it cannot be made.
inline std::string keptPictureFolder() {
    static const std::string folder = [] {
        std::error_code error;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        std::string pattern = (error ? std::filesystem::path("/tmp") : temporary).string() +
                              "/dotweave-pictures-XXXXXX";
        return mkdtemp(pattern.data()) != nullptr ? pattern + "/" : std::string();
    }();
    return folder;
}

// Copies the picture at `path` into the folder as `name`; its new path, to print.
inline std::string keepPicture(const std::string& path, const std::string& name) {
    const std::string kept = keptPictureFolder() + name;
    std::error_code error;
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing,
                               error);
    return error ? "(not kept: " + error.message() + ")" : kept;
}

}  // namespace test_support
