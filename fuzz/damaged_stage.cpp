// Fuzzes what start-up reads from a damaged data folder: any bytes as the progress database
// to salvage records from, and as the journal of records not yet written. Neither may crash or
// read out of bounds, and every record either gives back is one a play could have made.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/headless.h"
#include "engine/log.h"
#include "store/pending_records.h"
#include "store/record_salvage.h"

namespace {

std::string folder;

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

void requirePlausible(const ProgressRecordSet& records) {
    for (const auto& entry : records) {
        require(entry.second.plausible());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::startHeadless({});
    engine::setLogSink([](const std::string&) {});
    folder = engine::headlessDataDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProgressRecordSet found;
    RecordSalvage::findInBytes(data, size, found);
    requirePlausible(found);

    std::string stage = folder + "stage.damaged";
    std::ofstream(stage, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    requirePlausible(RecordSalvage::readAll(stage));

    std::string journal = folder + PendingRecords::kFileName;
    std::ofstream(journal, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    PendingRecords& pending = PendingRecords::instance();
    pending.open(journal);
    requirePlausible(pending.records());
    pending.close();
    return 0;
}
