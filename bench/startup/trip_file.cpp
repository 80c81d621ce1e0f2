// Makes a data folder for bench/startup.sh: Kilometerwart.dat with the given number of trips, written
// through the program's own trip file (so with its journal), and Para.dat with four vehicle names.
//
//   startup_trip_file FOLDER TRIPS
//
// The trips belong to 4 vehicles (all to vehicle 1 below 40 trips). Each vehicle has 10 of them in the
// current year, the year the logbook window shows at start; the rest lie in the 40 years before. Every
// 4000th trip is taken out and stored again, as a change through the entry fields leaves it.

#include "../GeneratedTexts.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Parameters.h"
#include "logbook/core/Startup.h"
#include "logbook/journal/TripFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kw;

constexpr int kYearTrips = 10;
constexpr int kPastYears = 40;
constexpr int kChangeEvery = 4000;

class AnswerOk final : public NoticePresenter {
public:
    bool Show(const Notice&) override { return true; }
};

int Fail(const std::string& what, int error) {
    std::fprintf(stderr, "startup_trip_file: %s: Fehlercode %d\n", what.c_str(), error);
    return 1;
}

// The vehicle's trip `serial` of `count`, in the order of date and km.
TripRecord MakeTrip(int vehicle, int serial, int count, int year) {
    TripRecord trip;
    ClearRecord(trip);
    trip.AUTONR = static_cast<std::int16_t>(vehicle);
    const int past = count - kYearTrips;
    if (serial >= past) {
        const int day = serial - past;
        trip.DATUM = PackDate(day + 1, 1, year);
    } else {
        const long place = static_cast<long>(serial) * kPastYears * 336 / past;
        const int dayOfYear = static_cast<int>(place % 336);
        trip.DATUM = PackDate(dayOfYear % 28 + 1, dayOfYear / 28 + 1,
                              year - kPastYears + static_cast<int>(place / 336));
    }
    trip.STARTKM = 1000 + 4 * serial;
    trip.ENDKM = trip.STARTKM + 3;
    bench::SetGeneratedTexts(trip, serial);
    return trip;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "startup_trip_file FOLDER TRIPS\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int trips = std::atoi(argv[2]);
    const int vehicles = trips < 40 ? 1 : 4;
    const int perVehicle = trips / vehicles;
    const int year = CurrentYear();
    const std::string path = folder + "Kilometerwart.dat";
    if (const int error = TripFile::Create(path); error != 0) {
        return Fail("Create", error);
    }
    TripFile file;
    int error = file.Open(path);
    if (error == 0) {
        error = file.BeginBatch();
    }
    for (int vehicle = 1; vehicle <= vehicles && error == 0; ++vehicle) {
        for (int serial = 0; serial < perVehicle && error == 0; ++serial) {
            error = file.Add(MakeTrip(vehicle, serial, perVehicle, year));
        }
    }
    if (error == 0) {
        error = file.CommitBatch();
    }
    for (int serial = kChangeEvery; serial < perVehicle && error == 0; serial += kChangeEvery) {
        TripRecord out{};
        std::int64_t takeOut = 0;
        error = file.DeleteByStartKm(1, 1000 + 4 * serial, &out, &takeOut);
        if (error == 0) {
            SetFixed(out.TEXT2, "ge\xE4ndert");
            error = file.PutBack(out, takeOut);
        }
    }
    file.Close();
    if (error != 0) {
        return Fail("Fahrten", error);
    }
    Parameters parameters;
    const char* names[] = {"Firmenwagen", "Kombi", "Transporter", "Privat"};
    for (std::size_t n = 0; n < 4; ++n) {
        SetFixed(parameters.VehicleName[n].data(), parameters.VehicleName[n].size(), names[n]);
    }
    parameters.CurrentVehicle = 1;
    AnswerOk notices;
    return SaveParameters(folder + "Para.dat", parameters, notices) ? 0 : Fail("Para.dat", -1);
}
