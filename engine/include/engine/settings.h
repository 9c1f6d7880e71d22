// Settings: the persistent key-value store (int, bool, string).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/value.h"

namespace engine {

// One SQLite file in the writable directory; every write is committed at once, so a crash
// never loses or tears a write. A damaged file is logged, set aside and read as empty.
class Settings {
public:
    static Settings& instance();
    ~Settings();

    // Opens (or reopens) the store at `path`; called by the engine at start-up.
    void open(const std::string& path);
    void close();
    const std::string& path() const;

    int getInt(const std::string& key, int defaultValue = 0) const;
    // A stored int of key outside lowest..highest reads as the reader's default (it is kept).
    void limitInt(const std::string& key, int lowest, int highest);
    void setInt(const std::string& key, int value);
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setBool(const std::string& key, bool value);
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    void setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;

    // Every stored key with its typed value (for state dumps).
    std::map<std::string, Value> entries() const;

private:
    Settings();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::map<std::string, std::pair<int, int>> limits_;
};

}  // namespace engine
