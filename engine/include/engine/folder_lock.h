// FolderLock: one running game per data folder.
#pragma once

#include <string>

namespace engine {

// An exclusive lock on a lock file in the folder. The system drops it when the process ends,
// however it ends, so a killed game never leaves the folder locked.
class FolderLock {
public:
    enum class Result {
        Taken,
        HeldElsewhere,  // another process (or another FolderLock) holds it
        Unavailable,    // no lock file can be made or locked there (see error())
    };

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // `folder` ends with '/'. A folder held elsewhere is left exactly as it was.
    [[nodiscard]] Result take(const std::string& folder);
    void release();
    bool held() const { return descriptor_ >= 0; }
    const std::string& error() const { return error_; }

    static constexpr const char* kFileName = "lock";

private:
    int descriptor_ = -1;
    std::string error_;
};

}  // namespace engine
