#include "platform/database.hpp"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "platform/files.hpp"
#include "text/ansi.hpp"
#include "text/error.hpp"
#include "text/vb.hpp"

namespace kr::platform::db {
namespace {

[[noreturn]] void fail(sqlite3* db, int rc) {
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::int32_t n = err::Generic;
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: n = err::NotADatabase; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: n = err::Locked; break;
    case SQLITE_CANTOPEN: n = err::FileNotFound; break;
    case SQLITE_FULL: n = kr::err::DiskFull; break;
    case SQLITE_READONLY:
    case SQLITE_PERM: n = kr::err::PermissionDenied; break;
    default: break;
    }
    raise(n, text::utf8ToAnsi(message));
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(db, rc);
}

// A table or column name as an SQL identifier (the statement text is converted as a whole).
std::string sqlName(std::string_view identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A prepared statement that finalises itself.
struct Statement {
    sqlite3* db;
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* d, std::string_view ansiSql) : db(d) {
        const std::string sql = text::ansiToUtf8(ansiSql);
        check(db, sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr));
    }
    ~Statement() { sqlite3_finalize(st); }
    void bind(const std::vector<Value>& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int k = static_cast<int>(i) + 1;
            if (!params[i]) {
                check(db, sqlite3_bind_null(st, k));
            } else {
                const std::string u = text::ansiToUtf8(*params[i]);
                check(db, sqlite3_bind_text(st, k, u.data(), static_cast<int>(u.size()), SQLITE_TRANSIENT));
            }
        }
    }
    bool step() {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db, rc);
    }
    Value column(int i) const {
        if (sqlite3_column_type(st, i) == SQLITE_NULL) return std::nullopt;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return text::utf8ToAnsi(std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))));
    }
};

sqlite3* openFile(std::string_view path, int flags) {
    const std::string host = files::HostPath(path).string();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(host.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        raise(rc == SQLITE_CANTOPEN ? err::FileNotFound : err::Generic, message);
    }
    return db;
}

}  // namespace

Database::Database(sqlite3* db, std::chrono::milliseconds busyWait)
    : db_(db),
      busyWait_(busyWait),
      jitter_(static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this))) {
    sqlite3_busy_handler(db_, &Database::busy, this);
}

// Waits for a lock in short, uneven steps until busyWait_ has passed. The engine's own timeout
// looks again only every 100 ms after a while: among many programs writing one file, a few then
// miss every free moment until they give up, while the others take turns.
int Database::busy(void* self, int count) {
    using namespace std::chrono;
    auto* d = static_cast<Database*>(self);
    const auto now = steady_clock::now();
    if (count == 0) d->busySince_ = now;
    const auto left = d->busyWait_ - duration_cast<microseconds>(now - d->busySince_);
    if (left <= microseconds::zero()) return 0;
    d->jitter_ = d->jitter_ * 1664525u + 1013904223u;
    const microseconds step(500 + (d->jitter_ >> 8) % 4500);
    std::this_thread::sleep_for(std::min<microseconds>(step, duration_cast<microseconds>(left)));
    return 1;
}

std::unique_ptr<Database> Database::create(std::string_view path, std::string_view /*locale*/,
                                           std::chrono::milliseconds busyWait) {
    if (files::HostPath(path).empty()) raise(kr::err::BadFileName);
    std::error_code ec;
    if (std::filesystem::exists(files::HostPath(path), ec)) raise(err::AlreadyExists, "Database already exists.");
    std::unique_ptr<Database> d(new Database(openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), busyWait));
    // Make the file a database at once, so that it is one even before its first table.
    d->execute("PRAGMA user_version = 1");
    return d;
}

std::unique_ptr<Database> Database::open(std::string_view path, std::chrono::milliseconds busyWait) {
    // Only an ordinary file: the engine would open a pipe or a device as readily, and wait on it.
    if (!files::IsFile(path)) raise(err::FileNotFound, "Could not find file '" + std::string(path) + "'.");
    std::unique_ptr<Database> d(new Database(openFile(path, SQLITE_OPEN_READWRITE), busyWait));
    Statement probe(d->db_, "PRAGMA schema_version");
    probe.step();
    return d;
}

Database::~Database() { close(); }

void Database::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Database::execute(std::string_view sql) { execute(sql, {}); }

void Database::execute(std::string_view sql, const std::vector<Value>& params) {
    Statement st(db_, sql);
    st.bind(params);
    while (st.step()) {
    }
}

bool Database::hasTable(std::string_view table) {
    Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    st.bind({std::string(table)});
    return st.step();
}

std::unique_ptr<Recordset> Database::openTable(std::string_view table) {
    if (!hasTable(table)) raise(err::TableNotFound, "Table '" + std::string(table) + "' not found.");
    std::unique_ptr<Recordset> rs(new Recordset(*this, std::string(table), true));
    Statement st(db_, "SELECT rowid, * FROM " + sqlName(table) + " ORDER BY rowid");
    const int n = sqlite3_column_count(st.st);
    for (int i = 1; i < n; ++i) rs->columns_.push_back(text::utf8ToAnsi(sqlite3_column_name(st.st, i)));
    while (st.step()) {
        rs->rowids_.push_back(sqlite3_column_int64(st.st, 0));
        std::vector<Value> row;
        for (int i = 1; i < n; ++i) row.push_back(st.column(i));
        rs->rows_.push_back(std::move(row));
    }
    return rs;
}

std::unique_ptr<Recordset> Database::openQuery(std::string_view sql, const std::vector<Value>& params) {
    std::unique_ptr<Recordset> rs(new Recordset(*this, {}, false));
    Statement st(db_, sql);
    st.bind(params);
    const int n = sqlite3_column_count(st.st);
    for (int i = 0; i < n; ++i) rs->columns_.push_back(text::utf8ToAnsi(sqlite3_column_name(st.st, i)));
    while (st.step()) {
        std::vector<Value> row;
        for (int i = 0; i < n; ++i) row.push_back(st.column(i));
        rs->rows_.push_back(std::move(row));
    }
    return rs;
}

void Database::beginImmediate() { execute("BEGIN IMMEDIATE"); }
void Database::commit() { execute("COMMIT"); }
void Database::rollback() {
    if (db_ && !sqlite3_get_autocommit(db_)) execute("ROLLBACK");
}

std::int64_t Database::lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

// ---- Recordset ----

Recordset::Recordset(Database& db, std::string table, bool updatable)
    : db_(db), table_(std::move(table)), updatable_(updatable) {}

Recordset::~Recordset() = default;

void Recordset::moveFirst() {
    pos_ = 0;
    mode_ = Mode::None;
}
void Recordset::moveNext() {
    if (eof()) raise(err::NoCurrentRecord, "No current record.");
    ++pos_;
    mode_ = Mode::None;
}
void Recordset::moveLast() {
    pos_ = rows_.empty() ? 0 : rows_.size() - 1;
    mode_ = Mode::None;
}

std::size_t Recordset::columnIndex(std::string_view column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (vb::TextEquals(columns_[i], column)) return i;
    raise(err::ItemNotFound, "Item not found in this collection.");
}

const std::vector<Value>& Recordset::current() const {
    if (eof()) raise(err::NoCurrentRecord, "No current record.");
    return rows_[pos_];
}

Value Recordset::field(std::string_view column) const {
    const std::size_t i = columnIndex(column);
    if (mode_ != Mode::None && touched_[i]) return pending_[i];
    if (mode_ == Mode::Add) return std::nullopt;
    return current()[i];
}

bool Recordset::findFirst(std::string_view column, const Value& value) {
    const std::size_t i = columnIndex(column);
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r][i] == value) {
            pos_ = r;
            mode_ = Mode::None;
            return true;
        }
    return false;
}

void Recordset::edit() {
    if (!updatable_) raise(3027, "Cannot update. Database or object is read-only.");
    pending_ = current();
    touched_.assign(columns_.size(), false);
    mode_ = Mode::Edit;
}

void Recordset::addNew() {
    if (!updatable_) raise(3027, "Cannot update. Database or object is read-only.");
    pending_.assign(columns_.size(), std::nullopt);
    touched_.assign(columns_.size(), false);
    mode_ = Mode::Add;
}

void Recordset::setField(std::string_view column, const Value& value) {
    if (mode_ == Mode::None) raise(err::NotUpdating, "Update or CancelUpdate without AddNew or Edit.");
    const std::size_t i = columnIndex(column);
    pending_[i] = value;
    touched_[i] = true;
}

void Recordset::update() {
    if (mode_ == Mode::None) raise(err::NotUpdating, "Update or CancelUpdate without AddNew or Edit.");
    std::vector<Value> params;
    std::string sql;
    if (mode_ == Mode::Edit) {
        sql = "UPDATE " + sqlName(table_) + " SET ";
        bool first = true;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (!touched_[i]) continue;
            sql += (first ? "" : ", ") + sqlName(columns_[i]) + " = ?";
            params.push_back(pending_[i]);
            first = false;
        }
        if (first) {
            mode_ = Mode::None;
            return;
        }
        sql += " WHERE rowid = ?";
        params.push_back(std::to_string(rowids_[pos_]));
        db_.execute(sql, params);
        rows_[pos_] = pending_;
    } else {
        std::string names, marks;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (!touched_[i]) continue;
            names += (names.empty() ? "" : ", ") + sqlName(columns_[i]);
            marks += marks.empty() ? "?" : ", ?";
            params.push_back(pending_[i]);
        }
        sql = names.empty() ? "INSERT INTO " + sqlName(table_) + " DEFAULT VALUES"
                            : "INSERT INTO " + sqlName(table_) + " (" + names + ") VALUES (" + marks + ")";
        db_.execute(sql, params);
        rowids_.push_back(sqlite3_last_insert_rowid(db_.handle()));
        rows_.push_back(pending_);
    }
    mode_ = Mode::None;
}

}  // namespace kr::platform::db
