// PendingRecords: cleared levels the database could not take yet (busy past the timeout, a
// full disk), kept in memory and in a small journal beside it until a write succeeds.
#pragma once

#include <cstddef>
#include <string>

#include "store/progress_record.h"

class PendingRecords {
public:
    static PendingRecords& instance();

    // Takes the records that a journal left by an earlier run holds, and keeps room for the
    // journal on the disk so that it can still be written when the disk is full.
    void open(const std::string& journalPath);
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

private:
    PendingRecords() = default;
    std::string journalText() const;
    bool writeJournal(const std::string& text);

    std::string path_;
    ProgressRecordSet records_;
    bool journalHoldsRecords_ = false;
};
