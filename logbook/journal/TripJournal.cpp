#include "logbook/journal/TripJournal.h"

#include "runtime/keyed/ErrorCodes.h"
#include "runtime/keyed/KeyedFile.h"

#include <algorithm>
#include <ctime>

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

keyed::LogLayout TakeOutLayout() {
    return {"ENTNAHMEN", {}};
}

void ReadJournalRow(const keyed::RowView& row, JournalEntry& entry) {
    entry.number = row.Int(kEntryNumber);
    entry.time.assign(row.Text(kEntryTime));
    entry.kind.assign(row.Text(kEntryKind));
    entry.reference = row.Int(kEntryReference);
    entry.trip.vehicle = row.Int(kEntryVehicle);
    entry.trip.date = row.Int(kEntryVehicle + 1);
    entry.trip.startKm = row.Int(kEntryVehicle + 2);
    entry.trip.endKm = row.Int(kEntryVehicle + 3);
    entry.trip.text1.assign(row.Text(kEntryVehicle + 4));
    entry.trip.text2.assign(row.Text(kEntryVehicle + 5));
    entry.chain.assign(row.Text(kEntryChain));
}

TripJournal::TripJournal() = default;

TripJournal::~TripJournal() {
    Detach();
}

void TripJournal::ExtendLayout(keyed::Layout& layout) const {
    layout.schemaVersion = kTakeOutSchemaVersion;
    layout.logs.push_back(JournalLayout());
    layout.logs.push_back(TakeOutLayout());
}

int TripJournal::Attach(keyed::KeyedFile& file, bool writing) {
    Detach();
    file_ = &file;
    table_.emplace(file, JournalLayout());
    kept_.emplace(file, TakeOutLayout());
    std::int32_t version = 0;
    bool table = false;
    bool kept = false;
    int error = file.SchemaVersion(version);
    if (error == keyed::kOk) {
        error = table_->Exists(table);
    }
    if (error == keyed::kOk) {
        error = kept_->Exists(kept);
    }
    if (error != keyed::kOk) {
        Detach();
        return error;
    }
    present_ = table;
    keptPresent_ = kept;
    expected_ = version >= kJournalSchemaVersion;
    keptExpected_ = version >= kTakeOutSchemaVersion;
    if (writing && ((expected_ && !present_) || (keptExpected_ && !keptPresent_))) {
        // Dropping a table must not start it afresh unseen.
        error = keyed::kInvalidFile;
    } else if (writing && !keptExpected_) {
        error = Migrate(version);
        expected_ = keptExpected_ = error == keyed::kOk;
    }
    if (error != keyed::kOk) {
        Detach();
    }
    return error;
}

void TripJournal::Detach() {
    tailKnown_ = false;
    table_.reset();
    kept_.reset();
    file_ = nullptr;
    present_ = false;
    expected_ = false;
    keptPresent_ = false;
    keptExpected_ = false;
}

int TripJournal::AddJournalOfStoredTrips() {
    int error = table_->Create();
    present_ = error == keyed::kOk;
    if (error == keyed::kOk) {
        std::vector<JournalTrip> trips;
        keyed::RowCursor rows = file_->ReadStored({"AUTONR", "DATUM", "STARTKM", "ENDKM", "TEXT1", "TEXT2"});
        while (rows.Next()) {
            const keyed::RowView& row = rows.Row();
            // As a later take-out will record it, which reads the row through the trip record.
            trips.push_back(TripAsRead({row.Int(0), row.Int(1), row.Int(2), row.Int(3),
                                        std::string(row.Text(4)), std::string(row.Text(5))}));
        }
        error = rows.Error();
        for (std::size_t i = 0; error == keyed::kOk && i < trips.size(); ++i) {
            error = Append(ChangeKind::Existing, trips[i], 0);
        }
    }
    return error;
}

int TripJournal::Migrate(std::int32_t version) {
    if (const int error = file_->Begin(); error != keyed::kOk) {
        return error;
    }
    // The open take-outs come from the one read of the journal that every later start is spared.
    std::vector<std::int64_t> open;
    int error = version < kJournalSchemaVersion ? AddJournalOfStoredTrips() : ScanOpenTakeOuts(open);
    if (error == keyed::kOk) {
        error = kept_->Create();
    }
    for (std::size_t i = 0; error == keyed::kOk && i < open.size(); ++i) {
        error = kept_->Append({open[i]});
    }
    keptPresent_ = error == keyed::kOk;
    if (error == keyed::kOk) {
        error = file_->SetSchemaVersion(kTakeOutSchemaVersion);
    }
    if (error == keyed::kOk) {
        error = file_->Commit();
    }
    if (error != keyed::kOk) {
        file_->Rollback();
        tailKnown_ = false;
        present_ = version >= kJournalSchemaVersion;
        keptPresent_ = false;
    }
    return error;
}

int TripJournal::Last(JournalEntry& entry) {
    entry = JournalEntry{};
    if (!table_) {
        return keyed::kFileNotOpen;
    }
    keyed::RowCursor rows = table_->Last();
    if (rows.Next()) {
        ReadJournalRow(rows.Row(), entry);
    }
    return rows.Error();
}

int TripJournal::Get(std::int64_t number, JournalEntry& entry) {
    if (!table_) {
        return keyed::kFileNotOpen;
    }
    keyed::RowCursor rows = table_->Get(number);
    if (rows.Next()) {
        ReadJournalRow(rows.Row(), entry);
        return keyed::kOk;
    }
    return rows.Error() != keyed::kOk ? rows.Error() : keyed::kRecordNotFound;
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
    bool closed = false;
    if (const int error = table_->AnyAfter(number, kEntryReference, number, closed); error != keyed::kOk) {
        return error;
    }
    return closed ? keyed::kRecordNotFound : keyed::kOk; // closed: already stored again or cleared
}

int TripJournal::Record(ChangeKind kind, const TripRecord& trip, std::int64_t* number) {
    AssignJournalTrip(trip, recordTrip_);
    return Append(kind, recordTrip_, 0, number);
}

int TripJournal::FindOpenTakeOut(std::int64_t number) {
    JournalEntry out;
    return GetOpenTakeOut(number, out);
}

int TripJournal::RecordReturn(std::int64_t takeOut, const TripRecord& trip) {
    JournalEntry out;
    if (const int error = Get(takeOut, out); error != keyed::kOk) {
        return error;
    }
    AssignJournalTrip(trip, recordTrip_);
    const ChangeKind kind = recordTrip_ == out.trip ? ChangeKind::ReturnedUnchanged : ChangeKind::Changed;
    return Append(kind, recordTrip_, takeOut);
}

int TripJournal::RecordDiscard(std::int64_t takeOut) {
    JournalEntry out;
    if (const int error = Get(takeOut, out); error != keyed::kOk) {
        return error;
    }
    return Append(ChangeKind::Deleted, out.trip, takeOut);
}

int TripJournal::Append(ChangeKind kind, const JournalTrip& trip, std::int64_t reference,
                        std::int64_t* number) {
    if (!table_) {
        return keyed::kFileNotOpen;
    }
    if (!sha_.Ready()) {
        // The library is a dependency of the package; without it nothing is written unrecorded.
        return keyed::kFileSystemError;
    }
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
    AppendCanonicalHead(next, stamp_, kindName, reference, canonical_);
    AppendCanonicalTrip(trip, canonical_);
    char chain[64];
    sha_.Chain(tailChain_, canonical_, chain);
    int error = table_->Append({next, stamp_, kindName, reference, trip.vehicle, trip.date, trip.startKm,
                                trip.endKm, trip.text1, trip.text2, std::string_view(chain, sizeof chain)});
    if (error == keyed::kOk && keptPresent_) {
        if (kind == ChangeKind::TakenOut) {
            error = kept_->Append({next});
        } else if (reference != 0) {
            error = kept_->Remove(reference);
        }
    }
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
    if (!table_) {
        return keyed::kFileNotOpen;
    }
    keyed::RowCursor rows = table_->ReadAll();
    JournalEntry entry;
    while (rows.Next()) {
        ReadJournalRow(rows.Row(), entry);
        if (!visit(entry)) {
            return keyed::kOk;
        }
    }
    return rows.Error();
}

int TripJournal::ScanOpenTakeOuts(std::vector<std::int64_t>& numbers) {
    // Any entry closes the take-out its BEZUG names, wherever it stands.
    std::vector<std::int64_t> closed;
    enum { kNumber, kKind, kReference };
    keyed::RowCursor rows = table_->ReadColumns({"ART", "BEZUG"});
    while (rows.Next()) {
        const keyed::RowView& row = rows.Row();
        if (row.Type(kReference) == keyed::StoredType::Integer && row.Int(kReference) != 0) {
            closed.push_back(row.Int(kReference));
        }
        if (row.Type(kKind) == keyed::StoredType::Text &&
            row.Text(kKind) == ChangeKindName(ChangeKind::TakenOut)) {
            numbers.push_back(row.Int(kNumber));
        }
    }
    std::sort(closed.begin(), closed.end());
    std::erase_if(numbers, [&closed](std::int64_t out) {
        return std::binary_search(closed.begin(), closed.end(), out);
    });
    return rows.Error();
}

int TripJournal::OpenTakeOuts(std::vector<JournalEntry>& takeOuts) {
    takeOuts.clear();
    if (!table_) {
        return keyed::kFileNotOpen;
    }
    if (!present_) {
        return keyed::kOk;
    }
    std::vector<std::int64_t> numbers;
    int error = keyed::kOk;
    if (keptPresent_) {
        keyed::RowCursor rows = kept_->ReadAll();
        while (rows.Next()) {
            numbers.push_back(rows.Row().Int(0));
        }
        error = rows.Error();
    } else {
        error = ScanOpenTakeOuts(numbers);
    }
    for (std::size_t i = 0; error == keyed::kOk && i < numbers.size(); ++i) {
        JournalEntry& entry = takeOuts.emplace_back();
        error = Get(numbers[i], entry);
        // A row naming no take-out is left to the check, which reports it; it brings nothing back.
        if (error == keyed::kRecordNotFound ||
            (error == keyed::kOk && entry.kind != ChangeKindName(ChangeKind::TakenOut))) {
            takeOuts.pop_back();
            error = keyed::kOk;
        }
    }
    if (error != keyed::kOk) {
        takeOuts.clear();
    }
    return error;
}

} // namespace kw
