#pragma once

#include "logbook/journal/JournalChain.h"
#include "runtime/keyed/Layout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kw {

// The change journal of the trip file: the table PROTOKOLL in Kilometerwart.dat, one entry per change
// of a trip, each sealed by a SHA-256 chain value over the previous one and its canonical form (see
// docs/file-format.md). It works on the trip file's own connection; the trip file writes an entry in
// the same transaction as the change it records. Every method returns or leaves an error code of
// runtime/keyed/ErrorCodes.h.
class TripJournal {
public:
    TripJournal();
    ~TripJournal();
    TripJournal(const TripJournal&) = delete;
    TripJournal& operator=(const TripJournal&) = delete;

    // Takes the connection of the opened trip file. With `writing`, a file of the schema before the
    // journal gets it now, in one transaction: one "Bestand" entry per stored trip, and the new
    // user_version; a file of the journal's schema without its table is refused (47).
    int Attach(sqlite3* db, bool writing);
    void Detach();
    // Whether the file has a journal (a file of the earlier schema opened for reading has none).
    bool Present() const { return present_; }
    // Whether the file's schema version is one with a journal (then a missing table was removed).
    bool Expected() const { return expected_; }
    sqlite3* Connection() const { return db_; }

    // Appends an entry; the caller holds the transaction. Its number goes to *number when given.
    int Append(ChangeKind kind, const JournalTrip& trip, std::int64_t reference,
               std::int64_t* number = nullptr);
    // Forgets what it knows of the newest entry: the transaction that wrote it was rolled back.
    void Forget() { tailKnown_ = false; }
    // The newest entry into `entry`; 0 also for an empty journal (then entry.number is 0).
    int Last(JournalEntry& entry);
    // The entry of that number: 0, or 35 when there is none.
    int Get(std::int64_t number, JournalEntry& entry);
    // The "entnommen" entry of that number while no later entry closes it: 0, or 35.
    int GetOpenTakeOut(std::int64_t number, JournalEntry& entry);
    // Every entry in order; visit returns false to stop.
    int ForEach(const std::function<bool(const JournalEntry&)>& visit);
    // The "entnommen" entries that no later entry closes: trips that left the file for the entry
    // fields and did not come back yet.
    int OpenTakeOuts(std::vector<JournalEntry>& takeOuts);

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    sqlite3_stmt* Prepare(Statement& slot, const char* sql);
    int Migrate();

    sqlite3* db_ = nullptr;
    bool present_ = false;
    bool expected_ = false;
    // The newest entry's number and chain value, while they are known to be in the file or in the
    // running transaction: a run of appends then needs no query each.
    bool tailKnown_ = false;
    std::int64_t tailNumber_ = 0;
    std::string tailChain_;
    std::int64_t stampSecond_ = -1;
    std::string stamp_;
    std::string canonical_; // of the entry being appended
    Statement last_, insert_, get_, closed_;
    Sha256 sha_;
};

// The journal's table, created with every new trip file.
keyed::LogLayout JournalLayout();
// The schema version of trip files with a journal (user_version).
inline constexpr int kJournalSchemaVersion = 2;

// Reads the columns LFDNR ... KETTE of a journal row, in the order of kJournalColumns.
extern const char* const kJournalColumns;
void ReadJournalRow(sqlite3_stmt* statement, JournalEntry& entry);

} // namespace kw
