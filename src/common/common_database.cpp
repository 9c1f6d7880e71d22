#include "common/common.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/log.h"

std::string Common::dbFilePath() {
    return engine::Files::instance().getWritablePath() + "stage";
}

namespace {

// Keeps the file about to be replaced as path.bak: a second name for the same bytes where the
// file system allows one, else a copy. False (logged) when it cannot be kept.
bool keepBackup(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(path, error)) {
        return true;
    }
    std::string backup = path + ".bak";
    std::string pending = backup + ".tmp";
    fs::remove(pending, error);
    fs::create_hard_link(path, pending, error);
    if (error) {
        fs::copy_file(path, pending, error);
    }
    if (!error) {
        fs::rename(pending, backup, error);
    }
    if (error) {
        engine::log("cannot keep %s: %s", backup.c_str(), error.message().c_str());
        fs::remove(pending, error);
        return false;
    }
    return true;
}

// A rename is only safe from a power cut once its folder is on the disk too.
void syncFolder(const std::string& folder) {
    int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        fsync(descriptor);
        close(descriptor);
    }
}

}  // namespace

void Common::copyFileToDoc(std::string source, std::string destination) {
    engine::Files& files = engine::Files::instance();
    std::string sourcePath = files.fullPathForName(source);
    engine::logInfo("source example path %s", sourcePath.c_str());
    std::vector<unsigned char> bytes = files.getBytesFromFile(source);
    std::string destinationPath = files.getWritablePath() + destination;
    if (bytes.empty()) {
        // An unreadable source must not wipe what the player already has.
        engine::log("source %s is empty or unreadable, %s kept", source.c_str(),
                    destinationPath.c_str());
        return;
    }
    // Written beside the destination and renamed over it, so no crash leaves a torn file.
    std::string temporaryPath = destinationPath + ".tmp";
    int descriptor = engine::DataFile::open(temporaryPath, O_WRONLY | O_CREAT | O_TRUNC);
    std::FILE* file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (!file) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        engine::log("dest example not open");
        return;
    }
    engine::logInfo("dest example open");
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The file being replaced stays one step back.
    written = written && keepBackup(destinationPath);
    std::error_code error;
    if (written) {
        std::filesystem::rename(temporaryPath, destinationPath, error);
        written = !error;
    }
    if (written) {
        syncFolder(files.getWritablePath());
    } else {
        engine::log("copy to %s failed, old file kept", destinationPath.c_str());
        std::filesystem::remove(temporaryPath, error);
    }
}
