/*
 * Keeps the program parameters in Para.dat, a keyed file holding one 22-byte record per parameter
 * number. A ParameterFile serves one pass: it fetches records into its buffer, checks with a
 * counter that numbers come in ascending order, and keeps the first failure as the pass error.
 * ReadPass and SavePass run complete passes over records 1 to 5, SavePass inside one batch.
 * ReadParameters, SaveParameters and ParameterKeeper then turn a failed pass into notices, each
 * with its own rule on whether the program goes on.
 */
#include "logbook/core/ParameterFile.h"

#include "logbook/core/FileErrors.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Parameters.h"
#include "runtime/keyed/KeyedFile.h"

#include <charconv>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace kw {
namespace {

constexpr std::uint32_t kParameterFileId = 0x4B575041; // "KWPA"
// Index of the KEYNR key within layout.keys.
constexpr std::size_t KEYNR = 0;
// Records 1 to 4 hold the vehicle names; this record holds the current vehicle number.
constexpr std::int16_t kVehicleParameter = 5;

// Accepts blanks around the number and an optional '+'. "  +42  " gives 42, while all blanks, "4x"
// or "70000" give nothing. The '-' sign is left to from_chars.
std::optional<std::int16_t> WholeNumber(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = TrimTrailingBlanks(text.substr(first));
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() ||
        value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

} // namespace

keyed::Layout ParameterLayout() {
    keyed::Layout layout;
    layout.table = "PARAMETER";
    layout.applicationId = kParameterFileId;
    layout.recordSize = sizeof(ParameterRecord);
    layout.fields = {
        {"NR", keyed::FieldKind::Int16, offsetof(ParameterRecord, NR), 0},
        {"INHALT", keyed::FieldKind::Text, offsetof(ParameterRecord, INHALT),
         sizeof(ParameterRecord::INHALT)},
    };
    layout.keys = {{"KEYNR", {"NR"}, true}};
    return layout;
}

Notice ParameterAccessNotice(int error) {
    // Causes a user can act on get their own words.
    if (error == keyed::kWriteProtected || error == keyed::kInvalidFile || error == keyed::kFileSystemError ||
        error == keyed::kDiskFull) {
        // These errors get a cause text plus an addition line; every other code gets the plain
        // refusal with its number.
        return MiddleNotice(FileErrorCause("Para.dat", error) + '.', ErrorCodeAddition(error));
    }
    return MiddleNotice("Zugriff auf die Datei \"Para.dat\" verweigert - Fehlercode " +
                        std::to_string(error));
}

ParameterFile::ParameterFile(NoticePresenter& notices)
    : notices_(notices), file_(std::make_unique<keyed::KeyedFile>(ParameterLayout())) {}

ParameterFile::~ParameterFile() = default;

bool ParameterFile::OpenParameterFile(const std::string& path) {
    const int error = Open(path);
    if (error != 0) {
        notices_.Show(ParameterAccessNotice(error));
        return false;
    }
    return true;
}

int ParameterFile::Open(const std::string& path) {
    // Both counters are reset, so every pass starts its numbering check and its error from
    // scratch.
    counter_ = 0;
    passError_ = 0;
    int error = file_->Open(path, keyed::Access::ReadWrite, keyed::Sharing::DenyNone);
    // A missing file is created and then opened again. If that second open fails and creation also
    // failed, the creation error is returned as the more telling cause.
    if (error == keyed::kFileNotFound) {
        const int created = keyed::KeyedFile::Create(path, ParameterLayout());
        error = file_->Open(path, keyed::Access::ReadWrite, keyed::Sharing::DenyNone);
        // A file that cannot be made would lose every save without a word: say why, as for any
        // other file that cannot be used.
        if (error != 0 && created != 0) {
            error = created;
        }
    }
    return error;
}

int ParameterFile::OpenForReading(const std::string& path) {
    counter_ = 0;
    passError_ = 0;
    return file_->Open(path, keyed::Access::Read, keyed::Sharing::DenyNone);
}

void ParameterFile::CloseParameterFile() {
    file_->Close();
}

void ParameterFile::CheckNumbering(std::int16_t number, const char* line) {
    // The number must be exactly one more than the count of parameters accessed so far. A skip
    // only shows a notice, and because the counter still advances, every later call in that pass
    // warns as well.
    if (number - counter_ != 1) {
        notices_.Show(MiddleNotice(line));
    }
    ++counter_;
}

bool ParameterFile::Fetch(std::int16_t number) {
    // The buffer is cleared and the key set before Get. A missing record is not counted as a pass
    // error, so the caller's default is used silently.
    std::memset(&buffer_, 0, sizeof buffer_);
    buffer_.NR = number;
    const int error = file_->Get(KEYNR, &buffer_);
    if (error != 0 && error != keyed::kRecordNotFound && passError_ == 0) {
        passError_ = error;
    }
    return error == 0;
}

void ParameterFile::GetParameter(std::int16_t number, std::string_view fallback, char* target,
                                 std::size_t size) {
    CheckNumbering(number, "Parameternummerierungsfehler, Read");
    if (Fetch(number)) {
        // INHALT is passed at its full 20 bytes; SetFixed pads or cuts it to the target size.
        SetFixed(target, size, std::string_view(buffer_.INHALT, sizeof buffer_.INHALT));
    } else {
        SetFixed(target, size, fallback);
    }
}

void ParameterFile::GetParameter(std::int16_t number, std::int16_t fallback, std::int16_t& target) {
    CheckNumbering(number, "Parameternummerierungsfehler, Read");
    std::optional<std::int16_t> value;
    if (Fetch(number)) {
        value = WholeNumber(std::string_view(buffer_.INHALT, sizeof buffer_.INHALT));
    }
    // The fallback is used both for a missing record and for text that WholeNumber rejects.
    target = value.value_or(fallback);
}

void ParameterFile::PutParameter(std::int16_t number, std::string_view value) {
    CheckNumbering(number, "Parameternummerierungsfehler, Save");
    // Fetch decides between Rewrite and Add; NR is set again because Get may have overwritten the
    // buffer.
    const bool found = Fetch(number);
    buffer_.NR = number;
    SetFixed(buffer_.INHALT, value);
    const int error = found ? file_->Rewrite(&buffer_) : file_->Add(&buffer_);
    if (error != 0 && passError_ == 0) {
        passError_ = error;
    }
}

void ParameterFile::PutParameter(std::int16_t number, std::int16_t value) {
    // The temporary string lives until the full expression ends, so the view stays valid during
    // the call.
    PutParameter(number, std::string_view(std::to_string(value)));
}

int ParameterFile::BeginBatch() {
    return file_->Begin();
}

int ParameterFile::CommitBatch() {
    return file_->Commit();
}

void ParameterFile::RollbackBatch() {
    file_->Rollback();
}

namespace {

void SetDefaults(Parameters& parameters) {
    // The defaults are four all-blank names and vehicle 1.
    for (auto& name : parameters.VehicleName) {
        name.fill(' ');
    }
    parameters.CurrentVehicle = 1;
}

// A read pass: 0, or the first error; the parameters then hold the defaults.
int ReadPass(const std::string& path, Parameters& parameters, NoticePresenter& notices) {
    ParameterFile file(notices);
    int error = file.Open(path);
    if (error == 0) {
        for (std::int16_t n = 1; n <= 4; ++n) {
            // An empty fallback makes a missing name all blanks.
            file.GetParameter(n, "", parameters.VehicleName[n - 1]);
        }
        file.GetParameter(kVehicleParameter, 1, parameters.CurrentVehicle);
        // The vehicle number indexes the four vehicles everywhere.
        if (parameters.CurrentVehicle < 1 || parameters.CurrentVehicle > 4) {
            parameters.CurrentVehicle = 1;
        }
        // Get failures surface here through PassError. The file is closed only when it was opened.
        error = file.PassError();
        file.CloseParameterFile();
    }
    // Any failure resets everything to the defaults, including values that had already been read.
    if (error != 0) {
        SetDefaults(parameters);
    }
    return error;
}

// A save pass, one transaction: the five records are stored together or, when anything fails, not at
// all. 0, or the first error.
int SavePass(const std::string& path, const Parameters& parameters, NoticePresenter& notices) {
    ParameterFile file(notices);
    int error = file.Open(path);
    if (error != 0) {
        return error;
    }
    // If the batch cannot begin, no put is attempted and the begin error is returned.
    error = file.BeginBatch();
    if (error == 0) {
        for (std::int16_t n = 1; n <= 4; ++n) {
            const auto& name = parameters.VehicleName[n - 1];
            file.PutParameter(n, std::string_view(name.data(), name.size()));
        }
        file.PutParameter(kVehicleParameter, parameters.CurrentVehicle);
        error = file.PassError();
        // A single failed put rolls back all five records.
        if (error == 0) {
            error = file.CommitBatch();
        } else {
            file.RollbackBatch();
        }
    }
    file.CloseParameterFile();
    return error;
}

} // namespace

bool ReadParameters(const std::string& path, Parameters& parameters, NoticePresenter& notices) {
    // A file that could not be read must not pass for one holding no names: the next save would
    // write the blanks over the user's names.
    if (const int error = ReadPass(path, parameters, notices); error != 0) {
        notices.Show(ParameterAccessNotice(error));
        return false;
    }
    return true;
}

bool SaveParameters(const std::string& path, const Parameters& parameters, NoticePresenter& notices) {
    if (const int error = SavePass(path, parameters, notices); error != 0) {
        notices.Show(ParameterAccessNotice(error));
        return false;
    }
    return true;
}

// A file that is not a valid parameter file ends the program. Any other failure keeps the
// defaults, turns off saving, and lets the program go on.
bool ParameterKeeper::Read(Parameters& parameters, NoticePresenter& notices) {
    const int error = ReadPass(path_, parameters, notices);
    if (error == 0) {
        return true;
    }
    if (error == keyed::kInvalidFile) {
        notices.Show(ParameterAccessNotice(error));
        return false;
    }
    // The names may still be in the file: saving the defaults would write over them.
    saves_ = false;
    Tell(error, "Es gelten die Grundeinstellungen, Änderungen nur bis zum Programmende.", notices);
    return true;
}

bool ParameterKeeper::Save(const Parameters& parameters, NoticePresenter& notices) {
    // Once saving is off, saves are skipped and still reported as success.
    if (!saves_) {
        return true;
    }
    const int error = SavePass(path_, parameters, notices);
    if (error == 0) {
        // After a pass that went well, the next failure is told again.
        told_ = false;
        return true;
    }
    if (error == keyed::kInvalidFile) {
        notices.Show(ParameterAccessNotice(error));
        return false;
    }
    Tell(error, "Fahrzeugnamen und Fahrzeugwahl gelten nur bis zum Programmende.", notices);
    return true;
}

void ParameterKeeper::Tell(int error, const char* consequence, NoticePresenter& notices) {
    if (!told_) {
        told_ = true;
        Notice notice = ParameterAccessNotice(error);
        // Line b is replaced by the consequence for the program run.
        notice.b = consequence;
        notices.Show(notice);
    }
}

} // namespace kw
