// DataFile: files of the data folder, never reached through a symbolic link.
#pragma once

#include <string>

namespace engine {

class DataFile {
public:
    enum class Kind {
        Absent,
        Plain,  // a regular file, not a link
        Other,  // a symbolic link, a folder, a FIFO, a device: nothing the game may open
    };
    // What is at path itself (a link is not followed).
    static Kind kindOf(const std::string& path);

    // open(2) with the link and the FIFO refused: a symbolic link at path fails (logged), and
    // an existing file that is not regular is closed again and refused (logged). -1 on failure,
    // errno set.
    static int open(const std::string& path, int flags, int mode = 0644);

    // The whole of a plain file of at most `limit` bytes ("" when absent, refused or larger).
    static std::string read(const std::string& path, size_t limit);

    // Whether the game can create and change files in the folder.
    static bool folderWritable(const std::string& folder);
};

}  // namespace engine
