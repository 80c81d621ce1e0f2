#include "runtime/keyed/Rows.h"

#include "runtime/keyed/FileCheck.h"

#include <sqlite3.h>
#include <utility>

namespace kw::keyed {

std::int64_t RowView::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string_view RowView::Text(int column) const {
    // The text before its length: the length is that of the value as converted to text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (text == nullptr) {
        return {};
    }
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

StoredType RowView::Type(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return StoredType::Integer;
    case SQLITE_FLOAT:
        return StoredType::Real;
    case SQLITE_TEXT:
        return StoredType::Text;
    case SQLITE_BLOB:
        return StoredType::Blob;
    default:
        return StoredType::Null;
    }
}

RowCursor::RowCursor(sqlite3_stmt* statement) {
    row_.statement_ = statement;
}

RowCursor::RowCursor(sqlite3_stmt* statement, bool* lent) : lent_(lent) {
    row_.statement_ = statement;
}

RowCursor::RowCursor(RowCursor&& other) noexcept
    : row_(std::exchange(other.row_, RowView{})), lent_(std::exchange(other.lent_, nullptr)),
      error_(other.error_) {}

RowCursor::~RowCursor() {
    Finish();
}

bool RowCursor::Next() {
    if (row_.statement_ == nullptr) {
        return false;
    }
    const int rc = sqlite3_step(row_.statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    error_ = MapSqliteResult(rc);
    Finish();
    return false;
}

void RowCursor::Finish() {
    if (row_.statement_ == nullptr) {
        return;
    }
    if (lent_ != nullptr) {
        sqlite3_reset(row_.statement_);
        *lent_ = false;
        lent_ = nullptr;
    } else {
        sqlite3_finalize(row_.statement_);
    }
    row_.statement_ = nullptr;
}

} // namespace kw::keyed
