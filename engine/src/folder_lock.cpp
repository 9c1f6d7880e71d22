#include "engine/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/data_file.h"
#include "engine/log.h"

namespace engine {

namespace {

// flock, not fcntl: its lock belongs to this open file, so no other descriptor of the process
// can drop it by closing, and a second FolderLock in one process is refused too. 0 when taken,
// otherwise the errno.
int lockExclusive(int descriptor) {
    return flock(descriptor, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

}  // namespace

FolderLock::~FolderLock() {
    release();
}

FolderLock::Result FolderLock::take(const std::string& folder) {
    release();
    error_.clear();
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        error_ = folder + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (int why = lockExclusive(directory)) {
        close(directory);
        if (why == EWOULDBLOCK) {
            return Result::HeldElsewhere;
        }
        error_ = folder + ": " + std::strerror(why);
        return Result::Unavailable;
    }
    std::string path = folder + kFileName;
    int file = DataFile::open(path, O_RDONLY | O_CREAT);
    if (file >= 0) {
        if (int why = lockExclusive(file)) {
            close(file);
            close(directory);
            if (why == EWOULDBLOCK) {
                return Result::HeldElsewhere;
            }
            error_ = path + ": " + std::strerror(why);
            return Result::Unavailable;
        }
        fileDescriptor_ = file;
    } else {
        log("%s cannot be opened (%s); the folder itself stays locked", path.c_str(),
            std::strerror(errno));
    }
    folderDescriptor_ = directory;
    return Result::Taken;
}

void FolderLock::release() {
    for (int* descriptor : {&fileDescriptor_, &folderDescriptor_}) {
        if (*descriptor >= 0) {
            close(*descriptor);
            *descriptor = -1;
        }
    }
}

}  // namespace engine
