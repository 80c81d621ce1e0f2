#include "logbook/App.h"

#include "logbook/core/Parameters.h"
#include "logbook/core/Startup.h"
#include "logbook/windows/NoticeWindow.h"
#include "runtime/os/Os.h"

#include <QApplication>
#include <QWidget>

namespace kw {
namespace {

// The logbook window runs here, with the open trip file and the parameters, until the user closes it.
void RunLogbookWindow(StartupResult& /*start*/, Parameters& /*parameters*/,
                      NoticeWindowPresenter& /*notices*/) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Kilometer-Wart"));
    window.show();
    QApplication::exec();
}

} // namespace

int RunProgram() {
    const auto system = os::CreateSystemOs();
    NoticeWindowPresenter notices;
    StartupResult start = StartLogbook(*system, notices);
    if (start.outcome != StartupOutcome::Run) {
        // StartupOutcome::Uninstall: the uninstall mode is not part of this program yet.
        return 0;
    }
    Parameters parameters;
    if (!ReadParameters(start.paths.parameterFileName, parameters, notices)) {
        start.tripFile->Close();
        return 0;
    }
    RunLogbookWindow(start, parameters, notices);
    start.tripFile->Close();
    return 0;
}

} // namespace kw
