#pragma once

#include "logbook/core/ChangeLog.h"
#include "logbook/core/TripRecord.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// The names of the kinds of change (ChangeLog.h) are the texts in the file's ART column: "angelegt",
// "importiert", "entnommen", "geändert", "unverändert zurück", "gelöscht", "Bestand".
std::string_view ChangeKindName(ChangeKind kind);
std::optional<ChangeKind> ChangeKindFromName(std::string_view name);

// A trip as the file stores it: numbers, and texts in UTF-8 without trailing blanks.
struct JournalTrip {
    std::int64_t vehicle = 0;
    std::int64_t date = 0; // packed, see Dates.h
    std::int64_t startKm = 0;
    std::int64_t endKm = 0;
    std::string text1;
    std::string text2;
    bool operator==(const JournalTrip&) const = default;
};
JournalTrip JournalTripOf(const TripRecord& record);
// The same into trip, reusing the room its texts already have.
void AssignJournalTrip(const TripRecord& record, JournalTrip& trip);
TripRecord TripRecordOf(const JournalTrip& trip);
// The trip as the program reads it from a row that holds `stored`: texts cut to their fields and
// through Windows-1252, numbers in the record's widths. This is the form a take-out records, so a
// row written by other tools or an earlier version is journaled and compared in it.
JournalTrip TripAsRead(const JournalTrip& stored);
// Whether TripAsRead leaves the text as it is: characters of Windows-1252 that fit its field, neither
// a NUL nor a blank at the end.
bool TextReadsAsStored(std::string_view text);
// "Auto 1, 10.01.2014, Start-km 1000, End-km 1100, Büro"
std::string DescribeTrip(const JournalTrip& trip);

struct JournalEntry {
    std::int64_t number = 0;    // LFDNR: 1, 2, 3 ... without gaps
    std::string time;           // local time with its UTC offset, "2026-12-12T17:16:23+01:00"
    std::string kind;           // ART, see ChangeKindName
    std::int64_t reference = 0; // BEZUG: the "entnommen" entry that this entry closes, else 0
    JournalTrip trip;
    std::string chain; // KETTE: 64 lower-case hex digits
};

// The chain value before the first entry.
inline constexpr std::string_view kChainStart =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The trip's part of the canonical form: "AUTONR|DATUM|STARTKM|ENDKM|n:TEXT1|n:TEXT2", n being the
// text's length in bytes. Appended to out.
void AppendCanonicalTrip(const JournalTrip& trip, std::string& out);
// The trip of such a form; the form must be well made (as AppendCanonicalTrip writes it).
JournalTrip JournalTripOfCanonical(std::string_view form);
// Decimal digits of the number, appended.
void AppendNumber(std::int64_t value, std::string& out);
// The entry's part before the trip: "LFDNR|ZEITPUNKT|ART|BEZUG|", appended to out.
void AppendCanonicalHead(std::int64_t number, std::string_view time, std::string_view kind,
                         std::int64_t reference, std::string& out);
// The whole canonical form: "LFDNR|ZEITPUNKT|ART|BEZUG|" and the trip's part.
std::string CanonicalEntry(const JournalEntry& entry);

// SHA-256 (OpenSSL's libcrypto), reusable for many digests. Making one costs nothing: the library is
// loaded by Ready() or the first digest, which throws std::runtime_error when it cannot be.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    // Whether digests can be computed; loads the library the first time.
    bool Ready();
    // The chain value of an entry: lower-case hex SHA-256 of previous chain value, "|", canonical form.
    std::string Chain(std::string_view previous, std::string_view canonical);
    // The same into 64 characters at hex, without allocating.
    void Chain(std::string_view previous, std::string_view canonical, char* hex);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// "XXXX-XXXX-XXXX-XXXX": the first 16 hex digits of a chain value, upper case.
std::string CheckValueOf(std::string_view chain);
// The 16 hex digits (lower case) of a check value as typed, with or without dashes; nothing when it
// is not one.
std::optional<std::string> ParseCheckValue(std::string_view text);

// Now, as the journal writes it: local time with its UTC offset.
std::string JournalTimeNow();
// Seconds since 1970 (UTC) of a journal time stamp; nothing when it is not of the journal's form.
std::optional<std::int64_t> JournalTimeSeconds(std::string_view time);
// "12.12.2026 17:16" of a journal time stamp.
std::string ShowJournalTime(std::string_view time);

} // namespace kw
