#include "runtime/keyed/LogTable.h"

#include "runtime/keyed/FileCheck.h"
#include "runtime/keyed/KeyedFile.h"

#include <limits>
#include <sqlite3.h>
#include <stdexcept>

namespace kw::keyed {
namespace {

// After the file's schema check, a statement that does not prepare names a table that is not there.
int MapPrepareResult(int rc) {
    return rc == SQLITE_ERROR ? kInvalidFile : MapSqliteResult(rc);
}

} // namespace

void LogTable::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

LogTable::LogTable(KeyedFile& file, LogLayout layout) : file_(file), layout_(std::move(layout)) {
    LogCreateSql(layout_); // checks the names before any of them goes into SQL
    const std::string select = "SELECT " + LogColumnList(layout_) + " FROM " + layout_.table;
    getSql_ = select + " WHERE " + kOrderColumn + " = ?";
    lastSql_ = select + " ORDER BY " + kOrderColumn + " DESC LIMIT 1";
    fromSql_ = select + " WHERE " + kOrderColumn + " >= ? ORDER BY " + kOrderColumn;
    removeSql_ = "DELETE FROM " + layout_.table + " WHERE " + kOrderColumn + " = ?";
    insertSql_ = "INSERT INTO " + layout_.table + " (" + LogColumnList(layout_) + ") VALUES (?";
    for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
        insertSql_ += ", ?";
        if (layout_.columns[i].kind == ColumnKind::Text) {
            textValues_ |= std::uint64_t{1} << (i + 1);
        }
    }
    insertSql_ += ')';
    after_.resize(layout_.columns.size() + 1);
}

LogTable::~LogTable() {
    Release();
}

void LogTable::Release() {
    insert_.reset();
    get_.reset();
    last_.reset();
    remove_.reset();
    for (Statement& statement : after_) {
        statement.reset();
    }
}

sqlite3_stmt* LogTable::Prepare(Statement& slot, const std::string& sql, int& error) {
    error = kOk;
    if (file_.db_ == nullptr) {
        error = kFileNotOpen;
        return nullptr;
    }
    if (!slot) {
        sqlite3_stmt* statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(file_.db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            error = MapPrepareResult(rc);
            return nullptr;
        }
        slot.reset(statement);
    }
    return slot.get();
}

int LogTable::Exists(bool& exists) {
    exists = false;
    if (file_.db_ == nullptr) {
        return kFileNotOpen;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(file_.db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?",
                                -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, layout_.table.data(), static_cast<int>(layout_.table.size()),
                          SQLITE_STATIC);
        rc = sqlite3_step(statement);
        exists = rc == SQLITE_ROW;
    }
    sqlite3_finalize(statement);
    return MapSqliteResult(rc);
}

int LogTable::Create() {
    if (file_.db_ == nullptr) {
        return kFileNotOpen;
    }
    return file_.Exec(LogCreateSql(layout_).c_str());
}

int LogTable::Append(std::initializer_list<LogValue> values) {
    if (values.size() != layout_.columns.size() + 1) {
        throw std::invalid_argument("log table " + layout_.table + ": a value for each column");
    }
    int error = kOk;
    sqlite3_stmt* statement = insert_ ? insert_.get() : Prepare(insert_, insertSql_, error);
    if (statement == nullptr) {
        return error;
    }
    int index = 1;
    for (const LogValue& value : values) {
        if (value.isText_ != (((textValues_ >> (index - 1)) & 1U) != 0)) {
            sqlite3_clear_bindings(statement);
            throw std::invalid_argument("log table " + layout_.table + ": a value of another kind");
        }
        if (value.isText_) {
            sqlite3_bind_text(statement, index, value.text_.data(), static_cast<int>(value.text_.size()),
                              SQLITE_STATIC);
        } else {
            sqlite3_bind_int64(statement, index, value.number_);
        }
        ++index;
    }
    sqlite3_step(statement);
    error = MapSqliteResult(sqlite3_reset(statement));
    // The texts were not copied: nothing may point at them once the caller's values are gone.
    sqlite3_clear_bindings(statement);
    return error;
}

int LogTable::Remove(std::int64_t number) {
    int error = kOk;
    sqlite3_stmt* statement = remove_ ? remove_.get() : Prepare(remove_, removeSql_, error);
    if (statement == nullptr) {
        return error;
    }
    sqlite3_bind_int64(statement, 1, number);
    sqlite3_step(statement);
    return MapSqliteResult(sqlite3_reset(statement));
}

RowCursor LogTable::ReadOnce(const std::string& sql, const std::int64_t* number) {
    if (file_.db_ == nullptr) {
        return RowCursor(kFileNotOpen);
    }
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(file_.db_, sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        return RowCursor(MapPrepareResult(rc));
    }
    if (number != nullptr) {
        sqlite3_bind_int64(statement, 1, *number);
    }
    return RowCursor(statement);
}

RowCursor LogTable::Read(Statement& slot, bool& lent, const std::string& sql, const std::int64_t* number) {
    if (lent) {
        return ReadOnce(sql, number); // the kept statement still reads for another cursor
    }
    int error = kOk;
    sqlite3_stmt* statement = Prepare(slot, sql, error);
    if (statement == nullptr) {
        return RowCursor(error);
    }
    if (number != nullptr) {
        sqlite3_bind_int64(statement, 1, *number);
    }
    lent = true;
    return RowCursor(statement, &lent);
}

RowCursor LogTable::Get(std::int64_t number) {
    return Read(get_, getLent_, getSql_, &number);
}

RowCursor LogTable::Last() {
    return Read(last_, lastLent_, lastSql_, nullptr);
}

RowCursor LogTable::ReadFrom(std::int64_t first) {
    // A scan runs once per call: its statement goes with its cursor.
    return ReadOnce(fromSql_, &first);
}

RowCursor LogTable::ReadAll() {
    return ReadFrom(std::numeric_limits<std::int64_t>::min());
}

RowCursor LogTable::ReadColumns(std::initializer_list<std::string_view> columns) {
    std::string sql = std::string("SELECT ") + kOrderColumn;
    for (const std::string_view name : columns) {
        bool known = false;
        for (const LogColumn& column : layout_.columns) {
            known = known || column.name == name;
        }
        if (!known) {
            throw std::invalid_argument("log table " + layout_.table + ": no column " + std::string(name));
        }
        sql += ", ";
        sql += name;
    }
    sql += " FROM " + layout_.table + " ORDER BY " + kOrderColumn;
    return ReadOnce(sql, nullptr);
}

int LogTable::AnyAfter(std::int64_t number, int column, std::int64_t value, bool& found) {
    found = false;
    if (column < 1 || static_cast<std::size_t>(column) > layout_.columns.size()) {
        throw std::invalid_argument("log table " + layout_.table + ": no column " + std::to_string(column));
    }
    int error = kOk;
    Statement& slot = after_[static_cast<std::size_t>(column)];
    sqlite3_stmt* statement =
        slot ? slot.get()
             : Prepare(slot,
                       "SELECT 1 FROM " + layout_.table + " WHERE " + kOrderColumn + " > ?1 AND " +
                           layout_.columns[static_cast<std::size_t>(column) - 1].name + " = ?2",
                       error);
    if (statement == nullptr) {
        return error;
    }
    sqlite3_bind_int64(statement, 1, number);
    sqlite3_bind_int64(statement, 2, value);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    found = rc == SQLITE_ROW;
    return MapSqliteResult(rc);
}

} // namespace kw::keyed
