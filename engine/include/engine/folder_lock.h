// FolderLock: one running game per data folder.
#pragma once

#include <string>

namespace engine {

// An exclusive lock on the folder itself and on a lock file in it. The system drops both when
// the process ends, however it ends, so a killed game never leaves the folder locked. The
// folder's own lock holds even where the lock file cannot be opened (a link put in its place);
// the file's keeps out copies that lock only the file.
class FolderLock {
public:
    enum class Result {
        Taken,
        HeldElsewhere,  // another process (or another FolderLock) holds it
        Unavailable,    // the folder cannot be opened or locked (see error())
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // `folder` ends with '/'. A folder held elsewhere is left exactly as it was.
    [[nodiscard]] Result take(const std::string& folder);
    void release();
    bool held() const { return folderDescriptor_ >= 0; }
    const std::string& error() const { return error_; }

    static constexpr const char* kFileName = "lock";

private:
    int folderDescriptor_ = -1;
    int fileDescriptor_ = -1;
    std::string error_;
};

}  // namespace engine
