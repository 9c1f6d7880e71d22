// Settings: one SQLite file, one row per key, every write its own committed transaction.
#include "engine/settings.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/data_file.h"
#include "engine/files.h"
#include "engine/guarded_database.h"
#include "engine/log.h"
#include "settings_salvage.h"

namespace engine {

namespace {

// Stored type tags; the value column keeps SQLite's own INTEGER / TEXT.
constexpr const char* kIntType = "int";
// SQLite has no boolean type, so a bool is stored as INTEGER 0 or 1 and this tag tells it from an
// int on loading.
constexpr const char* kBoolType = "bool";
constexpr const char* kStringType = "string";

// Longer keys and values are refused on write and skipped on reading: no setting the game
// writes comes near it, and one that size is damage or mischief.
constexpr size_t kLongestValue = 64 * 1024;

// Only an answer about the file itself makes it damaged. A busy, unreadable or full file is
// the player's store all the same and stays where it is.
bool isDamage(int result) {
    // Extended codes carry detail above the low byte: 267 masks to 11, SQLITE_CORRUPT, while 261
    // masks to 5, SQLITE_BUSY, which is not damage.
    int primary = result & 0xFF;
    // SQLITE_ERROR on the store's own statements: a table that is not the store's.
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

bool fileExists(const std::string& path) {
    return DataFile::kindOf(path) != DataFile::Kind::Absent;
}

// Moves a damaged store out of the way so the game starts with an empty one and the old
// bytes stay on disk for anyone who wants to look at them; a link is moved, never what it
// points to. Where it went, or "" when it could not be kept.
std::string setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        std::string target = path + ".damaged-" + std::to_string(n);
        if (fileExists(target)) {
            continue;
        }
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            log("Settings: could not move the damaged store %s aside", path.c_str());
            std::remove(path.c_str());
            return "";
        }
        // A journal left next to it belongs to the damaged file, not to the new one.
        std::string journal = path + "-journal";
        if (fileExists(journal)) {
            std::rename(journal.c_str(), (target + "-journal").c_str());
        }
        log("Settings: damaged store moved to %s; starting empty", target.c_str());
        return target;
    }
    std::remove(path.c_str());
    return "";
}

}  // namespace

struct Settings::Impl {
    enum class Opened { Ok, Damaged, Failed };

    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::map<std::string, Value> values;
    // Set by the first failure while opening: whether it says the file is damaged.
    bool damaged = false;

    ~Impl() { closeDatabase(); }

    void closeDatabase() {
        // Finalized before the close, because sqlite3_close refuses while a statement is alive.
        // The nulled pointers make a repeated call do nothing.
        if (upsert) {
            sqlite3_finalize(upsert);
            upsert = nullptr;
        }
        if (db) {
            sqlite3_close(db);
            db = nullptr;
        }
    }

    // Notes whether the failure SQLite just reported makes the file damaged.
    bool failed() {
        // Must run before any further SQLite call on db that could replace the error code. The
        // constant false lets callers end with "return failed()".
        damaged = isDamage(sqlite3_extended_errcode(db));
        return false;
    }

    bool exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            log("Settings: %s failed: %s", sql, error ? error : sqlite3_errmsg(db));
            sqlite3_free(error);
            return failed();
        }
        return true;
    }

    // Opens the file and reads every row.
    Opened openDatabase() {
        damaged = false;
        if (sqlite3_open_v2(path.c_str(), &db,
                            guardedOpenFlags(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE),
                            nullptr) != SQLITE_OK) {
            log("Settings: cannot open %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : "");
            return Opened::Failed;
        }
        guardConnection(db);
        sqlite3_busy_timeout(db, 2000);
        // Rollback journal with full syncs: a write either happened completely or not at all.
        if (!exec("PRAGMA journal_mode=DELETE") || !exec("PRAGMA synchronous=FULL") ||
            !exec("CREATE TABLE IF NOT EXISTS settings("
                  "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)") ||
            !checkIntegrity() || !load()) {
            return damaged ? Opened::Damaged : Opened::Failed;
        }
        if (sqlite3_prepare_v2(db,
                               "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                               "ON CONFLICT(key) DO UPDATE SET type = ?2, value = ?3",
                               -1, &upsert, nullptr) != SQLITE_OK) {
            log("Settings: cannot prepare the write: %s", sqlite3_errmsg(db));
            failed();
            return damaged ? Opened::Damaged : Opened::Failed;
        }
        return Opened::Ok;
    }

    bool checkIntegrity() {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) {
            log("Settings: integrity check failed: %s", sqlite3_errmsg(db));
            return failed();
        }
        int step = sqlite3_step(check);
        bool ok = false;
        if (step == SQLITE_ROW) {
            const unsigned char* answer = sqlite3_column_text(check, 0);
            ok = answer && std::string(reinterpret_cast<const char*>(answer)) == "ok";
            damaged = !ok;
        } else {
            failed();
        }
        if (!ok) {
            log("Settings: integrity check of %s failed: %s", path.c_str(),
                step == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0))
                                   : sqlite3_errmsg(db));
        }
        sqlite3_finalize(check);
        return ok;
    }

    bool load() {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &query, nullptr) !=
            SQLITE_OK) {
            log("Settings: cannot read %s: %s", path.c_str(), sqlite3_errmsg(db));
            return failed();
        }
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(query, 1));
            if (!key || !type) {
                continue;
            }
            std::string kind = type;
            if (sqlite3_column_bytes(query, 0) > static_cast<int>(kLongestValue) ||
                sqlite3_column_bytes(query, 2) > static_cast<int>(kLongestValue)) {
                log("Settings: a key or value of over %zu bytes; read as absent", kLongestValue);
                continue;
            }
            if (kind == kIntType) {
                sqlite3_int64 number = sqlite3_column_int64(query, 2);
                if (number < INT32_MIN || number > INT32_MAX) {
                    log("Settings: key %s holds %lld, no int; read as absent", key,
                        static_cast<long long>(number));
                    continue;
                }
                values[key] = Value(static_cast<int>(number));
            } else if (kind == kBoolType) {
                values[key] = Value(sqlite3_column_int(query, 2) != 0);
            } else if (kind == kStringType) {
                const unsigned char* text = sqlite3_column_text(query, 2);
                int bytes = sqlite3_column_bytes(query, 2);
                values[key] =
                    Value(text ? std::string(reinterpret_cast<const char*>(text), bytes) : "");
            } else {
                log("Settings: key %s has an unknown type %s; ignored", key, type);
            }
        }
        if (rc != SQLITE_DONE) {
            log("Settings: reading %s failed: %s", path.c_str(), sqlite3_errmsg(db));
            failed();
            sqlite3_finalize(query);
            values.clear();
            return false;
        }
        sqlite3_finalize(query);
        return true;
    }

    // Updates the map first and then the file. If the file write fails, the new value still holds
    // until the store is closed, while the failure is only logged.
    void write(const std::string& key, const Value& value) {
        // Ints and bools count as zero bytes, so for them only the key can be too long. A refused
        // write leaves the earlier value in place.
        size_t bytes =
            std::max(key.size(),
                     value.getType() == Value::Type::String ? value.asString().size() : size_t{0});
        if (bytes > kLongestValue) {
            log("Settings: %zu bytes are more than a key or value may hold (%zu); not stored",
                bytes, kLongestValue);
            return;
        }
        values[key] = value;
        // No prepared statement means memory-only operation: the map already has the value.
        if (!upsert) {
            return;
        }
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The type tags below are constants that
        // outlive the statement, so SQLITE_STATIC is enough for them.
        sqlite3_bind_text(upsert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        switch (value.getType()) {
            case Value::Type::Bool:
                sqlite3_bind_text(upsert, 2, kBoolType, -1, SQLITE_STATIC);
                sqlite3_bind_int(upsert, 3, value.asBool() ? 1 : 0);
                break;
            case Value::Type::String: {
                std::string text = value.asString();
                sqlite3_bind_text(upsert, 2, kStringType, -1, SQLITE_STATIC);
                sqlite3_bind_text(upsert, 3, text.c_str(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
            default:
                sqlite3_bind_text(upsert, 2, kIntType, -1, SQLITE_STATIC);
                sqlite3_bind_int(upsert, 3, value.asInt());
                break;
        }
        if (sqlite3_step(upsert) != SQLITE_DONE) {
            log("Settings: writing %s failed: %s", key.c_str(), sqlite3_errmsg(db));
        }
        // A stepped statement must be reset before it accepts new bindings, and this has to happen
        // after a failed step too.
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
        Files::instance().syncWritable();
    }
};

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

Settings::Settings() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, so its destructor can be called and close the
// database.
Settings::~Settings() = default;

void Settings::open(const std::string& path) {
    close();
    impl_->path = path;
    // A link in the store's place is refused: its target lies outside the data folder.
    bool linked = DataFile::kindOf(path) == DataFile::Kind::Other;
    if (linked) {
        log("Settings: %s is not a plain file; refused", path.c_str());
    }
    Impl::Opened opened = linked ? Impl::Opened::Damaged : impl_->openDatabase();
    if (opened == Impl::Opened::Ok) {
        return;
    }
    impl_->closeDatabase();
    impl_->values.clear();
    if (opened == Impl::Opened::Damaged && fileExists(path)) {
        std::string aside = setAside(path);
        if (impl_->openDatabase() == Impl::Opened::Ok) {
            // Every key still readable in the damaged file is carried over.
            std::map<std::string, Value> saved = SettingsSalvage::readAll(aside, kLongestValue);
            for (const auto& [key, value] : saved) {
                impl_->write(key, value);
            }
            if (!aside.empty()) {
                log("Settings: %zu keys saved from %s", saved.size(), aside.c_str());
            }
            return;
        }
        impl_->closeDatabase();
        impl_->values.clear();
    }
    log("Settings: %s cannot be used; values are kept in memory only", path.c_str());
}

void Settings::close() {
    impl_->closeDatabase();
    impl_->values.clear();
    impl_->path.clear();
}

// The reference is to a member that open() and close() change; it is empty after close().
const std::string& Settings::path() const {
    return impl_->path;
}

int Settings::getInt(const std::string& key, int defaultValue) const {
    auto found = impl_->values.find(key);
    if (found == impl_->values.end()) {
        return defaultValue;
    }
    int value = found->second.asInt();
    auto range = limits_.find(key);
    if (range != limits_.end() && (value < range->second.first || value > range->second.second)) {
        return defaultValue;
    }
    return value;
}

void Settings::limitInt(const std::string& key, int lowest, int highest) {
    limits_[key] = {lowest, highest};
}

void Settings::setInt(const std::string& key, int value) {
    impl_->write(key, Value(value));
}

bool Settings::getBool(const std::string& key, bool defaultValue) const {
    auto found = impl_->values.find(key);
    return found == impl_->values.end() ? defaultValue : found->second.asBool();
}

void Settings::setBool(const std::string& key, bool value) {
    impl_->write(key, Value(value));
}

std::string Settings::getString(const std::string& key, const std::string& defaultValue) const {
    auto found = impl_->values.find(key);
    return found == impl_->values.end() ? defaultValue : found->second.asString();
}

void Settings::setString(const std::string& key, const std::string& value) {
    impl_->write(key, Value(value));
}

// Rows skipped while loading count as absent.
bool Settings::has(const std::string& key) const {
    return impl_->values.count(key) > 0;
}

// Returns a copy, so later writes do not show in it.
std::map<std::string, Value> Settings::entries() const {
    return impl_->values;
}

}  // namespace engine
