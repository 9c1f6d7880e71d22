#include "screens/working_database.h"

#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "common/common.h"
#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/guarded_database.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "store/database_file.h"
#include "store/pending_records.h"
#include "store/record_salvage.h"
#include "store/setting_keys.h"

namespace {

constexpr char kShippedDatabase[] = "Data.db";
constexpr char kWorkingDatabase[] = "stage";
// The files SQLite keeps beside a database.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

void removeFamily(const std::string& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    for (const char* suffix : kCompanions) {
        std::filesystem::remove(path + suffix, error);
    }
}

// The numbers n of the copies path.damaged.n set aside so far.
std::set<int> asideNumbers(const std::string& path) {
    std::filesystem::path whole(path);
    std::string prefix = whole.filename().string() + ".damaged.";
    std::set<int> numbers;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(whole.parent_path(), error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        std::string digits = name.substr(prefix.size());
        if (!digits.empty() && digits.size() < 9 &&
            digits.find_first_not_of("0123456789") == std::string::npos) {
            numbers.insert(std::stoi(digits));
        }
    }
    return numbers;
}

// The next free path.damaged.n; the oldest copies go so that at most kKeptAside stay.
std::string nextAsideName(const std::string& path) {
    std::set<int> numbers = asideNumbers(path);
    int next = numbers.empty() ? 1 : *numbers.rbegin() + 1;
    while (static_cast<int>(numbers.size()) >= WorkingDatabase::kKeptAside) {
        std::string oldest = path + ".damaged." + std::to_string(*numbers.begin());
        engine::log("%s dropped, the oldest of %d copies set aside", oldest.c_str(),
                    WorkingDatabase::kKeptAside);
        removeFamily(oldest);
        numbers.erase(numbers.begin());
    }
    return path + ".damaged." + std::to_string(next);
}

// Moves a database and the files SQLite keeps beside it to asidePath. A journal or
// write-ahead log left behind would be applied to the file that takes the old one's place.
// A link is moved, never what it points to.
void setAside(const std::string& path, const std::string& asidePath) {
    std::error_code error;
    std::filesystem::rename(path, asidePath, error);
    for (const char* suffix : kCompanions) {
        std::string companion = path + suffix;
        if (engine::DataFile::kindOf(companion) != engine::DataFile::Kind::Absent) {
            std::filesystem::rename(companion, asidePath + suffix, error);
            if (error) {
                engine::log("cannot set aside %s: %s", companion.c_str(), error.message().c_str());
            }
        }
    }
}

// The first of the database and its companions that is there but is not a plain file.
std::string firstNotPlain(const std::string& path) {
    if (engine::DataFile::kindOf(path) == engine::DataFile::Kind::Other) {
        return path;
    }
    for (const char* suffix : kCompanions) {
        if (engine::DataFile::kindOf(path + suffix) == engine::DataFile::Kind::Other) {
            return path + suffix;
        }
    }
    return "";
}

// Whether a whole progress database holds at least one record.
bool holdsRecords(const std::string& path) {
    sqlite3* db = nullptr;
    bool holds = true;  // when in doubt, the file is the player's
    if (sqlite3_open_v2(path.c_str(), &db, engine::guardedOpenFlags(SQLITE_OPEN_READONLY),
                        nullptr) == SQLITE_OK) {
        engine::guardConnection(db);
        sqlite3_stmt* any = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT 1 FROM info LIMIT 1", -1, &any, nullptr) == SQLITE_OK) {
            int step = sqlite3_step(any);
            holds = step != SQLITE_DONE;
        }
        sqlite3_finalize(any);
    }
    sqlite3_close(db);
    return holds;
}

// The stamp says which shipped database the file was copied from; it is written only once a
// copy is in place, so a copy that failed is made again at the next start.
void copyShippedDatabase(const std::string& path, const DatabaseFile::Schema& shipped) {
    if (!DatabaseFile::holdsProgressTable(shipped)) {
        engine::log("%s is not a progress database, %s kept", kShippedDatabase, path.c_str());
        return;
    }
    Common::copyFileToDoc(kShippedDatabase, kWorkingDatabase);
    if (DatabaseFile::examine(path, shipped).state == DatabaseFile::State::Whole) {
        engine::Settings::instance().setString(setting::kDBKey, setting::kDBVersion);
    } else {
        engine::log("%s could not be put in place; tried again at the next start", path.c_str());
    }
}

// A stamp that is lost (a damaged settings store reads as empty) or other than this version's
// says something about the settings, not about the player's records: a database that holds
// some is kept, and only one without any is replaced.
void checkStamp(const std::string& path, const DatabaseFile::Schema& shipped) {
    engine::Settings& settings = engine::Settings::instance();
    std::string stamp = settings.getString(setting::kDBKey, setting::kDBKeyDefault);
    if (stamp == setting::kDBVersion) {
        return;
    }
    if (!holdsRecords(path)) {
        copyShippedDatabase(path, shipped);
        return;
    }
    if (stamp.empty()) {
        engine::log("%s kept, its version stamp was lost", path.c_str());
    } else {
        engine::log("%s kept with its records, its version stamp read \"%.40s\"", path.c_str(),
                    stamp.c_str());
    }
    settings.setString(setting::kDBKey, setting::kDBVersion);
}

// Kept aside rather than deleted, and every record still in it carried over.
void setAsideAndSalvage(const std::string& path, const std::string& why,
                        const DatabaseFile::Schema& shipped, WorkingDatabase::Outcome& outcome) {
    outcome.setAsideAs = nextAsideName(path);
    engine::log("%s is %s, set aside as %s", path.c_str(), why.c_str(), outcome.setAsideAs.c_str());
    setAside(path, outcome.setAsideAs);
    ProgressRecordSet saved = RecordSalvage::readAll(outcome.setAsideAs);
    PendingRecords& pending = PendingRecords::instance();
    for (const auto& entry : saved) {
        pending.add(entry.second);
    }
    // Journalled before the copy: a crash from here on still has them.
    pending.save();
    outcome.salvaged = saved.size();
    copyShippedDatabase(path, shipped);
}

}  // namespace

WorkingDatabase::Outcome WorkingDatabase::prepare(const std::string& path) {
    Outcome outcome;
    std::error_code error;
    DatabaseFile::Schema shipped =
        DatabaseFile::schemaOf(engine::Files::instance().getBytesFromFile(kShippedDatabase));
    std::string strange = firstNotPlain(path);
    if (!strange.empty()) {
        // A link would take the clears elsewhere, a FIFO would hold the start for good.
        setAsideAndSalvage(path, "refused (" + strange + " is not a plain file)", shipped, outcome);
        return outcome;
    }
    if (engine::DataFile::kindOf(path) == engine::DataFile::Kind::Absent) {
        setAside(path, path + ".stale");
        copyShippedDatabase(path, shipped);
        return outcome;
    }
    DatabaseFile::Verdict verdict = DatabaseFile::examine(path, shipped);
    switch (verdict.state) {
        case DatabaseFile::State::Whole:
            checkStamp(path, shipped);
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
            copyShippedDatabase(path, shipped);
            break;
        case DatabaseFile::State::Foreign:
            setAsideAndSalvage(path, "not a progress database (" + verdict.detail + ")", shipped,
                               outcome);
            break;
        case DatabaseFile::State::Damaged:
            setAsideAndSalvage(path, "damaged (" + verdict.detail + ")", shipped, outcome);
            break;
    }
    return outcome;
}
