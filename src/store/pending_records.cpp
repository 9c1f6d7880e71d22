/*
 * Holds cleared levels in memory and mirrors them in a text journal, one checked line per record.
 * open comes first: it sets the path, loads the lines that pass and moves the others to a second
 * file. add and clear touch memory only, so save has to follow them before the disk agrees.
 * journalHoldsRecords_ remembers whether the journal still lists records, which lets save skip the
 * disk when both sides are empty.
 */
#include "store/pending_records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/log.h"

namespace {

// open() skips this line by exact comparison, so after a change of the text the header of an
// existing journal would count as an unreadable line.
constexpr char kHeader[] = "# DotWeave: cleared levels not yet in the progress database";

// Each line carries a check of its own numbers: a line torn by a crash mid-write, or mixed
// from two writes, is skipped rather than read as a record no one played.
uint32_t lineCheck(const std::string& numbers) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : numbers) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

std::string numbersOf(const ProgressRecord& record) {
    return std::to_string(record.mode) + " " + std::to_string(record.grid) + " " +
           std::to_string(record.level) + " " + std::to_string(record.move) + " " +
           std::to_string(record.time);
}

bool parseLine(const std::string& line, ProgressRecord& record) {
    ProgressRecord read;
    uint32_t check = 0;
    int used = 0;
    // %n stores how many characters were read and is not counted in the result, so 6 means five
    // numbers and the check. Comparing it with the line's length refuses trailing text. The check
    // is computed over the numbers as numbersOf writes them, so both directions must keep its
    // order and spacing.
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %" SCNx32 "%n", &read.mode, &read.grid,
                    &read.level, &read.move, &read.time, &check, &used) != 6 ||
        static_cast<size_t>(used) != line.size() || !read.plausible() ||
        lineCheck(numbersOf(read)) != check) {
        return false;
    }
    record = read;
    return true;
}

}  // namespace

PendingRecords& PendingRecords::instance() {
    static PendingRecords records;
    return records;
}

void PendingRecords::open(const std::string& journalPath, const RecordFilter& possible) {
    // Records still in memory are dropped here, not merged with the journal about to be read.
    close();
    path_ = journalPath;
    std::istringstream in(engine::DataFile::read(path_, kLargestJournal));
    std::string line;
    std::string rejected;
    size_t unreadable = 0;
    size_t impossible = 0;
    while (std::getline(in, line)) {
        // A journal that passed through a tool that ends lines with CR LF.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        ProgressRecord record;
        // Blank lines are normal: writeJournal pads the file with newlines.
        if (line.empty() || line == kHeader) {
            continue;
        }
        if (!parseLine(line, record)) {
            ++unreadable;
            rejected += line + "\n";
        } else if (possible && !possible(record)) {
            ++impossible;
            rejected += line + "\n";
        } else {
            records_.add(record);
        }
    }
    bool rewrite = false;
    if (!rejected.empty()) {
        engine::log("%s: %zu unreadable lines and %zu records of no possible play, kept in %s%s",
                    path_.c_str(), unreadable, impossible, path_.c_str(), kRejectedSuffix);
        // Once they are kept elsewhere the journal drops them, so they are not kept twice.
        rewrite = keepRejected(rejected);
    }
    if (!records_.empty()) {
        engine::log("%s: %zu cleared levels not yet in the progress database", path_.c_str(),
                    records_.size());
    }
    journalHoldsRecords_ = !records_.empty();
    struct stat info;
    if (rewrite || ::lstat(path_.c_str(), &info) != 0 ||
        static_cast<size_t>(info.st_size) < kReservedBytes) {
        writeJournal(journalText());
    }
}

bool PendingRecords::keepRejected(const std::string& lines) const {
    std::string path = path_ + kRejectedSuffix;
    int descriptor = engine::DataFile::open(path, O_WRONLY | O_CREAT | O_APPEND);
    bool written = descriptor >= 0;
    // write may take fewer bytes than asked: if 120 of 300 go out, the next round starts at byte
    // 120.
    for (size_t done = 0; written && done < lines.size();) {
        ssize_t wrote = ::write(descriptor, lines.data() + done, lines.size() - done);
        written = wrote > 0;
        done += written ? static_cast<size_t>(wrote) : 0;
    }
    // The lines must have reached the disk before open() rewrites the journal without them, or a
    // crash between the two could lose them.
    written = written && ::fdatasync(descriptor) == 0;
    // Read before close, which may change errno.
    int why = errno;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!written) {
        engine::log("%s cannot be written (%s); the lines stay in %s", path.c_str(),
                    std::strerror(why), path_.c_str());
    }
    return written;
}

void PendingRecords::close() {
    records_.clear();
    path_.clear();
    journalHoldsRecords_ = false;
}

std::string PendingRecords::journalText() const {
    std::string text = std::string(kHeader) + "\n";
    for (const auto& entry : records_) {
        std::string numbers = numbersOf(entry.second);
        // A space, eight hex digits, the newline and the final null take 11 of the 16 bytes.
        char check[16];
        std::snprintf(check, sizeof check, " %08" PRIx32 "\n", lineCheck(numbers));
        text += numbers + check;
    }
    return text;
}

bool PendingRecords::save() {
    if (records_.empty() && !journalHoldsRecords_) {
        return true;  // nothing pending, and the journal says so already
    }
    if (path_.empty()) {
        return records_.empty();
    }
    if (!writeJournal(journalText())) {
        return false;
    }
    // Changed only after a successful write: if emptying the journal failed, the flag stays true
    // and the next save tries again even with no records in memory.
    journalHoldsRecords_ = !records_.empty();
    engine::Files::instance().syncWritable();
    return true;
}

bool PendingRecords::writeJournal(const std::string& text) {
    // Overwritten in place and padded to the room kept for it: bytes the file already has
    // need no free space, so a full disk can still take the records.
    std::string padded = text;
    if (padded.size() < kReservedBytes) {
        padded.resize(kReservedBytes, '\n');
    }
    // Opened without O_TRUNC, since truncating would give back the blocks the file holds, and a
    // full disk might not grant them again.
    int descriptor = engine::DataFile::open(path_, O_WRONLY | O_CREAT);
    bool written = descriptor >= 0;
    for (size_t done = 0; written && done < padded.size();) {
        ssize_t wrote = ::pwrite(descriptor, padded.data() + done, padded.size() - done,
                                 static_cast<off_t>(done));
        written = wrote > 0;
        done += written ? static_cast<size_t>(wrote) : 0;
    }
    struct stat info;
    // A journal of 6000 bytes followed by a text of 4096 is cut to 4096. Otherwise old lines past
    // the end, whose checks still match, would be read back as pending records.
    if (written && ::fstat(descriptor, &info) == 0 &&
        static_cast<size_t>(info.st_size) > padded.size()) {
        written = ::ftruncate(descriptor, static_cast<off_t>(padded.size())) == 0;
    }
    written = written && ::fdatasync(descriptor) == 0;
    int why = errno;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!written) {
        engine::log("%s cannot be written (%s): %zu cleared levels kept in memory only",
                    path_.c_str(), std::strerror(why), records_.size());
    }
    return written;
}
