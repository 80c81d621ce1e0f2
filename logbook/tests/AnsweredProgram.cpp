// Kilometerwart for tests that run it as a process: every notice and the uninstall question are
// answered without a person. KW_ANSWER_UNINSTALL ("OK" or "Abbruch") answers WinUninstall; plain
// notices get "OK", questions "Abbruch". At the end the notices shown and how often the uninstall
// question came are written to the file KW_ANSWER_REPORT names, one line each.
#include "logbook/App.h"
#include "logbook/dialogs/NoticeWindow.h"
#include "logbook/uninstall/window/WinUninstall.h"

#include <QApplication>
#include <fstream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kw::NoticeTestSeam::SetNextAnswers({});
    kw::UninstallWindowTestSeam::SetNextAnswers({qgetenv("KW_ANSWER_UNINSTALL") == "OK"});
    const int exitCode = kw::RunProgram();
    if (const QByteArray report = qgetenv("KW_ANSWER_REPORT"); !report.isEmpty()) {
        std::ofstream out(report.toStdString());
        for (const kw::ShownNotice& notice : kw::NoticeTestSeam::Shown()) {
            out << "notice " << notice.lines.join(QLatin1Char('|')).toStdString() << '\n';
        }
        out << "asked " << kw::UninstallWindowTestSeam::TimesAsked() << '\n';
    }
    return exitCode;
}
