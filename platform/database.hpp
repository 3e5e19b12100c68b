#pragma once
// The file database: SQLite stands in for the original engine. A database is one file; its
// tables are reached through record sets (an updatable cursor over a table, or a read-only
// one over a query). Texts are Windows-1252 inside the system and UTF-8 in the file. No
// criterion text is ever assembled from caller data: lookups bind their values.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace kr::platform::db {

// A cell: text, or Null (an empty database cell).
using Value = std::optional<std::string>;

// Error numbers of the database layer.
namespace err {
inline constexpr std::int32_t NoCurrentRecord = 3021;
inline constexpr std::int32_t FileNotFound = 3024;
inline constexpr std::int32_t NotUpdating = 3020;
inline constexpr std::int32_t TableNotFound = 3078;
inline constexpr std::int32_t AlreadyExists = 3204;
inline constexpr std::int32_t Locked = 3260;
inline constexpr std::int32_t ItemNotFound = 3265;
inline constexpr std::int32_t NotADatabase = 3343;
inline constexpr std::int32_t Generic = 3146;
}  // namespace err

class Recordset;

// How long a statement waits for a lock another connection holds before it fails with Locked.
inline constexpr std::chrono::milliseconds kBusyWait{10000};

class Database {
public:
    // Creates a new database file; an existing file is an error. The locale text (for
    // example ";LANGID=0x041D;CP=1252;COUNTRY=0") is accepted.
    static std::unique_ptr<Database> create(std::string_view path, std::string_view locale = {},
                                            std::chrono::milliseconds busyWait = kBusyWait);
    // Opens an existing database file (shared, read-write).
    static std::unique_ptr<Database> open(std::string_view path, std::chrono::milliseconds busyWait = kBusyWait);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a statement that takes no parameters (CREATE TABLE and the like).
    void execute(std::string_view sql);
    // Runs a statement with bound parameters ("?" in the text).
    void execute(std::string_view sql, const std::vector<Value>& params);
    bool hasTable(std::string_view table);

    // An updatable record set over a whole table, in storage order.
    std::unique_ptr<Recordset> openTable(std::string_view table);
    // A read-only record set over a query; parameters bind to its "?" marks.
    std::unique_ptr<Recordset> openQuery(std::string_view sql, const std::vector<Value>& params = {});

    // One immediate transaction: other writers wait until it ends.
    void beginImmediate();
    // Raises when the transaction could not be made durable; it is then still open.
    void commit();
    void rollback();

    // How long the next statements wait for a lock another connection holds.
    void setBusyWait(std::chrono::milliseconds wait) { busyWait_ = wait; }

    // The rowid of the row this connection inserted last, and the rows the last statement
    // changed.
    std::int64_t lastInsertRowid() const;
    std::int64_t changes() const;

    void close();
    sqlite3* handle() const { return db_; }

private:
    Database(sqlite3* db, std::chrono::milliseconds busyWait);
    static int busy(void* self, int count);
    sqlite3* db_;
    std::chrono::milliseconds busyWait_;
    std::chrono::steady_clock::time_point busySince_{};
    std::uint32_t jitter_;
};

class Recordset {
public:
    ~Recordset();
    bool eof() const { return pos_ >= rows_.size(); }
    bool bof() const { return rows_.empty(); }
    std::size_t recordCount() const { return rows_.size(); }
    void moveFirst();
    void moveNext();
    void moveLast();

    const std::vector<std::string>& columns() const { return columns_; }
    // The current record's cell (column names compare case-insensitively).
    Value field(std::string_view column) const;
    // Moves to the first record whose column equals the value (bound, never a criterion
    // text); false and no move when there is none.
    bool findFirst(std::string_view column, const Value& value);

    // Editing: edit() or addNew(), then setField() for each cell, then update().
    void edit();
    void addNew();
    void setField(std::string_view column, const Value& value);
    void update();
    void cancelUpdate() { mode_ = Mode::None; }

private:
    friend class Database;
    Recordset(Database& db, std::string table, bool updatable);
    std::size_t columnIndex(std::string_view column) const;
    const std::vector<Value>& current() const;

    enum class Mode { None, Edit, Add };
    Database& db_;
    std::string table_;
    bool updatable_;
    std::vector<std::string> columns_;
    std::vector<std::int64_t> rowids_;
    std::vector<std::vector<Value>> rows_;
    std::size_t pos_ = 0;
    Mode mode_ = Mode::None;
    std::vector<Value> pending_;
    std::vector<bool> touched_;
};

}  // namespace kr::platform::db
