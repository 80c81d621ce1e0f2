#pragma once

#include "logbook/core/Notice.h"

#include <array>
#include <cstdint>
#include <string>

namespace kw {

// The program-wide parameters kept in Para.dat between runs.
struct Parameters {
    // Four names of exactly 15 characters, Windows-1252, blank-padded; index 0 is vehicle 1.
    std::array<std::array<char, 15>, 4> VehicleName{};
    std::int16_t CurrentVehicle = 1; // 1 to 4
};

// Read pass: fills every parameter from the file or with its default. False when the file could not
// be accessed: the notice has been shown and the program is to end (exit code 0).
bool ReadParameters(const std::string& path, Parameters& parameters, NoticePresenter& notices);
// Save pass: writes all five records. False as for ReadParameters.
bool SaveParameters(const std::string& path, const Parameters& parameters, NoticePresenter& notices);

} // namespace kw
