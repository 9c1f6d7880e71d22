// SQLiteHelper: the one open connection to the progress database.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "engine/value.h"

struct sqlite3;

// A result row: column name -> value.
using Row = std::unordered_map<std::string, engine::Value>;
using RowList = std::vector<Row>;

// The integer in `column` of a row; 0 where the row has no such column.
inline int intColumn(const Row& row, const std::string& column) {
    auto found = row.find(column);
    return found == row.end() ? 0 : found->second.asInt();
}

class SQLiteHelper : public engine::Object {
public:
    // Opens the file and becomes the process-wide instance.
    explicit SQLiteHelper(const std::string& path);
    ~SQLiteHelper() override;

    // The process-wide instance, or null; never creates one.
    static SQLiteHelper* getInstance();

    void initWithPath(const std::string& path);
    RowList performQuery(const std::string& sql);
    void insert(Row values, const std::string& table);
    void update(Row values, Row where, const std::string& table);
    void remove(Row where, const std::string& table);
    // Not encryption: the progress database is plain text, and the shipped Data.db and every
    // player's stage file rely on it. These are the one place a transform of the stored text
    // would go, every value written passing through encrypt and every text column read
    // through decrypt; both hand the text back unchanged.
    static std::string encrypt(std::string text);
    static std::string decrypt(std::string text);

    // Whether the last statement failed (an empty list alone does not tell a failed query
    // from one that matched nothing).
    bool lastStatementFailed() const { return lastFailed_; }
    // Runs `work` in one write transaction, committed when work returns true and rolled back
    // otherwise; true when it was committed.
    [[nodiscard]] bool inTransaction(const std::function<bool()>& work);

    // How long a statement waits for another connection to let go of the file.
    static constexpr int kBusyTimeoutMs = 1000;

private:
    // Runs sql with `values` bound to its parameters in order.
    RowList performQuery(const std::string& sql, const std::vector<engine::Value>& values);
    // A change to the stored rows, brought to lasting storage where the folder only mirrors it.
    void performWrite(const std::string& sql, const std::vector<engine::Value>& values);

    // After a statement ran out of time on a busy file, the next ones do not wait again
    // until one succeeds: a screen that asks a hundred questions is not frozen a hundred times.
    void noteResult(int result);

    sqlite3* db_ = nullptr;
    bool lastFailed_ = false;
    bool waitedInVain_ = false;
};
