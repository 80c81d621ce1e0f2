#pragma once

#include "runtime/keyed/Layout.h"
#include "runtime/keyed/Rows.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace kw::keyed {

class KeyedFile;

// A value to append: a whole number, or a text that is not copied (it must outlive the Append).
class LogValue {
public:
    LogValue(std::int64_t number) : number_(number) {}
    LogValue(std::string_view text) : text_(text), isText_(true) {}
    LogValue(const std::string& text) : text_(text), isText_(true) {}

private:
    friend class LogTable;
    std::int64_t number_ = 0;
    std::string_view text_;
    bool isText_ = false;
};

// A log table (see LogLayout) in the file of an open KeyedFile, on that file's connection: appends
// go into the file's running batch, so a row is stored together with the records it belongs to or
// not at all. Rows are read in the order of their numbers. Statements stay prepared until Release,
// which must come after the table's cursors have ended and before the file closes. Every operation
// returns an error code of ErrorCodes.h.
class LogTable {
public:
    LogTable(KeyedFile& file, LogLayout layout);
    ~LogTable();
    LogTable(const LogTable&) = delete;
    LogTable& operator=(const LogTable&) = delete;

    // Whether the file holds the table (a file of an earlier schema version may not): 0 or the error.
    int Exists(bool& exists);
    // Creates the table, within a batch of the file.
    int Create();

    // Appends a row within a batch of the file: its number, then a value for each column, of the
    // column's kind. 40 when the number is taken.
    int Append(std::initializer_list<LogValue> values);

    // Removes the row of that number within a batch of the file; none there is no fault.
    int Remove(std::int64_t number);

    // Rows come with their number in column 0 and the log's columns after it (LogColumnList).
    // The row of that number; none when there is none.
    RowCursor Get(std::int64_t number);
    // The row of the highest number; none in an empty table.
    RowCursor Last();
    // Every row whose number is first or above, in order.
    RowCursor ReadFrom(std::int64_t first);
    // Every row, in order.
    RowCursor ReadAll();
    // Every row, in order, with its number in column 0 and only the named columns after it: a scan
    // that needs a few columns spares decoding the others.
    RowCursor ReadColumns(std::initializer_list<std::string_view> columns);
    // Whether a row numbered above `number` holds `value` in `column` (1 for the log's first column).
    int AnyAfter(std::int64_t number, int column, std::int64_t value, bool& found);

    // Finalizes the prepared statements.
    void Release();

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    sqlite3_stmt* Prepare(Statement& slot, const std::string& sql, int& error);
    RowCursor Read(Statement& slot, bool& lent, const std::string& sql, const std::int64_t* number);
    RowCursor ReadOnce(const std::string& sql, const std::int64_t* number);

    KeyedFile& file_;
    LogLayout layout_;
    std::string getSql_, lastSql_, fromSql_, insertSql_, removeSql_;
    Statement insert_, get_, last_, remove_;
    bool getLent_ = false, lastLent_ = false;
    std::vector<Statement> after_; // per column
    std::uint64_t textValues_ = 0; // bit i: value i of a row is a text
};

} // namespace kw::keyed
