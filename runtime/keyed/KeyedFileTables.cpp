// The file as a whole: its schema version, its rows as stored, a read over every table.
#include "runtime/keyed/FileCheck.h"
#include "runtime/keyed/KeyedFile.h"

#include <sqlite3.h>
#include <stdexcept>

namespace kw::keyed {

// Reads user_version straight from the file. The result stays 0 when the file is closed or the
// query fails.
int KeyedFile::SchemaVersion(std::int32_t& version) {
    version = 0;
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &statement, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        version = static_cast<std::int32_t>(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    return Set(MapSqliteResult(rc));
}

int KeyedFile::SetSchemaVersion(std::int32_t version) {
    // Writing the version goes through the same gate as any other write.
    if (const int error = BeforeWrite(); error != kOk) {
        return Set(error);
    }
    return Set(Exec(("PRAGMA user_version = " + std::to_string(version)).c_str()));
}

RowCursor KeyedFile::ReadStored(std::initializer_list<std::string_view> columns) {
    // The order column is the INTEGER PRIMARY KEY, so rows come back in the order of their stored
    // keys.
    return ReadStoredWhere(" FROM " + layout_.layout.table + " ORDER BY " + kOrderColumn, columns, nullptr);
}

// Only rows whose first key field equals `first` are read. An unknown key index throws instead of
// returning an error code.
RowCursor KeyedFile::ReadStoredOnKey(std::size_t key, std::int64_t first,
                                     std::initializer_list<std::string_view> columns) {
    if (key >= layout_.keyFields.size()) {
        throw std::invalid_argument("keyed file: no key " + std::to_string(key));
    }
    const KeyDef& def = layout_.layout.keys[key];
    // Named, so that the rows come in the key's order without a sort of their own.
    std::string from = " FROM " + layout_.layout.table + " INDEXED BY " + def.name + " WHERE " +
                       def.fields.front() + " = ?1 ORDER BY ";
    // Each field is followed by ", " and the order column closes the list, so a key (A, B) gives
    // "ORDER BY A, B, " plus the order column.
    for (const std::string& field : def.fields) {
        from += field + ", ";
    }
    return ReadStoredWhere(from + kOrderColumn, columns, &first);
}

RowCursor KeyedFile::ReadStoredWhere(const std::string& from, std::initializer_list<std::string_view> columns,
                                     const std::int64_t* first) {
    std::string sql = "SELECT ";
    // Each column must be a layout field or the order column before its name goes into the SQL
    // text; any other name throws.
    for (const std::string_view column : columns) {
        bool known = column == kOrderColumn;
        for (const FieldDef& field : layout_.layout.fields) {
            known = known || field.name == column;
        }
        if (!known) {
            throw std::invalid_argument("keyed file: no column " + std::string(column));
        }
        // "SELECT " is 7 characters long, so the separator is left out only before the first
        // column.
        sql += sql.size() > 7 ? ", " : "";
        sql += column;
    }
    sql += from;
    // Column names are checked before the open state, so a bad name throws even on a closed file.
    if (db_ == nullptr) {
        return RowCursor(Set(kFileNotOpen));
    }
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        // Here too a plain SQL error means the file lacks an expected table, index or column, for
        // example an index named by INDEXED BY.
        return RowCursor(Set(rc == SQLITE_ERROR ? kInvalidFile : MapSqliteResult(rc)));
    }
    if (first != nullptr) {
        // Only ReadStoredOnKey passes `first`, which fills its ?1.
        sqlite3_bind_int64(statement, 1, *first);
    }
    // The cursor takes over the prepared statement.
    return RowCursor(statement);
}

int KeyedFile::BeginSnapshot() {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    if (!sqlite3_get_autocommit(db_)) {
        return Set(kOk); // a batch or a snapshot already holds the reads together
    }
    // A plain BEGIN takes no lock until the first read, which then holds one view of the file
    // until EndSnapshot.
    const int error = Exec("BEGIN");
    inSnapshot_ = error == kOk;
    return Set(error);
}

void KeyedFile::EndSnapshot() {
    // Only reads ran in it: ending it cannot fail in a way that loses anything.
    if (inSnapshot_ && !inBatch_ && db_ != nullptr && !sqlite3_get_autocommit(db_)) {
        Exec("COMMIT");
    }
    inSnapshot_ = false;
}

} // namespace kw::keyed
