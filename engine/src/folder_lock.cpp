#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

FolderLock::~FolderLock() {
    release();
}

FolderLock::Result FolderLock::take(const std::string& folder) {
    release();
    error_.clear();
    std::string path = folder + kFileName;
    // flock, not fcntl: its lock belongs to this open file, so no other descriptor of the
    // process can drop it by closing, and a second FolderLock in one process is refused too.
    int descriptor = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error_ = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        int why = errno;
        close(descriptor);
        if (why == EWOULDBLOCK) {
            return Result::HeldElsewhere;
        }
        error_ = path + ": " + std::strerror(why);
        return Result::Unavailable;
    }
    descriptor_ = descriptor;
    return Result::Taken;
}

void FolderLock::release() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

}  // namespace engine
