#include "runtime/keyed/FieldCodec.h"

#include "runtime/keyed/Cp1252.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace kw::keyed {

std::int64_t LoadNumber(const unsigned char* at, FieldKind kind) {
    switch (kind) {
    case FieldKind::Int8: {
        std::int8_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case FieldKind::UInt8:
        return *at;
    case FieldKind::Int16: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case FieldKind::UInt16: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case FieldKind::Int32: {
        std::int32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case FieldKind::UInt32: {
        std::uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

namespace {

template <class T> void StoreAs(unsigned char* at, std::int64_t value) {
    const auto typed = static_cast<T>(value);
    std::memcpy(at, &typed, sizeof typed);
}

} // namespace

void StoreNumber(unsigned char* at, FieldKind kind, std::int64_t value) {
    switch (kind) {
    case FieldKind::Int8:
        return StoreAs<std::int8_t>(at, value);
    case FieldKind::UInt8:
        return StoreAs<std::uint8_t>(at, value);
    case FieldKind::Int16:
        return StoreAs<std::int16_t>(at, value);
    case FieldKind::UInt16:
        return StoreAs<std::uint16_t>(at, value);
    case FieldKind::Int32:
        return StoreAs<std::int32_t>(at, value);
    case FieldKind::UInt32:
        return StoreAs<std::uint32_t>(at, value);
    default:
        return;
    }
}

void ReadField(sqlite3_stmt* statement, int column, const FieldDef& def, unsigned char* record) {
    unsigned char* at = record + def.offset;
    if (def.kind == FieldKind::Text) {
        // One column lookup for both the text and its length.
        sqlite3_value* value = sqlite3_column_value(statement, column);
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto length = static_cast<std::size_t>(sqlite3_value_bytes(value));
        Utf8ToCp1252Field({text != nullptr ? text : "", text != nullptr ? length : 0},
                          reinterpret_cast<char*>(at), def.size);
    } else if (def.kind == FieldKind::Bytes) {
        // NULL, the reserved fields' usual value, has no bytes: one call settles it.
        sqlite3_value* value = sqlite3_column_value(statement, column);
        const auto length = static_cast<std::size_t>(sqlite3_value_bytes(value));
        const void* blob = length == 0 ? nullptr : sqlite3_value_blob(value);
        const std::size_t copied = blob == nullptr ? 0 : std::min(length, def.size);
        if (copied > 0) {
            std::memcpy(at, blob, copied);
        }
        std::memset(at + copied, 0, def.size - copied);
    } else {
        StoreNumber(at, def.kind, sqlite3_column_int64(statement, column));
    }
}

void ReadFields(sqlite3_stmt* statement, const std::vector<std::size_t>& fields,
                const std::vector<FieldDef>& defs, unsigned char* record) {
    int column = 0;
    for (const std::size_t field : fields) {
        ReadField(statement, column++, defs[field], record);
    }
}

} // namespace kw::keyed
