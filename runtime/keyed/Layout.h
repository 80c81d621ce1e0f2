#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kw::keyed {

// How a field of the caller's record buffer is kept in the file.
enum class FieldKind : std::uint8_t {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Text,  // Windows-1252, blank-padded, `size` bytes; in the file UTF-8 TEXT without trailing blanks
    Bytes, // `size` raw bytes; in the file a BLOB, or NULL when all are zero
};

struct FieldDef {
    std::string name; // upper-case letters, digits and '_': the column name
    FieldKind kind;
    std::size_t offset; // in the record buffer
    std::size_t size;   // bytes; for the number kinds it must match the kind (0 lets it be implied)
};

// A key: an SQLite index over its fields, all ascending; equal key values keep insertion order.
struct KeyDef {
    std::string name;                // the index name
    std::vector<std::string> fields; // field names, most significant first
    bool unique = false;
};

// A column of a log table (LogTable.h): a whole number or a text.
enum class ColumnKind : std::uint8_t { Integer, Text };

struct LogColumn {
    std::string name; // upper-case letters, digits and '_'
    ColumnKind kind;
};

// A table of numbered rows kept in the file beside the records, mostly only ever appended: its first
// column kOrderColumn numbers the rows, the columns (none or more) follow it. Every column is NOT NULL.
struct LogLayout {
    std::string table;
    std::vector<LogColumn> columns;
};

struct Layout {
    std::string table;
    std::uint32_t applicationId = 0; // PRAGMA application_id: tells this kind of file from any other
    std::int32_t schemaVersion = 1;  // PRAGMA user_version
    std::size_t recordSize = 0;
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;
    // Log tables of the file, created with it in the same transaction. A file of an earlier schema
    // version may lack them: they are not required when the file is opened.
    std::vector<LogLayout> logs;
};

// The column that keeps insertion order: an alias of the rowid, so that VACUUM cannot renumber it.
inline constexpr const char* kOrderColumn = "LFDNR";

// A layout with its keys resolved to field indices. Throws std::invalid_argument for a layout that
// cannot describe a file (a programming fault, not a run-time condition).
struct ResolvedLayout {
    explicit ResolvedLayout(Layout layout);

    Layout layout;
    std::vector<std::vector<std::size_t>> keyFields; // per key, indices into layout.fields

    std::string CreateSql() const;
    // "LFDNR, F1, F2, ..." in field order: column 0 is the order column, column i+1 is field i.
    std::string ColumnList() const;
    // Stepping query on a key from (key values, LFDNR) with the comparison `op` (">=", ">", "<=", "<"),
    // ascending for ">=" and ">", descending otherwise.
    std::string StepSql(std::size_t key, const char* op) const;
    std::string GetSql(std::size_t key) const;
    // A run on a key: the given fields (column i is fields[i]) of the records whose first equalFields
    // key fields equal the first parameters and whose next key field lies from the next parameter to
    // the one after it, in key order (backwards when asked), equal keys in insertion order.
    std::string RunSql(std::size_t key, std::size_t equalFields, const std::vector<std::size_t>& fields,
                       bool backward) const;
    std::string InsertSql() const;
    std::string UpdateSql() const;
    std::string DeleteSql() const;
};

std::size_t KindSize(FieldKind kind);

// "CREATE TABLE ..." of a log table, ending in ";\n". Throws std::invalid_argument for a log that
// cannot be a table (a programming fault, as for ResolvedLayout).
std::string LogCreateSql(const LogLayout& log);
// "LFDNR, C1, C2, ...": column 0 is the row number, column i+1 is the log's column i.
std::string LogColumnList(const LogLayout& log);

} // namespace kw::keyed
