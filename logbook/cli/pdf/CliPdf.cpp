#include "logbook/cli/pdf/CliPdf.h"

#include "logbook/cli/CliArguments.h"
#include "logbook/cli/CliCommands.h"
#include "logbook/cli/CliTripFile.h"
#include "logbook/cli/CliYearList.h"
#include "logbook/print/PrintLogbook.h"

#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string_view>

namespace kw::cli {
namespace {

// Qt's chatter about the desktop session (no runtime folder and the like) would only disturb a
// script reading standard error; what makes the PDF fail is reported by the command itself.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}

// The report paints with fonts, which need a GUI application, though no window is ever shown.
std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(QuietMessages);
    static int argc = 1;
    static char name[] = "kilometerwart-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

std::string WriteLogbookPdfFile(const std::string& path, const TripList& list, int year,
                                const Parameters& parameters, int vehicle, const JournalPrint* journal) {
    const std::unique_ptr<QGuiApplication> application = EnsureGuiApplication();
    const auto& name = parameters.VehicleName[static_cast<std::size_t>(vehicle - 1)];
    return WriteLogbookPdf(QString::fromStdString(path), list, year,
                           std::string_view(name.data(), name.size()), journal);
}

int RunPdfCommand(const Arguments& arguments, const ProgramPaths& paths, std::ostream& err) {
    TripList list;
    JournalPrint journal;
    if (const int code = ReadYearList(arguments, paths, list, err, &journal); code != kExitDone) {
        return code;
    }
    Parameters parameters;
    if (std::string error = ReadParametersOnly(paths.parameterFileName, parameters); !error.empty()) {
        err << error << '\n';
        return kExitFailed;
    }
    if (std::string error = WriteLogbookPdfFile(arguments.file, list, arguments.year, parameters,
                                                arguments.vehicle, &journal);
        !error.empty()) {
        err << error << '\n';
        return kExitFailed;
    }
    if (journal.present && !journal.covered) {
        err << kUncoveredPrint << ". " << journal.verdict << '\n';
        return kExitRefused;
    }
    return kExitDone;
}

int RunCliWithPdf(const std::vector<std::string>& args, os::Os& os, std::ostream& out, std::ostream& err) {
    return RunCli(args, os, out, err, RunPdfCommand);
}

} // namespace kw::cli
