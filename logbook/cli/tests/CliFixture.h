#pragma once

#include "logbook/cli/tests/CliProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kw::cli::test {

inline constexpr char kProgram[] = KW_CLI_PROGRAM;

// A fresh folder per test with an empty data folder "daten" in it and a hive of its own.
class CliProgram : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kw-cli-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        data_ = (folder_ / "daten").string() + "/";
        std::filesystem::create_directory(data_);
        ::setenv("KILOMETERWART_HIVE", (folder_ / "hive.txt").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(data_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    // The program with the test's data folder.
    Outcome Cli(std::vector<std::string> args, bool unprivileged = false) const {
        args.insert(args.begin(), {"--data-folder", data_});
        return RunProgram(kProgram, args, folder_.string(), {}, unprivileged);
    }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string TripFileName() const { return data_ + "Kilometerwart.dat"; }

    std::filesystem::path folder_;
    std::string data_;
};

} // namespace kw::cli::test
