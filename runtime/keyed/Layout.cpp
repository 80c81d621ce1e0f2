/*
 * Checks a Layout and resolves it into a ResolvedLayout, which fills in fixed field sizes and
 * turns each key's field names into field indices (keyFields). It then builds the SQL text for
 * creating the file, stepping and getting by key, runs, and inserting, updating and deleting.
 * Names are spliced straight into that text, so every table, field, key and log name must pass
 * IsPlainName. Every ORDER BY ends with the order column, the INTEGER PRIMARY KEY, so rows with
 * equal keys keep one fixed order.
 */
#include "runtime/keyed/Layout.h"

#include <stdexcept>

namespace kw::keyed {
namespace {

// Allows only capital letters, digits and underscores, with no leading digit: "TRIP_2" passes,
// while "Trip" and "2ND" fail.
bool IsPlainName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
        return false;
    }
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::invalid_argument("keyed layout: " + what);
    }
}

// Each name gets the suffix and a trailing ", ". With fields A and B and the suffix " DESC", the
// result is "A DESC, B DESC, ". Callers either append the order column or trim the trailing
// separator.
std::string KeyColumns(const ResolvedLayout& resolved, std::size_t key, const char* suffix) {
    std::string columns;
    for (const std::size_t field : resolved.keyFields[key]) {
        columns += resolved.layout.fields[field].name;
        columns += suffix;
        columns += ", ";
    }
    return columns;
}

} // namespace

// Returns 0 for Text and Bytes, whose size must come from the layout itself.
std::size_t KindSize(FieldKind kind) {
    switch (kind) {
    case FieldKind::Int8:
    case FieldKind::UInt8:
        return 1;
    case FieldKind::Int16:
    case FieldKind::UInt16:
        return 2;
    case FieldKind::Int32:
    case FieldKind::UInt32:
        return 4;
    case FieldKind::Text:
    case FieldKind::Bytes:
        break;
    }
    return 0;
}

// Throws std::invalid_argument, with a "keyed layout: " prefix, at the first rule a layout breaks.
ResolvedLayout::ResolvedLayout(Layout from) : layout(std::move(from)) {
    Require(IsPlainName(layout.table), "table name " + layout.table);
    Require(layout.schemaVersion >= 1, "schema version");
    Require(!layout.fields.empty(), "no fields");
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        FieldDef& field = layout.fields[i];
        Require(IsPlainName(field.name) && field.name != kOrderColumn, "field name " + field.name);
        for (std::size_t j = 0; j < i; ++j) {
            Require(layout.fields[j].name != field.name, "field twice: " + field.name);
        }
        // A fixed-size kind given size 0 takes its implied size, so Int16 becomes 2. Any other
        // size for it throws, for example Int16 with size 4. Text and Bytes must state a nonzero
        // size.
        const std::size_t implied = KindSize(field.kind);
        if (implied != 0 && field.size == 0) {
            field.size = implied;
        }
        Require(field.size != 0 && (implied == 0 || field.size == implied), "size of " + field.name);
        Require(field.offset + field.size <= layout.recordSize, "field outside the record: " + field.name);
    }
    for (const KeyDef& key : layout.keys) {
        Require(IsPlainName(key.name) && !key.fields.empty(), "key " + key.name);
        std::vector<std::size_t> indices;
        for (const std::string& name : key.fields) {
            std::size_t index = 0;
            // Key fields are found by name. keyFields[k] lists field indices in key order, and
            // every SQL builder relies on that order.
            while (index < layout.fields.size() && layout.fields[index].name != name) {
                ++index;
            }
            Require(index < layout.fields.size(), "key " + key.name + " names no field " + name);
            indices.push_back(index);
        }
        keyFields.push_back(std::move(indices));
    }
    for (const LogLayout& log : layout.logs) {
        Require(log.table != layout.table, "log table " + log.table);
        // Builds the log's SQL only to run its name checks; the text is thrown away.
        LogCreateSql(log); // checks its names
    }
}

// Text and integer columns are NOT NULL, while Bytes columns may hold NULL. Each key becomes an
// index that has the key's own name.
std::string ResolvedLayout::CreateSql() const {
    std::string sql = "CREATE TABLE " + layout.table + " (" + kOrderColumn + " INTEGER PRIMARY KEY";
    for (const FieldDef& field : layout.fields) {
        sql += ", " + field.name;
        switch (field.kind) {
        case FieldKind::Text:
            sql += " TEXT NOT NULL";
            break;
        case FieldKind::Bytes:
            sql += " BLOB";
            break;
        default:
            sql += " INTEGER NOT NULL";
            break;
        }
    }
    sql += ");\n";
    for (std::size_t k = 0; k < layout.keys.size(); ++k) {
        std::string columns = KeyColumns(*this, k, "");
        // Removes the trailing ", ". The constructor ensures every key has at least one field.
        columns.resize(columns.size() - 2);
        sql += std::string("CREATE ") + (layout.keys[k].unique ? "UNIQUE " : "") + "INDEX " +
               layout.keys[k].name + " ON " + layout.table + " (" + columns + ");\n";
    }
    for (const LogLayout& log : layout.logs) {
        sql += LogCreateSql(log);
    }
    return sql;
}

std::string LogCreateSql(const LogLayout& log) {
    // A log table may have at most 63 columns besides the order column.
    Require(IsPlainName(log.table) && log.columns.size() < 64, "log table " + log.table);
    std::string sql = "CREATE TABLE " + log.table + " (" + kOrderColumn + " INTEGER PRIMARY KEY";
    for (std::size_t i = 0; i < log.columns.size(); ++i) {
        const LogColumn& column = log.columns[i];
        Require(IsPlainName(column.name) && column.name != kOrderColumn, "log column " + column.name);
        for (std::size_t j = 0; j < i; ++j) {
            Require(log.columns[j].name != column.name, "log column twice: " + column.name);
        }
        sql +=
            ", " + column.name + (column.kind == ColumnKind::Text ? " TEXT NOT NULL" : " INTEGER NOT NULL");
    }
    return sql + ");\n";
}

std::string LogColumnList(const LogLayout& log) {
    std::string columns = kOrderColumn;
    for (const LogColumn& column : log.columns) {
        columns += ", " + column.name;
    }
    return columns;
}

std::string ResolvedLayout::ColumnList() const {
    std::string columns = kOrderColumn;
    for (const FieldDef& field : layout.fields) {
        columns += ", " + field.name;
    }
    return columns;
}

// Compares the row value (key fields, order column) with the bound values, so stepping from a
// record moves past it even among rows with equal keys. An op starting with '>' reads ascending,
// any other op descending. For example, key (A, B) with ">" gives WHERE (A, B, order) > (?, ?, ?)
// ORDER BY A, B, order.
std::string ResolvedLayout::StepSql(std::size_t key, const char* op) const {
    const bool ascending = op[0] == '>';
    std::string row = "(" + KeyColumns(*this, key, "") + kOrderColumn + ")";
    std::string values = "(";
    for (std::size_t i = 0; i < keyFields[key].size(); ++i) {
        values += "?, ";
    }
    values += "?)";
    const char* direction = ascending ? "" : " DESC";
    return "SELECT " + ColumnList() + " FROM " + layout.table + " WHERE " + row + " " + op + " " + values +
           " ORDER BY " + KeyColumns(*this, key, direction) + kOrderColumn + direction;
}

// Among rows with equal keys, this returns the one with the lowest order column.
std::string ResolvedLayout::GetSql(std::size_t key) const {
    std::string where;
    for (const std::size_t field : keyFields[key]) {
        where += (where.empty() ? "" : " AND ") + layout.fields[field].name + " = ?";
    }
    return "SELECT " + ColumnList() + " FROM " + layout.table + " WHERE " + where + " ORDER BY " +
           KeyColumns(*this, key, "") + kOrderColumn + " LIMIT 1";
}

// With key (A, B, C) and equalFields 1, the condition is A = ? AND B >= ? AND B <= ?, matching how
// StartRun binds its values. An empty field list selects only the order column, so the SELECT
// still names a column.
std::string ResolvedLayout::RunSql(std::size_t key, std::size_t equalFields,
                                   const std::vector<std::size_t>& fields, bool backward) const {
    std::string columns;
    for (const std::size_t field : fields) {
        columns += (columns.empty() ? "" : ", ") + layout.fields[field].name;
    }
    std::string where;
    for (std::size_t i = 0; i < equalFields; ++i) {
        where += layout.fields[keyFields[key][i]].name + " = ? AND ";
    }
    const std::string& ranged = layout.fields[keyFields[key][equalFields]].name;
    where += ranged + " >= ? AND " + ranged + " <= ?";
    const char* direction = backward ? " DESC" : "";
    return "SELECT " + (columns.empty() ? std::string(kOrderColumn) : columns) + " FROM " + layout.table +
           " WHERE " + where + " ORDER BY " + KeyColumns(*this, key, direction) + kOrderColumn + direction;
}

std::string ResolvedLayout::InsertSql() const {
    std::string columns;
    std::string values;
    for (const FieldDef& field : layout.fields) {
        columns += (columns.empty() ? "" : ", ") + field.name;
        values += values.empty() ? "?" : ", ?";
    }
    // The order column is left out, so SQLite assigns it; the parameters follow field order.
    return "INSERT INTO " + layout.table + " (" + columns + ") VALUES (" + values + ")";
}

std::string ResolvedLayout::UpdateSql() const {
    std::string set;
    for (const FieldDef& field : layout.fields) {
        set += (set.empty() ? "" : ", ") + field.name + " = ?";
    }
    // The final parameter, numbered one past the field count, picks the row by its order column.
    return "UPDATE " + layout.table + " SET " + set + " WHERE " + kOrderColumn + " = ?";
}

std::string ResolvedLayout::DeleteSql() const {
    return "DELETE FROM " + layout.table + " WHERE " + kOrderColumn + " = ?";
}

} // namespace kw::keyed
