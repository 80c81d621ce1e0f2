#include "logbook/journal/JournalChain.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "runtime/keyed/Cp1252.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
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
    // By length: appending an iterator range goes through a general replace.
    out.append(digits, static_cast<std::size_t>(result.ptr - digits));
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

JournalTrip TripAsRead(const JournalTrip& stored) {
    return JournalTripOf(TripRecordOf(stored));
}

bool TextReadsAsStored(std::string_view text) {
    if (text.empty()) {
        return true;
    }
    if (text.back() == ' ' || text.find('\0') != std::string_view::npos) {
        return false;
    }
    return keyed::FitsCp1252Field(text, sizeof TripRecord::TEXT1);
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

JournalTrip JournalTripOfCanonical(std::string_view form) {
    JournalTrip trip;
    std::size_t pos = 0;
    for (std::int64_t* number : {&trip.vehicle, &trip.date, &trip.startKm, &trip.endKm}) {
        const std::size_t bar = form.find('|', pos);
        std::from_chars(form.data() + pos, form.data() + bar, *number);
        pos = bar + 1;
    }
    for (std::string* text : {&trip.text1, &trip.text2}) {
        const std::size_t colon = form.find(':', pos);
        std::size_t length = 0;
        std::from_chars(form.data() + pos, form.data() + colon, length);
        *text = form.substr(colon + 1, length);
        pos = colon + 1 + length + 1;
    }
    return trip;
}

void AppendCanonicalHead(std::int64_t number, std::string_view time, std::string_view kind,
                         std::int64_t reference, std::string& out) {
    AppendNumber(number, out);
    out += '|';
    out += time;
    out += '|';
    out += kind;
    out += '|';
    AppendNumber(reference, out);
    out += '|';
}

std::string CanonicalEntry(const JournalEntry& entry) {
    std::string out;
    AppendCanonicalHead(entry.number, entry.time, entry.kind, entry.reference, out);
    AppendCanonicalTrip(entry.trip, out);
    return out;
}

namespace {

// The few calls of libcrypto a digest needs. On Linux the library is loaded the first time a digest is
// computed: most starts of the window and of the command line compute none, and having it loaded by
// the dynamic linker costs each of them a few milliseconds.
struct CryptoCalls {
    decltype(&EVP_MD_fetch) mdFetch = nullptr;
    decltype(&EVP_MD_free) mdFree = nullptr;
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
};

#if defined(__linux__)
#define KW_STRINGIFY_(x) #x
#define KW_STRINGIFY(x) KW_STRINGIFY_(x)
// The library of the major version whose headers we are built with.
constexpr const char* kCryptoLibrary = "libcrypto.so." KW_STRINGIFY(OPENSSL_VERSION_MAJOR);

template <typename Call> bool Resolve(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

const CryptoCalls* LoadCrypto() {
    static const CryptoCalls* const loaded = []() -> const CryptoCalls* {
        // Never closed: the calls stay valid for the whole run.
        void* library = dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        static CryptoCalls calls;
        const bool complete = Resolve(library, "EVP_MD_fetch", calls.mdFetch) &&
                              Resolve(library, "EVP_MD_free", calls.mdFree) &&
                              Resolve(library, "EVP_MD_CTX_new", calls.contextNew) &&
                              Resolve(library, "EVP_MD_CTX_free", calls.contextFree) &&
                              Resolve(library, "EVP_DigestInit_ex", calls.init) &&
                              Resolve(library, "EVP_DigestUpdate", calls.update) &&
                              Resolve(library, "EVP_DigestFinal_ex", calls.final);
        return complete ? &calls : nullptr;
    }();
    return loaded;
}
#else
const CryptoCalls* LoadCrypto() {
    static const CryptoCalls calls{&EVP_MD_fetch,      &EVP_MD_free,       &EVP_MD_CTX_new,
                                   &EVP_MD_CTX_free,   &EVP_DigestInit_ex, &EVP_DigestUpdate,
                                   &EVP_DigestFinal_ex};
    return &calls;
}
#endif

} // namespace

struct Sha256::State {
    const CryptoCalls* calls = nullptr;
    EVP_MD* md = nullptr;
    EVP_MD_CTX* context = nullptr;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (calls != nullptr) {
            calls->contextFree(context);
            calls->mdFree(md);
        }
    }
};

Sha256::Sha256() = default;

Sha256::~Sha256() = default;

bool Sha256::Ready() {
    if (state_) {
        return true;
    }
    auto state = std::make_unique<State>();
    state->calls = LoadCrypto();
    if (state->calls == nullptr) {
        return false;
    }
    state->md = state->calls->mdFetch(nullptr, "SHA256", nullptr);
    state->context = state->calls->contextNew();
    if (state->md == nullptr || state->context == nullptr) {
        return false;
    }
    state_ = std::move(state);
    return true;
}

std::string Sha256::Chain(std::string_view previous, std::string_view canonical) {
    std::string hex(64, '0');
    Chain(previous, canonical, hex.data());
    return hex;
}

void Sha256::Chain(std::string_view previous, std::string_view canonical, char* hex) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!Ready()) {
        throw std::runtime_error("SHA-256 is not available");
    }
    const CryptoCalls& calls = *state_->calls;
    calls.init(state_->context, state_->md, nullptr);
    calls.update(state_->context, previous.data(), previous.size());
    calls.update(state_->context, "|", 1);
    calls.update(state_->context, canonical.data(), canonical.size());
    calls.final(state_->context, digest, &length);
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

std::optional<std::int64_t> JournalTimeSeconds(std::string_view time) {
    // "2026-12-12T17:16:23+01:00"
    if (time.size() != 25 || time[4] != '-' || time[7] != '-' || time[10] != 'T' || time[13] != ':' ||
        time[16] != ':' || (time[19] != '+' && time[19] != '-') || time[22] != ':') {
        return std::nullopt;
    }
    const auto field = [time](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        const char* end = time.data() + at + length;
        const auto result = std::from_chars(time.data() + at, end, value);
        return result.ec == std::errc() && result.ptr == end ? std::optional<int>(value) : std::nullopt;
    };
    const auto year = field(0, 4), month = field(5, 2), day = field(8, 2), hour = field(11, 2),
               minute = field(14, 2), second = field(17, 2), offsetHours = field(20, 2),
               offsetMinutes = field(23, 2);
    if (!year || !month || !day || !hour || !minute || !second || !offsetHours || !offsetMinutes ||
        *month < 1 || *month > 12 || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    // Days since 1970-01-01 of the civil date (proleptic Gregorian calendar).
    const int y = *year - (*month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (*month + (*month > 2 ? -3 : 9)) + 2) / 5 + *day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
    const std::int64_t offset = (*offsetHours * 60 + *offsetMinutes) * 60 * (time[19] == '-' ? -1 : 1);
    return days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

std::string ShowJournalTime(std::string_view time) {
    if (time.size() < 16) {
        return std::string(time);
    }
    return std::string(time.substr(8, 2)) + '.' + std::string(time.substr(5, 2)) + '.' +
           std::string(time.substr(0, 4)) + ' ' + std::string(time.substr(11, 5));
}

} // namespace kw
