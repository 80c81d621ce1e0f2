// Links: kw_exchange
// Arbitrary bytes as a CSV file to import: the import never crashes, and each row it refuses or the
// whole file it refuses gets its message.
#include "fuzz/FuzzSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/exchange/TripImport.h"
#include "logbook/journal/TripFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// A trip file with a few trips the rows are checked against, put back as it was after each import
// that stored something.
class Logbook {
public:
    Logbook() : path_((kw::fuzz::ScratchFolder() / "Kilometerwart.dat").string()) {
        std::filesystem::remove(path_);
        kw::TripFile::Create(path_);
        file.Open(path_);
        for (int i = 0; i < 3; ++i) {
            kw::TripRecord trip;
            kw::ClearRecord(trip);
            trip.AUTONR = 1;
            trip.DATUM = kw::PackDate(10 + i, 1, 2014);
            trip.STARTKM = 1000 + 200 * i;
            trip.ENDKM = 1100 + 200 * i;
            kw::SetFixed(trip.TEXT1, "Fahrt");
            file.Add(trip);
        }
        file.Close();
        pristine_ = kw::fuzz::ReadBytes(path_);
        file.Open(path_);
    }
    void Restore() {
        file.Close();
        kw::fuzz::WriteBytes(path_, pristine_);
        file.Open(path_);
    }

    kw::TripFile file;

private:
    std::string path_;
    std::string pristine_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Logbook logbook;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kw::TripImportResult result = kw::ImportTrips(logbook.file, 1, bytes);
    kw::fuzz::Require(result.error.empty() || result.stored == 0);
    for (const kw::TripRefusal& refusal : result.refusals) {
        kw::fuzz::Require(!refusal.lines.empty() && refusal.line > 1);
        kw::RefusalLine(refusal);
    }
    kw::ImportSummaryNotice(result);
    if (result.stored > 0) {
        logbook.Restore();
    }
    return 0;
}
