#pragma once

#include "logbook/core/ChangeLog.h"
#include "logbook/journal/JournalChain.h"
#include "runtime/keyed/Layout.h"
#include "runtime/keyed/LogTable.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kw {

// The change journal of the trip file: the table PROTOKOLL in Kilometerwart.dat, one entry per change
// of a trip, each sealed by a SHA-256 chain value over the previous one and its canonical form (see
// docs/file-format.md). It keeps the trip file's change log: the trip file writes an entry in the same
// transaction as the change it records. Every method returns or leaves an error code of
// runtime/keyed/ErrorCodes.h.
class TripJournal final : public TripChangeLog {
public:
    TripJournal();
    ~TripJournal() override;
    TripJournal(const TripJournal&) = delete;
    TripJournal& operator=(const TripJournal&) = delete;

    void ExtendLayout(keyed::Layout& layout) const override;
    // With `writing`, a file of an earlier schema is brought up to date in one transaction: a file
    // without a journal gets it, with one "Bestand" entry per stored trip; every file gets the table of
    // open take-outs, filled by one read of the journal; then the new user_version. A file of the
    // journal's schema without its table, or of the current schema without the take-outs' table, is
    // refused (47).
    int Attach(keyed::KeyedFile& file, bool writing) override;
    void Detach() override;
    int Record(ChangeKind kind, const TripRecord& trip, std::int64_t* number) override;
    int FindOpenTakeOut(std::int64_t number) override;
    // "geändert" or "unverändert zurück" of the take-out.
    int RecordReturn(std::int64_t takeOut, const TripRecord& trip) override;
    // "gelöscht" of the take-out, with the trip it took out.
    int RecordDiscard(std::int64_t takeOut) override;
    // Forgets what it knows of the newest entry.
    void Forget() override { tailKnown_ = false; }

    // Whether the file has a journal (a file of the earlier schema opened for reading has none).
    bool Present() const { return present_; }
    // Whether the file's schema version is one with a journal (then a missing table was removed).
    bool Expected() const { return expected_; }
    // The trip file and the journal's table in it, while attached (else nullptr).
    keyed::KeyedFile* File() const { return file_; }
    keyed::LogTable* Table() { return table_ ? &*table_ : nullptr; }

    // Appends an entry; the caller holds the transaction. Its number goes to *number when given.
    int Append(ChangeKind kind, const JournalTrip& trip, std::int64_t reference,
               std::int64_t* number = nullptr);
    // The newest entry into `entry`; 0 also for an empty journal (then entry.number is 0).
    int Last(JournalEntry& entry);
    // The entry of that number: 0, or 35 when there is none.
    int Get(std::int64_t number, JournalEntry& entry);
    // The "entnommen" entry of that number while no later entry closes it: 0, or 35.
    int GetOpenTakeOut(std::int64_t number, JournalEntry& entry);
    // Every entry in order; visit returns false to stop.
    int ForEach(const std::function<bool(const JournalEntry&)>& visit);
    // The "entnommen" entries that no later entry closes: trips that left the file for the entry
    // fields and did not come back yet. Read from the table of open take-outs where the file has one,
    // else found by a read of the whole journal.
    int OpenTakeOuts(std::vector<JournalEntry>& takeOuts);

    // The table of open take-outs (ENTNAHMEN), kept with each take-out and each entry closing one.
    bool TakeOutsKept() const { return keptPresent_; }
    // Whether the file's schema version is one with that table (then a missing table was removed).
    bool TakeOutsExpected() const { return keptExpected_; }
    keyed::LogTable* TakeOutTable() { return kept_ ? &*kept_ : nullptr; }

private:
    int Migrate(std::int32_t version);
    int AddJournalOfStoredTrips();
    int ScanOpenTakeOuts(std::vector<std::int64_t>& numbers);

    keyed::KeyedFile* file_ = nullptr;
    std::optional<keyed::LogTable> table_;
    std::optional<keyed::LogTable> kept_;
    bool present_ = false;
    bool expected_ = false;
    bool keptPresent_ = false;
    bool keptExpected_ = false;
    // The newest entry's number and chain value, while they are known to be in the file or in the
    // running transaction: a run of appends then needs no query each.
    bool tailKnown_ = false;
    std::int64_t tailNumber_ = 0;
    std::string tailChain_;
    std::int64_t stampSecond_ = -1;
    std::string stamp_;
    std::string canonical_;  // of the entry being appended
    JournalTrip recordTrip_; // of the trip being recorded; kept for the room of its texts
    Sha256 sha_;
};

// The journal's table, which every new trip file gets.
keyed::LogLayout JournalLayout();
// The table of open take-outs: the LFDNR of each "entnommen" entry that no entry closes yet.
keyed::LogLayout TakeOutLayout();
// The schema version of trip files with a journal (user_version).
inline constexpr int kJournalSchemaVersion = 2;
// The schema version of trip files that also keep their open take-outs: the current one.
inline constexpr int kTakeOutSchemaVersion = 3;

// The columns of a journal row as the journal's table yields them.
enum JournalColumn : int {
    kEntryNumber,                    // LFDNR
    kEntryTime,                      // ZEITPUNKT
    kEntryKind,                      // ART
    kEntryReference,                 // BEZUG
    kEntryVehicle,                   // AUTONR, then DATUM, STARTKM, ENDKM, TEXT1, TEXT2
    kEntryChain = kEntryVehicle + 6, // KETTE
};
void ReadJournalRow(const keyed::RowView& row, JournalEntry& entry);

} // namespace kw
