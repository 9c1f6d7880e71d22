// PendingRecords: cleared levels the database could not take yet (busy past the timeout, a
// full disk), kept in memory and in a small journal beside it until a write succeeds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "store/progress_record.h"

class PendingRecords {
public:
    static PendingRecords& instance();

    // Whether a record read from the journal could be real; one that cannot is never applied.
    using RecordFilter = std::function<bool(const ProgressRecord&)>;

    // Takes the records that a journal left by an earlier run holds, and keeps room for the
    // journal on the disk so that it can still be written when the disk is full. Lines that
    // cannot be read, and records `possible` refuses, move to the journal's ".rejected" file
    // (never dropped); the journal is never reached through a link.
    void open(const std::string& journalPath, const RecordFilter& possible = nullptr);
    // What ends with the process: the records in memory (the journal stays).
    void close();

    void add(const ProgressRecord& record) { records_.add(record); }
    void clear() { records_.clear(); }
    const ProgressRecordSet& records() const { return records_; }
    bool empty() const { return records_.empty(); }

    // Brings the journal up to the records in memory; false (logged) when it cannot.
    bool save();

    static constexpr size_t kReservedBytes = 4096;
    static constexpr const char* kFileName = "stage.pending";
    static constexpr const char* kRejectedSuffix = ".rejected";
    // Larger journals are not read (no run of the game writes one that size).
    static constexpr size_t kLargestJournal = 16 * 1024 * 1024;

private:
    PendingRecords() = default;
    std::string journalText() const;
    bool writeJournal(const std::string& text);
    // Appends the lines to the rejected file; false (logged) when it cannot.
    bool keepRejected(const std::string& lines) const;

    std::string path_;
    ProgressRecordSet records_;
    bool journalHoldsRecords_ = false;
};
