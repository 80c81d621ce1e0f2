#pragma once

#include "installer/core/InstallerTrailer.h"
#include "installer/window/InstallProcedure.h"
#include "installer/window/InstallerDialogs.h"
#include "runtime/os/Os.h"
#include "runtime/os/tests/IsolatedFolder.h"

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>

namespace kw::installer {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline QWidget* Control(InstallProcedure& procedure, const char* name) {
    return procedure.Window()->findChild<QWidget*>(QString::fromLatin1(name));
}

// A small installer file (an image, the two payloads and the trailer) in a fresh home folder, and the
// procedure run on it with the window's waits answered by actions.
class InstallerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallerTestSeam::Reset();
        cwd_ = std::filesystem::current_path();
        WriteInstaller("#!/bin/sh\n" + std::string(1500, 'k'));
    }
    void TearDown() override {
        std::filesystem::current_path(cwd_);
        InstallerTestSeam::Reset();
    }

    // A small installer file: an image, the two payloads and the trailer.
    void WriteInstaller(const std::string& program) {
        program_ = program;
        template_ = "#!/bin/sh\nrm -f -- \"$1/Kilometerwart\"\n";
        const std::string image = "IMAGE";
        InstallerTrailer trailer;
        trailer.FooterLine.fill(' ');
        const std::string footer = "Testvertrieb \xA9 2014";
        std::copy(footer.begin(), footer.end(), trailer.FooterLine.begin());
        trailer.PayloadStart = {5, static_cast<std::int32_t>(5 + program_.size()), 0, 0, 0};
        trailer.PayloadSize = {static_cast<std::int32_t>(program_.size()),
                               static_cast<std::int32_t>(template_.size()), 0, 0, 0};
        const auto bytes = EncodeTrailer(trailer);
        installer_ = folder_.Path() + "/install_kilometerwart";
        std::ofstream(installer_, std::ios::binary)
            << image << program_ << template_ << std::string(bytes.begin(), bytes.end());
    }

    std::string ProgramFolder() const { return folder_.Home() + "/.local/opt/Kilometerwart/"; }

    // Runs the installer; each action runs in turn whenever the window waits for the user.
    int Run(InstallerSetup setup, std::vector<std::function<void(InstallProcedure&)>> actions) {
        InstallProcedure procedure(*system_, std::move(setup));
        std::size_t next = 0;
        QObject::connect(&procedure, &InstallProcedure::Ready, &procedure, [&] {
            QTimer::singleShot(0, &procedure, [&] {
                while (next < actions.size()) {
                    actions[next++](procedure);
                }
                procedure.Leave(false);
            });
        });
        return procedure.Run();
    }
    InstallerSetup Setup() const { return {installer_, "", "/bin/sh"}; }

    kw::testing::IsolatedFolder folder_;
    std::unique_ptr<os::Os> system_ = os::CreateSystemOs();
    std::filesystem::path cwd_;
    std::string program_;
    std::string template_;
    std::string installer_;
};

} // namespace kw::installer
