// The trip file of 1,000,000 trips that benchmarks measure against: 4 vehicles, 40 years (1985 to 2024),
// consecutive trips of 3 km with a 1 km gap after every third. Per vehicle ten years hold 1000 trips
// (2024 among them) and thirty years 8000. Built through the trip file, so each trip has its journal
// entry.
#pragma once

#include "BenchSupport.h"
#include "GeneratedTexts.h"
#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/journal/TripFile.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kw::bench {

inline constexpr int kMillionVehicles = 4;
inline constexpr int kMillionFirstYear = 1985;
inline constexpr int kMillionYears = 40;
inline constexpr int kSmallYearTrips = 1000;
inline constexpr int kLargeYearTrips = 8000;
inline constexpr std::int32_t kMillionFirstKm = 1000;

inline int TripsInYear(int yearIndex) {
    return yearIndex % 4 == 3 ? kSmallYearTrips : kLargeYearTrips;
}

inline bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline std::uint32_t DateOfDay(int year, int dayOfYear) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 1;
    for (int days : kDays) {
        if (month == 2 && IsLeap(year)) {
            ++days;
        }
        if (dayOfYear < days) {
            break;
        }
        dayOfYear -= days;
        ++month;
    }
    return PackDate(dayOfYear + 1, month, year);
}

// Calls make(trip, serial) for every trip of the file, vehicle after vehicle, in reading order; the
// serial counts each vehicle's trips from 0.
template <class Make> void ForEachGeneratedTrip(Make&& make) {
    TripRecord trip;
    for (int vehicle = 1; vehicle <= kMillionVehicles; ++vehicle) {
        std::int32_t km = kMillionFirstKm;
        int serial = 0;
        for (int y = 0; y < kMillionYears; ++y) {
            const int year = kMillionFirstYear + y;
            const int count = TripsInYear(y);
            const int days = IsLeap(year) ? 366 : 365;
            for (int j = 0; j < count; ++j) {
                ClearRecord(trip);
                trip.AUTONR = static_cast<std::int16_t>(vehicle);
                trip.DATUM = DateOfDay(year, static_cast<int>(static_cast<long>(j) * days / count));
                trip.STARTKM = km;
                trip.ENDKM = km + 3;
                SetGeneratedTexts(trip, serial);
                make(trip, serial);
                km = trip.ENDKM + (serial % 3 == 2 ? 1 : 0);
                ++serial;
            }
        }
    }
}

// Builds the file in a child process, so that its peak memory does not count for the benchmarks.
inline void BuildMillionTripFile(const std::string& path) {
    const pid_t child = ::fork();
    if (child < 0) {
        Fail("fork");
    }
    if (child == 0) {
        TripFile::Create(path);
        TripFile file;
        int error = file.Open(path);
        if (error == 0) {
            error = file.BeginBatch();
        }
        ForEachGeneratedTrip([&file, &error](const TripRecord& trip, int) {
            if (error == 0) {
                error = file.Add(trip);
            }
        });
        if (error == 0) {
            error = file.CommitBatch();
        }
        file.Close();
        ::_exit(error == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("building the trip file failed");
    }
}

} // namespace kw::bench
