#pragma once

#include "logbook/core/Notice.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace kw {

// The program-wide parameters kept in Para.dat between runs.
struct Parameters {
    // Four names of exactly 15 characters, Windows-1252, blank-padded; index 0 is vehicle 1.
    std::array<std::array<char, 15>, 4> VehicleName{};
    std::int16_t CurrentVehicle = 1; // 1 to 4
};

// Read pass: fills every parameter from the file or with its default. False when the file could not
// be accessed: the notice has been shown and the parameters hold the defaults.
bool ReadParameters(const std::string& path, Parameters& parameters, NoticePresenter& notices);
// Save pass: writes all five records, or none of them. False as for ReadParameters.
bool SaveParameters(const std::string& path, const Parameters& parameters, NoticePresenter& notices);

// Para.dat over one run of the logbook program: the read pass at the start and the save passes after
// it. A pass that cannot use the file (held by another program, a read-only folder, a full disk) is
// told once, and the program goes on with the values in memory; after a failed read these are the
// defaults, and nothing is saved, so that names the file may still hold are not written over. Only a
// file that is not a parameter file of ours, foreign or damaged, ends the program.
class ParameterKeeper {
public:
    ParameterKeeper() = default;
    explicit ParameterKeeper(std::string path) : path_(std::move(path)) {}

    // False when the program is to end; the notice has been shown.
    bool Read(Parameters& parameters, NoticePresenter& notices);
    bool Save(const Parameters& parameters, NoticePresenter& notices);

    const std::string& Path() const { return path_; }
    // False after a read pass that could not read the file.
    bool Saves() const { return saves_; }

private:
    void Tell(int error, const char* consequence, NoticePresenter& notices);

    std::string path_;
    bool saves_ = true;
    // The trouble has been told; it is told again only after a pass that went well.
    bool told_ = false;
};

} // namespace kw
