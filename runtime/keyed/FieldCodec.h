#pragma once

#include "runtime/keyed/Layout.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct sqlite3_stmt;

namespace kw::keyed {

// A number field of the record buffer as a whole number.
std::int64_t LoadNumber(const unsigned char* at, FieldKind kind);

// A whole number into a number field. A value another tool stored out of range keeps its low bits,
// as a cast would.
void StoreNumber(unsigned char* at, FieldKind kind, std::int64_t value);

// The value of the statement's column into the field of the record buffer, converted as the field's
// kind says.
void ReadField(sqlite3_stmt* statement, int column, const FieldDef& def, unsigned char* record);

// The statement's columns, 0 upwards, into the fields named (indices into `defs`), in that order.
void ReadFields(sqlite3_stmt* statement, const std::vector<std::size_t>& fields,
                const std::vector<FieldDef>& defs, unsigned char* record);

} // namespace kw::keyed
