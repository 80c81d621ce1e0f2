#pragma once

#include "runtime/keyed/ErrorCodes.h"

#include <cstdint>
#include <string_view>

struct sqlite3_stmt;

namespace kw::keyed {

// The type a value has in the file. Another tool may have stored any type in any column.
enum class StoredType : std::uint8_t { Integer, Real, Text, Blob, Null };

// The row a RowCursor stands on, read in place: valid until the cursor moves on. Columns are counted
// from 0 in the order the reading names them. Ask for a column's Type before its value: reading a
// value as another type converts it.
class RowView {
public:
    // The value as a whole number (a text or a real converted as SQLite converts it; 0 for NULL).
    std::int64_t Int(int column) const;
    // The value as UTF-8 text, without a copy (empty for NULL).
    std::string_view Text(int column) const;
    StoredType Type(int column) const;

private:
    friend class RowCursor;
    sqlite3_stmt* statement_ = nullptr;
};

// Rows one after the other: `while (rows.Next()) { ... rows.Row() ... }`, then Error() tells whether
// the reading ended at the last row (0) or failed. A cursor holds SQLite's read lock until it has run
// to its end or is destroyed, which must come before its file closes.
class RowCursor {
public:
    RowCursor(RowCursor&& other) noexcept;
    RowCursor& operator=(RowCursor&&) = delete;
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;
    ~RowCursor();

    bool Next();
    const RowView& Row() const { return row_; }
    int Error() const { return error_; }

private:
    friend class KeyedFile;
    friend class LogTable;
    // A statement of its own, finalized at the end.
    explicit RowCursor(sqlite3_stmt* statement);
    // A statement its owner keeps prepared and lends out: reset at the end, and *lent cleared.
    RowCursor(sqlite3_stmt* statement, bool* lent);
    explicit RowCursor(int error) : error_(error) {}
    void Finish();

    RowView row_;
    bool* lent_ = nullptr;
    int error_ = kOk;
};

} // namespace kw::keyed
