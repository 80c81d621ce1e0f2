// Runs: stretches of a key read with some of their fields, and the version of the content.
#include "runtime/keyed/FieldCodec.h"
#include "runtime/keyed/FileCheck.h"
#include "runtime/keyed/KeyedFile.h"

#include <sqlite3.h>

namespace kw::keyed {

// Looks for a kept statement with the same key, equal-field count, field mask and direction, and
// prepares one only when none matches. It then binds each equal field from `from` and the ranged
// field twice, low from `from` and high from `to`. For example, with key fields (A, B, C) and
// equalFields 1, the query gets A = from.A, B >= from.B and B <= to.B.
int KeyedFile::StartRun(const Run& run, const void* from, const void* to) {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    EndRun();
    // At least one key field must be left after the equal ones, because that field is the ranged
    // one.
    if (run.key >= layout_.keyFields.size() || run.equalFields >= layout_.keyFields[run.key].size()) {
        return Set(kRecordNotAvailable);
    }
    RunStatement* found = nullptr;
    for (RunStatement& kept : runStatements_) {
        if (kept.run.key == run.key && kept.run.equalFields == run.equalFields &&
            kept.run.fields == run.fields && kept.run.backward == run.backward) {
            found = &kept;
        }
    }
    if (found == nullptr) {
        RunStatement made{run, {}, nullptr};
        for (std::size_t field = 0; field < layout_.layout.fields.size(); ++field) {
            // Bit n of the mask picks field n, so a mask of 0b101 reads fields 0 and 2. Fields
            // from index 64 on can never be picked.
            if (field < 64 && (run.fields >> field & 1) != 0) {
                made.fields.push_back(field);
            }
        }
        if (Prepare(made.statement, layout_.RunSql(run.key, run.equalFields, made.fields, run.backward)) ==
            nullptr) {
            return error_;
        }
        found = &runStatements_.emplace_back(std::move(made));
    }
    sqlite3_stmt* statement = found->statement.get();
    const std::vector<std::size_t>& keyFields = layout_.keyFields[run.key];
    const auto* low = static_cast<const unsigned char*>(from);
    // SQLite numbers its parameters from 1, in the same order that RunSql writes them.
    int index = 1;
    for (std::size_t i = 0; i < run.equalFields; ++i) {
        BindField(statement, index++, keyFields[i], low);
    }
    BindField(statement, index++, keyFields[run.equalFields], low);
    BindField(statement, index, keyFields[run.equalFields], static_cast<const unsigned char*>(to));
    openRun_ = found;
    return Set(kOk);
}

// Only the fields chosen for the run are written into the record; the other bytes keep what they
// held. At the end or on an error the run is closed, so a later call reports kRecordNotAvailable.
int KeyedFile::NextInRun(void* record) {
    if (openRun_ == nullptr) {
        return Set(db_ == nullptr ? kFileNotOpen : kRecordNotAvailable);
    }
    sqlite3_stmt* statement = openRun_->statement.get();
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) {
        EndRun();
        return Set(rc == SQLITE_DONE ? kRecordNotAvailable : MapSqliteResult(rc));
    }
    ReadFields(statement, openRun_->fields, layout_.layout.fields, static_cast<unsigned char*>(record));
    return Set(kOk);
}

void KeyedFile::EndRun() {
    if (openRun_ != nullptr) {
        // Resetting lets StartRun reuse the statement and ends its read.
        sqlite3_reset(openRun_->statement.get());
        openRun_ = nullptr;
    }
}

// Builds the version from three parts: `opening` tells two openings apart, `others` counts commits
// by other connections and `ours` counts this connection's changes. If the step fails, `others`
// keeps its old value.
int KeyedFile::Version(ContentVersion& version) {
    if (db_ == nullptr) {
        return Set(kFileNotOpen);
    }
    // Another connection's commit shows in data_version; this connection's own changes do not.
    sqlite3_stmt* statement =
        dataVersion_ ? dataVersion_.get() : Prepare(dataVersion_, "PRAGMA data_version");
    if (statement == nullptr) {
        return error_;
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        version.others = sqlite3_column_int64(statement, 0);
    }
    sqlite3_reset(statement);
    version.opening = opening_;
    version.ours = sqlite3_total_changes64(db_);
    return Set(rc == SQLITE_ROW ? kOk : MapSqliteResult(rc));
}

} // namespace kw::keyed
