// Reading on keys and writing records.
#include "runtime/keyed/KeyedFile.h"

#include "runtime/keyed/Cp1252.h"
#include "runtime/keyed/FieldCodec.h"
#include "runtime/keyed/FileCheck.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace kw::keyed {
namespace {

constexpr const char* kStepOperators[] = {">=", ">", "<=", "<"};

bool AllZero(const unsigned char* at, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (at[i] != 0) {
            return false;
        }
    }
    return true;
}

// The text field's UTF-8, without the trailing blanks of its fixed width.
void AppendFieldText(const FieldDef& def, const unsigned char* record, std::string& out) {
    const char* at = reinterpret_cast<const char*>(record + def.offset);
    std::size_t length = def.size;
    while (length > 0 && (at[length - 1] == ' ' || at[length - 1] == '\0')) {
        --length;
    }
    AppendCp1252AsUtf8({at, length}, out);
}

// Prepare failures after the schema check: the file was changed under us into something not ours.
int MapPrepareResult(int rc) {
    return rc == SQLITE_ERROR ? kInvalidFile : MapSqliteResult(rc);
}

} // namespace

sqlite3_stmt* KeyedFile::Prepare(Statement& slot, const std::string& sql) {
    if (!slot) {
        sqlite3_stmt* statement = nullptr;
        const int rc =
            sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(statement);
            Set(MapPrepareResult(rc));
            return nullptr;
        }
        slot.reset(statement);
    }
    return slot.get();
}

sqlite3_stmt* KeyedFile::StepStatement(std::size_t key, Step step) {
    // The SQL text is only built for the first prepare: afterwards the statement is reused.
    Statement& slot = stepStatements_[key][step];
    return slot ? slot.get() : Prepare(slot, layout_.StepSql(key, kStepOperators[step]));
}

void KeyedFile::BindField(sqlite3_stmt* statement, int index, std::size_t field,
                          const unsigned char* record) {
    const FieldDef& def = layout_.layout.fields[field];
    const unsigned char* at = record + def.offset;
    if (def.kind == FieldKind::Text) {
        scratch_.clear();
        AppendFieldText(def, record, scratch_);
        sqlite3_bind_text(statement, index, scratch_.data(), static_cast<int>(scratch_.size()),
                          SQLITE_TRANSIENT);
    } else if (def.kind == FieldKind::Bytes) {
        if (AllZero(at, def.size)) {
            sqlite3_bind_null(statement, index);
        } else {
            sqlite3_bind_blob(statement, index, at, static_cast<int>(def.size), SQLITE_TRANSIENT);
        }
    } else {
        sqlite3_bind_int64(statement, index, LoadNumber(at, def.kind));
    }
}

void KeyedFile::BindKey(sqlite3_stmt* statement, std::size_t key, const unsigned char* record) {
    int index = 1;
    for (const std::size_t field : layout_.keyFields[key]) {
        BindField(statement, index++, field, record);
    }
}

void KeyedFile::ReadColumns(sqlite3_stmt* statement, unsigned char* record) const {
    int column = 1;
    for (const FieldDef& def : layout_.layout.fields) {
        ReadField(statement, column++, def, record);
    }
}

void KeyedFile::TakeAnchor(sqlite3_stmt* statement, const unsigned char* record) {
    // Only the key's fields are ever bound from the anchor.
    for (const std::size_t field : layout_.keyFields[key_]) {
        const FieldDef& def = layout_.layout.fields[field];
        std::memcpy(anchor_.data() + def.offset, record + def.offset, def.size);
    }
    anchorOrder_ = sqlite3_column_int64(statement, 0);
    nextStep_ = kAbove;
    previousStep_ = kBelow;
    haveCurrent_ = true;
    currentOrder_ = anchorOrder_;
}

void KeyedFile::EndReading() {
    if (active_ != nullptr) {
        sqlite3_reset(active_);
        active_ = nullptr;
    }
}

int KeyedFile::Position(std::size_t key, const void* record, bool forward) {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    EndReading();
    if (key >= layout_.keyFields.size()) {
        positioned_ = false;
        return Set(kRecordNotAvailable);
    }
    key_ = key;
    positioned_ = true;
    haveCurrent_ = false;
    std::memcpy(anchor_.data(), record, anchor_.size());
    // Below or above every order number, so that all records with equal key values are included.
    anchorOrder_ =
        forward ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    nextStep_ = forward ? kAtLeast : kAbove;
    previousStep_ = forward ? kBelow : kAtMost;
    return Set(kOk);
}

int KeyedFile::PositionForward(std::size_t key, const void* record) {
    return Position(key, record, true);
}

int KeyedFile::PositionBackward(std::size_t key, const void* record) {
    return Position(key, record, false);
}

int KeyedFile::Read(void* record, bool forward) {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    if (!positioned_) {
        return Set(kRecordNotAvailable);
    }
    if (active_ == nullptr || activeForward_ != forward) {
        EndReading();
        sqlite3_stmt* statement = StepStatement(key_, forward ? nextStep_ : previousStep_);
        if (statement == nullptr) {
            return error_;
        }
        BindKey(statement, key_, anchor_.data());
        sqlite3_bind_int64(statement, static_cast<int>(layout_.keyFields[key_].size()) + 1, anchorOrder_);
        active_ = statement;
        activeForward_ = forward;
    }
    const int rc = sqlite3_step(active_);
    if (rc == SQLITE_ROW) {
        auto* bytes = static_cast<unsigned char*>(record);
        ReadColumns(active_, bytes);
        TakeAnchor(active_, bytes);
        return Set(kOk);
    }
    // Ran off the end: the position stays at the last record read.
    EndReading();
    haveCurrent_ = false;
    return Set(rc == SQLITE_DONE ? kRecordNotAvailable : MapSqliteResult(rc));
}

int KeyedFile::ReadNext(void* record) {
    return Read(record, true);
}

int KeyedFile::ReadPrevious(void* record) {
    return Read(record, false);
}

int KeyedFile::Get(std::size_t key, void* record) {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    EndReading();
    haveCurrent_ = false;
    if (key >= layout_.keyFields.size()) {
        return Set(kRecordNotFound);
    }
    sqlite3_stmt* statement =
        getStatements_[key] ? getStatements_[key].get() : Prepare(getStatements_[key], layout_.GetSql(key));
    if (statement == nullptr) {
        return error_;
    }
    auto* bytes = static_cast<unsigned char*>(record);
    BindKey(statement, key, bytes);
    const int rc = sqlite3_step(statement);
    int error = rc == SQLITE_DONE ? kRecordNotFound : MapSqliteResult(rc);
    if (rc == SQLITE_ROW) {
        ReadColumns(statement, bytes);
        key_ = key;
        positioned_ = true;
        TakeAnchor(statement, bytes);
        error = kOk;
    }
    sqlite3_reset(statement);
    return Set(error);
}

int KeyedFile::BeforeWrite() {
    if (db_ == nullptr) {
        return kFileNotOpen;
    }
    if (readOnly_) {
        return writeRefusal_;
    }
    EndReading();
    EndRun();
    if (const int verdict = AwaitWholeFileCheck(); verdict != kOk) {
        return verdict;
    }
    if (inBatch_ && sqlite3_get_autocommit(db_)) {
        // The batch was rolled back after a failed write; writing on would store only part of it.
        return batchError_ != kOk ? batchError_ : kFileSystemError;
    }
    return kOk;
}

int KeyedFile::Write(sqlite3_stmt* statement) {
    sqlite3_step(statement);
    const int error = MapSqliteResult(sqlite3_reset(statement), sqlite3_system_errno(db_));
    if (error != kOk && inBatch_ && sqlite3_get_autocommit(db_)) {
        batchError_ = error;
    }
    return error;
}

void KeyedFile::BindFields(sqlite3_stmt* statement, const unsigned char* record) {
    const std::vector<FieldDef>& fields = layout_.layout.fields;
    written_.resize(fields.size());
    for (std::size_t field = 0; field < fields.size(); ++field) {
        const FieldDef& def = fields[field];
        if (def.kind != FieldKind::Text) {
            BindField(statement, static_cast<int>(field) + 1, field, record);
            continue;
        }
        std::string& text = written_[field];
        text.clear();
        AppendFieldText(def, record, text);
        sqlite3_bind_text(statement, static_cast<int>(field) + 1, text.data(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    }
}

int KeyedFile::Add(const void* record) {
    if (const int error = BeforeWrite(); error != kOk) {
        return Set(error);
    }
    sqlite3_stmt* statement = insert_ ? insert_.get() : Prepare(insert_, layout_.InsertSql());
    if (statement == nullptr) {
        return error_;
    }
    BindFields(statement, static_cast<const unsigned char*>(record));
    return Set(Write(statement));
}

int KeyedFile::Rewrite(const void* record) {
    if (const int error = BeforeWrite(); error != kOk) {
        return Set(error);
    }
    if (!haveCurrent_) {
        return Set(kRecordNotAvailable);
    }
    sqlite3_stmt* statement = update_ ? update_.get() : Prepare(update_, layout_.UpdateSql());
    if (statement == nullptr) {
        return error_;
    }
    BindFields(statement, static_cast<const unsigned char*>(record));
    sqlite3_bind_int64(statement, static_cast<int>(layout_.layout.fields.size()) + 1, currentOrder_);
    const int error = Write(statement);
    return Set(error == kOk && sqlite3_changes(db_) == 0 ? kRecordNotAvailable : error);
}

int KeyedFile::Delete() {
    if (const int error = BeforeWrite(); error != kOk) {
        return Set(error);
    }
    if (!haveCurrent_) {
        return Set(kRecordNotAvailable);
    }
    sqlite3_stmt* statement = delete_ ? delete_.get() : Prepare(delete_, layout_.DeleteSql());
    if (statement == nullptr) {
        return error_;
    }
    sqlite3_bind_int64(statement, 1, currentOrder_);
    int error = Write(statement);
    if (error == kOk) {
        haveCurrent_ = false;
        if (sqlite3_changes(db_) == 0) {
            error = kRecordNotAvailable;
        }
    }
    return Set(error);
}

} // namespace kw::keyed
