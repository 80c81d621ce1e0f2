#include "installer/core/StartChecks.h"
#include "installer/window/InstallProcedure.h"
#include "installer/window/InstallerDialogs.h"
#include "runtime/os/Os.h"
#include "runtime/window/GermanQtTexts.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::string SelfPath(kw::os::Os& os) {
#ifdef _WIN32
    return kw::installer::SelfPathFromCommandLine(os.CommandLine());
#else
    (void)os;
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
#endif
}

std::string WindowsFolder() {
#ifdef _WIN32
    const char* folder = std::getenv("SystemRoot");
    return folder != nullptr ? folder : "";
#else
    return {};
#endif
}

// An automated run: KILOMETERWART_INSTALLER_STEPS names the window's buttons to press one after the
// other whenever the window waits ("Schließen" is the close box), separated by "|". Messages are then
// answered with their first choice and written to standard output. The run's exit code is 1 when a step
// failed: an installation that did not finish, a refused folder, a step that names no enabled button.
struct DrivenRun {
    QStringList pending;
    bool missedStep = false;
};

void PressNextStep(kw::installer::InstallProcedure& procedure, DrivenRun& run) {
    if (run.pending.isEmpty()) {
        return;
    }
    const QString step = run.pending.takeFirst();
    kw::installer::InstallerWindow* window = procedure.Window();
    if (step == QStringLiteral("Schließen")) {
        window->close();
        return;
    }
    for (QPushButton* button : {window->StartButton(), window->ChangeButton(), window->EndButton()}) {
        if (button->text() == step && button->isEnabled()) {
            button->click();
            // A step that did not end in Ready (a refusal) leaves the window waiting as well.
            emit procedure.Ready();
            return;
        }
    }
    run.missedStep = true;
    emit procedure.Ready();
}

// Nothing when the run is not automated.
std::shared_ptr<DrivenRun> DriveFromEnvironment(kw::installer::InstallProcedure& procedure) {
    const QString steps = qEnvironmentVariable("KILOMETERWART_INSTALLER_STEPS");
    if (steps.isEmpty()) {
        return nullptr;
    }
    kw::installer::InstallerTestSeam::Arm({}, true);
    auto run = std::make_shared<DrivenRun>(DrivenRun{steps.split(QLatin1Char('|'))});
    QObject::connect(&procedure, &kw::installer::InstallProcedure::Ready, &procedure, [&procedure, run] {
        QTimer::singleShot(0, &procedure, [&procedure, run] { PressNextStep(procedure, *run); });
    });
    return run;
}

// KILOMETERWART_INSTALLER_SLOW_CHECK: milliseconds that each block of the readability pass takes at
// least, as on slow media (0 to 1000).
std::chrono::milliseconds CheckBlockDelayFromEnvironment() {
    bool number = false;
    const int milliseconds = qEnvironmentVariableIntValue("KILOMETERWART_INSTALLER_SLOW_CHECK", &number);
    return std::chrono::milliseconds(number ? std::clamp(milliseconds, 0, 1000) : 0);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kw::InstallGermanQtTexts();
    const kw::installer::DialogSettingsAway dialogSettings;
    const auto system = kw::os::CreateSystemOs();
#ifdef _WIN32
    const std::string scriptHost = "WScript";
#else
    const std::string scriptHost = "/bin/sh";
#endif
    kw::installer::InstallProcedure procedure(
        *system, {SelfPath(*system), WindowsFolder(), scriptHost, CheckBlockDelayFromEnvironment()});
    const std::shared_ptr<DrivenRun> driven = DriveFromEnvironment(procedure);
    const int exitCode = procedure.Run();
    if (exitCode == 0 && driven && (driven->missedStep || procedure.FailedSteps() > 0)) {
        return 1;
    }
    return exitCode;
}
