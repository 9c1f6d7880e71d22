#include "screens/working_database.h"

#include <filesystem>

#include "common/common.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "store/database_file.h"
#include "store/pending_records.h"
#include "store/record_salvage.h"
#include "store/setting_keys.h"

namespace {

constexpr char kShippedDatabase[] = "Data.db";
constexpr char kWorkingDatabase[] = "stage";

// The first of name, name-2, name-3 ... that is free, so nothing set aside earlier is lost.
std::string freeName(const std::string& name) {
    std::string candidate = name;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(candidate, error); ++n) {
        candidate = name + "-" + std::to_string(n);
    }
    return candidate;
}

// Moves a database and the files SQLite keeps beside it to asidePath. A journal or
// write-ahead log left behind would be applied to the file that takes the old one's place.
void setAside(const std::string& path, const std::string& asidePath) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::error_code error;
        if (std::filesystem::exists(path + suffix, error)) {
            std::filesystem::rename(path + suffix, asidePath + suffix, error);
            if (error) {
                engine::log("cannot set aside %s%s: %s", path.c_str(), suffix,
                            error.message().c_str());
            }
        }
    }
}

void copyShippedDatabase(const std::string& path) {
    engine::Settings::instance().setString(setting::kDBKey, setting::kDBVersion);
    if (DatabaseFile::holdsProgressTable(
            engine::Files::instance().getBytesFromFile(kShippedDatabase))) {
        Common::copyFileToDoc(kShippedDatabase, kWorkingDatabase);
    } else {
        engine::log("%s is not a progress database, %s kept", kShippedDatabase, path.c_str());
    }
}

// Whether a whole progress database is to be replaced by the shipped one.
bool stampAsksForACopy(const std::string& path) {
    engine::Settings& settings = engine::Settings::instance();
    std::string stamp = settings.getString(setting::kDBKey, setting::kDBKeyDefault);
    if (stamp.empty()) {
        // No stamp beside a whole progress database: the settings were lost (a damaged store
        // reads as empty), not the database changed. The player's records stay.
        engine::log("%s kept, its version stamp was lost", path.c_str());
        settings.setString(setting::kDBKey, setting::kDBVersion);
        return false;
    }
    return stamp != setting::kDBVersion;
}

}  // namespace

WorkingDatabase::Outcome WorkingDatabase::prepare(const std::string& path) {
    Outcome outcome;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        setAside(path, path + ".stale");
        copyShippedDatabase(path);
        return outcome;
    }
    DatabaseFile::Verdict verdict = DatabaseFile::examine(path);
    switch (verdict.state) {
        case DatabaseFile::State::Whole:
            if (stampAsksForACopy(path)) {
                copyShippedDatabase(path);
            }
            break;
        case DatabaseFile::State::Unreadable:
            // Busy or out of reach is no verdict on the bytes: they stay as they are.
            engine::log("%s cannot be checked now (%s); kept as it is", path.c_str(),
                        verdict.detail.c_str());
            break;
        case DatabaseFile::State::Empty:
            // As SQLite makes it when it opens a missing file: nothing to keep.
            engine::log("%s is empty, copied again", path.c_str());
            std::filesystem::remove(path, error);
            setAside(path, path + ".stale");
            copyShippedDatabase(path);
            break;
        case DatabaseFile::State::Foreign:
        case DatabaseFile::State::Damaged: {
            // Kept aside rather than deleted, and every record still in it carried over.
            outcome.setAsideAs = freeName(path + ".damaged");
            engine::log("%s is %s (%s), set aside as %s", path.c_str(),
                        verdict.state == DatabaseFile::State::Damaged ? "damaged"
                                                                      : "not a progress database",
                        verdict.detail.c_str(), outcome.setAsideAs.c_str());
            setAside(path, outcome.setAsideAs);
            ProgressRecordSet saved = RecordSalvage::readAll(outcome.setAsideAs);
            PendingRecords& pending = PendingRecords::instance();
            for (const auto& entry : saved) {
                pending.add(entry.second);
            }
            // Journalled before the copy: a crash from here on still has them.
            pending.save();
            outcome.salvaged = saved.size();
            copyShippedDatabase(path);
            break;
        }
    }
    return outcome;
}
