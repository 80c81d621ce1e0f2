// Links: kw_journal
// Arbitrary bytes under the trip file's name: opening for reading or writing never hangs or crashes,
// a refused file stays as it was, and what opens can be searched, read to its end and offer its
// suggestions.
#include "fuzz/FuzzSupport.h"
#include "logbook/core/Dates.h"
#include "logbook/core/TripSuggestions.h"
#include "logbook/journal/TripFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kw;
    const std::string path = (fuzz::ScratchFolder() / "Kilometerwart.dat").string();
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path + suffix);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteBytes(path, bytes);
    for (const bool writing : {false, true}) {
        TripFile file;
        const int error = writing ? file.Open(path) : file.OpenForReading(path);
        if (error != 0) {
            fuzz::Require(fuzz::ReadBytes(path) == bytes);
            continue;
        }
        for (std::int16_t vehicle = 1; vehicle <= 4; ++vehicle) {
            file.TripBefore(vehicle, 500000);
            file.TripAfter(vehicle, 1);
            for (const int year : {1980, 2014, 2099}) {
                file.ForEachTripOfYear(vehicle, year, [](const TripRecord&) {});
                file.ForEachTripOfYear(
                    vehicle, year, [](const TripRecord&) {}, TripFields::Listed);
            }
            TripSuggestions suggestions;
            CollectTripSuggestions(file, vehicle, suggestions);
            EndKmBefore(file, vehicle, PackDate(1, 7, 2014));
        }
    }
    return 0;
}
