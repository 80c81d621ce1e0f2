#include "logbook/journal/TripJournal.h"

#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/FileCheck.h"

#include <ctime>
#include <sqlite3.h>

namespace kw {

keyed::LogLayout JournalLayout() {
    using keyed::ColumnKind;
    return {"PROTOKOLL",
            {{"ZEITPUNKT", ColumnKind::Text},
             {"ART", ColumnKind::Text},
             {"BEZUG", ColumnKind::Integer},
             {"AUTONR", ColumnKind::Integer},
             {"DATUM", ColumnKind::Integer},
             {"STARTKM", ColumnKind::Integer},
             {"ENDKM", ColumnKind::Integer},
             {"TEXT1", ColumnKind::Text},
             {"TEXT2", ColumnKind::Text},
             {"KETTE", ColumnKind::Text}}};
}

const char* const kJournalColumns =
    "LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, KETTE";

namespace {

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr
               ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

int Exec(sqlite3* db, const char* sql) {
    return keyed::MapSqliteResult(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

int QueryNumber(sqlite3* db, const char* sql, std::int64_t& number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    number = 0;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            number = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return keyed::MapSqliteResult(rc);
}

} // namespace

void ReadJournalRow(sqlite3_stmt* statement, JournalEntry& entry) {
    entry.number = sqlite3_column_int64(statement, 0);
    entry.time = ColumnText(statement, 1);
    entry.kind = ColumnText(statement, 2);
    entry.reference = sqlite3_column_int64(statement, 3);
    entry.trip.vehicle = sqlite3_column_int64(statement, 4);
    entry.trip.date = sqlite3_column_int64(statement, 5);
    entry.trip.startKm = sqlite3_column_int64(statement, 6);
    entry.trip.endKm = sqlite3_column_int64(statement, 7);
    entry.trip.text1 = ColumnText(statement, 8);
    entry.trip.text2 = ColumnText(statement, 9);
    entry.chain = ColumnText(statement, 10);
}

void TripJournal::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

TripJournal::TripJournal() = default;

TripJournal::~TripJournal() {
    Detach();
}

sqlite3_stmt* TripJournal::Prepare(Statement& slot, const char* sql) {
    if (!slot) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        slot.reset(statement);
    }
    return slot.get();
}

int TripJournal::Attach(sqlite3* db, bool writing) {
    Detach();
    db_ = db;
    std::int64_t version = 0;
    std::int64_t table = 0;
    int error = QueryNumber(db_, "PRAGMA user_version", version);
    if (error == keyed::kOk) {
        error = QueryNumber(
            db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'PROTOKOLL'", table);
    }
    if (error != keyed::kOk) {
        Detach();
        return error;
    }
    present_ = table != 0;
    expected_ = version >= kJournalSchemaVersion;
    if (writing && version < kJournalSchemaVersion) {
        error = Migrate();
        expected_ = error == keyed::kOk;
    } else if (writing && !present_) {
        // Dropping the table must not start a fresh journal unseen.
        error = keyed::kInvalidFile;
    }
    if (error != keyed::kOk) {
        Detach();
    }
    return error;
}

void TripJournal::Detach() {
    tailKnown_ = false;
    last_.reset();
    insert_.reset();
    get_.reset();
    closed_.reset();
    db_ = nullptr;
    present_ = false;
    expected_ = false;
}

int TripJournal::Migrate() {
    if (int error = Exec(db_, "BEGIN IMMEDIATE"); error != keyed::kOk) {
        return error;
    }
    int error = Exec(db_, keyed::LogCreateSql(JournalLayout()).c_str());
    present_ = error == keyed::kOk;
    if (error == keyed::kOk) {
        std::vector<JournalTrip> trips;
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(
            db_, "SELECT AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2 FROM FAHRTEN ORDER BY LFDNR", -1,
            &statement, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            // As a later take-out will record it, which reads the row through the trip record.
            trips.push_back(
                TripAsRead({sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1),
                            sqlite3_column_int64(statement, 2), sqlite3_column_int64(statement, 3),
                            ColumnText(statement, 4), ColumnText(statement, 5)}));
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        error = rc == SQLITE_DONE ? keyed::kOk : keyed::MapSqliteResult(rc);
        for (std::size_t i = 0; error == keyed::kOk && i < trips.size(); ++i) {
            error = Append(ChangeKind::Existing, trips[i], 0);
        }
    }
    if (error == keyed::kOk) {
        error = Exec(db_, "PRAGMA user_version = 2");
    }
    if (error == keyed::kOk) {
        error = Exec(db_, "COMMIT");
    }
    if (error != keyed::kOk) {
        if (!sqlite3_get_autocommit(db_)) {
            Exec(db_, "ROLLBACK");
        }
        present_ = false;
    }
    return error;
}

int TripJournal::Last(JournalEntry& entry) {
    entry = JournalEntry{};
    sqlite3_stmt* statement = Prepare(
        last_, "SELECT LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, KETTE"
               " FROM PROTOKOLL ORDER BY LFDNR DESC LIMIT 1");
    if (statement == nullptr) {
        return db_ == nullptr ? keyed::kFileNotOpen : keyed::kInvalidFile;
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        ReadJournalRow(statement, entry);
    }
    sqlite3_reset(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? keyed::kOk : keyed::MapSqliteResult(rc);
}

int TripJournal::GetOpenTakeOut(std::int64_t number, JournalEntry& entry) {
    if (const int error = Get(number, entry); error != keyed::kOk) {
        return error;
    }
    if (entry.kind != ChangeKindName(ChangeKind::TakenOut)) {
        return keyed::kRecordNotFound;
    }
    // Only a later entry can close it, and the take-out being closed is mostly among the newest: a
    // search along the numbers from it needs no index of its own, which every write would pay for.
    sqlite3_stmt* statement = Prepare(closed_, "SELECT 1 FROM PROTOKOLL WHERE LFDNR > ?1 AND BEZUG = ?1");
    if (statement == nullptr) {
        return keyed::kInvalidFile;
    }
    sqlite3_bind_int64(statement, 1, number);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    if (rc == SQLITE_ROW) {
        return keyed::kRecordNotFound; // already stored again or cleared
    }
    return rc == SQLITE_DONE ? keyed::kOk : keyed::MapSqliteResult(rc);
}

int TripJournal::Get(std::int64_t number, JournalEntry& entry) {
    sqlite3_stmt* statement = Prepare(
        get_, "SELECT LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM, STARTKM, ENDKM, TEXT1, TEXT2, KETTE"
              " FROM PROTOKOLL WHERE LFDNR = ?");
    if (statement == nullptr) {
        return db_ == nullptr ? keyed::kFileNotOpen : keyed::kInvalidFile;
    }
    sqlite3_bind_int64(statement, 1, number);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        ReadJournalRow(statement, entry);
    }
    sqlite3_reset(statement);
    if (rc == SQLITE_DONE) {
        return keyed::kRecordNotFound;
    }
    return rc == SQLITE_ROW ? keyed::kOk : keyed::MapSqliteResult(rc);
}

int TripJournal::Append(ChangeKind kind, const JournalTrip& trip, std::int64_t reference,
                        std::int64_t* number) {
    if (!tailKnown_) {
        JournalEntry last;
        if (int error = Last(last); error != keyed::kOk) {
            return error;
        }
        tailNumber_ = last.number;
        tailChain_ = last.number == 0 ? std::string(kChainStart) : last.chain;
        tailKnown_ = true;
    }
    const std::int64_t second = static_cast<std::int64_t>(std::time(nullptr));
    if (second != stampSecond_) {
        stamp_ = JournalTimeNow();
        stampSecond_ = second;
    }
    const std::int64_t next = tailNumber_ + 1;
    const std::string_view kindName = ChangeKindName(kind);
    canonical_.clear();
    AppendNumber(next, canonical_);
    canonical_ += '|';
    canonical_ += stamp_;
    canonical_ += '|';
    canonical_ += kindName;
    canonical_ += '|';
    AppendNumber(reference, canonical_);
    canonical_ += '|';
    AppendCanonicalTrip(trip, canonical_);
    char chain[64];
    sha_.Chain(tailChain_, canonical_, chain);
    sqlite3_stmt* statement =
        Prepare(insert_, "INSERT INTO PROTOKOLL (LFDNR, ZEITPUNKT, ART, BEZUG, AUTONR, DATUM,"
                         " STARTKM, ENDKM, TEXT1, TEXT2, KETTE)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (statement == nullptr) {
        return keyed::kInvalidFile;
    }
    // Every bound text outlives the step below.
    const auto bind = [statement](int index, std::string_view text) {
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    };
    sqlite3_bind_int64(statement, 1, next);
    bind(2, stamp_);
    bind(3, kindName);
    sqlite3_bind_int64(statement, 4, reference);
    sqlite3_bind_int64(statement, 5, trip.vehicle);
    sqlite3_bind_int64(statement, 6, trip.date);
    sqlite3_bind_int64(statement, 7, trip.startKm);
    sqlite3_bind_int64(statement, 8, trip.endKm);
    bind(9, trip.text1);
    bind(10, trip.text2);
    bind(11, {chain, sizeof chain});
    sqlite3_step(statement);
    const int error = keyed::MapSqliteResult(sqlite3_reset(statement));
    sqlite3_clear_bindings(statement);
    if (error != keyed::kOk) {
        tailKnown_ = false;
        return error;
    }
    tailNumber_ = next;
    tailChain_.assign(chain, sizeof chain);
    if (number != nullptr) {
        *number = next;
    }
    return error;
}

int TripJournal::ForEach(const std::function<bool(const JournalEntry&)>& visit) {
    if (db_ == nullptr) {
        return keyed::kFileNotOpen;
    }
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT ") + kJournalColumns + " FROM PROTOKOLL ORDER BY LFDNR";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    JournalEntry entry;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ReadJournalRow(statement, entry);
        rc = visit(entry) ? SQLITE_OK : SQLITE_DONE;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? keyed::kOk : keyed::MapSqliteResult(rc);
}

int TripJournal::OpenTakeOuts(std::vector<JournalEntry>& takeOuts) {
    takeOuts.clear();
    if (db_ == nullptr) {
        return keyed::kFileNotOpen;
    }
    if (!present_) {
        return keyed::kOk;
    }
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT ") + kJournalColumns +
                            " FROM PROTOKOLL WHERE ART = 'entnommen' AND LFDNR NOT IN"
                            " (SELECT BEZUG FROM PROTOKOLL WHERE BEZUG <> 0) ORDER BY LFDNR";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ReadJournalRow(statement, takeOuts.emplace_back());
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? keyed::kOk : keyed::MapSqliteResult(rc);
}

} // namespace kw
