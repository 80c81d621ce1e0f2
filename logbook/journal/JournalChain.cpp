#include "logbook/journal/JournalChain.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "runtime/keyed/Cp1252.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <openssl/evp.h>
#include <stdexcept>

namespace kw {
namespace {

constexpr std::array<std::string_view, 7> kKindNames = {
    "angelegt", "importiert", "entnommen", "geändert", "unverändert zurück", "gelöscht", "Bestand"};

void AssignStoredText(const char* field, std::size_t size, std::string& utf8) {
    std::size_t length = size;
    while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == '\0')) {
        --length;
    }
    utf8.clear();
    keyed::AppendCp1252AsUtf8({field, length}, utf8);
}

void AppendText(const std::string& text, std::string& out) {
    AppendNumber(static_cast<std::int64_t>(text.size()), out);
    out += ':';
    out += text;
}

} // namespace

void AppendNumber(std::int64_t value, std::string& out) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

std::string_view ChangeKindName(ChangeKind kind) {
    return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<ChangeKind> ChangeKindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) {
            return static_cast<ChangeKind>(i);
        }
    }
    return std::nullopt;
}

JournalTrip JournalTripOf(const TripRecord& record) {
    JournalTrip trip;
    AssignJournalTrip(record, trip);
    return trip;
}

void AssignJournalTrip(const TripRecord& record, JournalTrip& trip) {
    trip.vehicle = record.AUTONR;
    trip.date = record.DATUM;
    trip.startKm = record.STARTKM;
    trip.endKm = record.ENDKM;
    AssignStoredText(record.TEXT1, sizeof record.TEXT1, trip.text1);
    AssignStoredText(record.TEXT2, sizeof record.TEXT2, trip.text2);
}

TripRecord TripRecordOf(const JournalTrip& trip) {
    TripRecord record{};
    ClearRecord(record);
    record.AUTONR = static_cast<std::int16_t>(trip.vehicle);
    record.DATUM = static_cast<std::uint32_t>(trip.date);
    record.STARTKM = static_cast<std::int32_t>(trip.startKm);
    record.ENDKM = static_cast<std::int32_t>(trip.endKm);
    keyed::Utf8ToCp1252Field(trip.text1, record.TEXT1, sizeof record.TEXT1);
    keyed::Utf8ToCp1252Field(trip.text2, record.TEXT2, sizeof record.TEXT2);
    return record;
}

std::string DescribeTrip(const JournalTrip& trip) {
    std::string text = "Auto " + FormatWhole(trip.vehicle) + ", " +
                       FormatDate(static_cast<std::uint32_t>(trip.date)) + ", Start-km " +
                       FormatWhole(trip.startKm) + ", End-km " + FormatWhole(trip.endKm) + ", " + trip.text1;
    if (!trip.text2.empty()) {
        text += " / " + trip.text2;
    }
    return text;
}

void AppendCanonicalTrip(const JournalTrip& trip, std::string& out) {
    AppendNumber(trip.vehicle, out);
    out += '|';
    AppendNumber(trip.date, out);
    out += '|';
    AppendNumber(trip.startKm, out);
    out += '|';
    AppendNumber(trip.endKm, out);
    out += '|';
    AppendText(trip.text1, out);
    out += '|';
    AppendText(trip.text2, out);
}

std::string CanonicalEntry(const JournalEntry& entry) {
    std::string out;
    AppendNumber(entry.number, out);
    out += '|' + entry.time + '|' + entry.kind + '|';
    AppendNumber(entry.reference, out);
    out += '|';
    AppendCanonicalTrip(entry.trip, out);
    return out;
}

struct Sha256::State {
    EVP_MD* md = nullptr;
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    state_->context = EVP_MD_CTX_new();
    if (state_->md == nullptr || state_->context == nullptr) {
        EVP_MD_free(state_->md);
        EVP_MD_CTX_free(state_->context);
        throw std::runtime_error("SHA-256 is not available");
    }
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state_->context);
    EVP_MD_free(state_->md);
}

std::string Sha256::Chain(std::string_view previous, std::string_view canonical) {
    std::string hex(64, '0');
    Chain(previous, canonical, hex.data());
    return hex;
}

void Sha256::Chain(std::string_view previous, std::string_view canonical, char* hex) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestInit_ex(state_->context, state_->md, nullptr);
    EVP_DigestUpdate(state_->context, previous.data(), previous.size());
    EVP_DigestUpdate(state_->context, "|", 1);
    EVP_DigestUpdate(state_->context, canonical.data(), canonical.size());
    EVP_DigestFinal_ex(state_->context, digest, &length);
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < length && i < 32; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0xF];
    }
}

std::string CheckValueOf(std::string_view chain) {
    std::string value;
    for (std::size_t i = 0; i < 16 && i < chain.size(); ++i) {
        if (i > 0 && i % 4 == 0) {
            value += '-';
        }
        value += static_cast<char>(std::toupper(static_cast<unsigned char>(chain[i])));
    }
    return value;
}

std::optional<std::string> ParseCheckValue(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c == '-' || c == ' ') {
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (digits.size() != 16) {
        return std::nullopt;
    }
    return digits;
}

std::string JournalTimeNow() {
    const std::tm local = LocalTimeNow();
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string text = stamp;
    // ISO 8601 wants the offset as +01:00.
    if (text.size() == 24) {
        text.insert(22, ":");
    }
    return text;
}

std::string ShowJournalTime(std::string_view time) {
    if (time.size() < 16) {
        return std::string(time);
    }
    return std::string(time.substr(8, 2)) + '.' + std::string(time.substr(5, 2)) + '.' +
           std::string(time.substr(0, 4)) + ' ' + std::string(time.substr(11, 5));
}

} // namespace kw
