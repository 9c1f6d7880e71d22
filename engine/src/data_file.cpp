/*
 * Opens and reads plain files only, turning away links, folders, pipes and devices. read() goes
 * through open(), which checks the type on the descriptor, so the answer concerns the very file
 * that was opened.
 */
#include "engine/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log.h"

namespace engine {

DataFile::Kind DataFile::kindOf(const std::string& path) {
    struct stat info;
    // lstat looks at a link itself, so even a link to nothing is Other, not Absent.
    if (::lstat(path.c_str(), &info) != 0) {
        return Kind::Absent;
    }
    return S_ISREG(info.st_mode) ? Kind::Plain : Kind::Other;
}

int DataFile::open(const std::string& path, int flags, int mode) {
    // Non-blocking for the open only: a FIFO must not hold the game until a writer comes.
    int descriptor = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (descriptor < 0) {
        // Logging may change errno, so it is saved here and put back for the caller.
        int why = errno;
        if (why == ELOOP) {
            log("%s is a symbolic link; refused", path.c_str());
        }
        errno = why;
        return -1;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        log("%s is not a plain file; refused", path.c_str());
        errno = EINVAL;
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

std::string DataFile::read(const std::string& path, size_t limit) {
    // A missing file gives an empty string without a log line.
    if (kindOf(path) == Kind::Absent) {
        return "";
    }
    int descriptor = open(path, O_RDONLY);
    if (descriptor < 0) {
        return "";
    }
    std::string text;
    struct stat info;
    if (::fstat(descriptor, &info) == 0 && static_cast<size_t>(info.st_size) <= limit) {
        text.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < text.size()) {
            // One read may return less than asked, hence the loop; on an error or early end, the
            // text is cut to what arrived.
            ssize_t got = ::read(descriptor, &text[done], text.size() - done);
            if (got <= 0) {
                break;
            }
            done += static_cast<size_t>(got);
        }
        text.resize(done);
    } else {
        log("%s is larger than %zu bytes; not read", path.c_str(), limit);
    }
    ::close(descriptor);
    return text;
}

bool DataFile::folderWritable(const std::string& folder) {
    // Creating a file in a folder takes both write and search permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace engine
