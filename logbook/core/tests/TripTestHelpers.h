#pragma once

#include "logbook/core/FixedText.h"
#include "logbook/core/TripRecord.h"
#include "logbook/journal/TripFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kw::test {

// A fresh folder with an open, empty trip file; removed again after the test.
class TripFileFolder {
public:
    TripFileFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kw-trips-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        folder_ = pattern;
        ::setenv("KILOMETERWART_HIVE", (folder_ / "hive").c_str(), 1);
        path_ = (folder_ / "Kilometerwart.dat").string();
        TripFile::Create(path_);
        const int error = file.Open(path_);
        EXPECT_EQ(error, 0) << "Open " << path_;
    }
    ~TripFileFolder() {
        file.Close();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TripFileFolder(const TripFileFolder&) = delete;
    TripFileFolder& operator=(const TripFileFolder&) = delete;

    const std::string& path() const { return path_; }

    TripFile file;

private:
    std::filesystem::path folder_;
    std::string path_;
};

// A trip as the program writes it; texts in Windows-1252.
inline TripRecord Trip(std::int16_t vehicle, std::uint32_t date, std::int32_t startKm, std::int32_t endKm,
                       std::string_view text1 = "Fahrt", std::string_view text2 = "") {
    TripRecord trip;
    ClearRecord(trip);
    trip.AUTONR = vehicle;
    trip.DATUM = date;
    trip.STARTKM = startKm;
    trip.ENDKM = endKm;
    SetFixed(trip.TEXT1, text1);
    SetFixed(trip.TEXT2, text2);
    return trip;
}

inline std::string Padded(std::string_view text, std::size_t size = 60) {
    std::string padded(text);
    padded.resize(size, ' ');
    return padded;
}

} // namespace kw::test
