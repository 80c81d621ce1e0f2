#include "logbook/App.h"
#include "runtime/window/DeferredIconStyle.h"
#include "runtime/window/GermanQtTexts.h"
#include "runtime/window/WarmUp.h"

#include <QApplication>

#ifndef _WIN32
#include "logbook/cli/pdf/CliPdf.h"
#include "logbook/cli/posix/CliHandOver.h"
#include "runtime/os/Os.h"

#include <iostream>
#include <string>
#include <vector>
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
    // kilometerwart-cli, which links no Qt, hands its pdf command over to this program: then the
    // arguments are the command's, whatever they look like to the window program.
    if (kw::cli::TakeHandOverMark()) {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const std::unique_ptr<kw::os::Os> os = kw::os::CreateSystemOs();
        return kw::cli::RunCliWithPdf(args, *os, std::cout, std::cerr);
    }
#endif
    const kw::WarmUp fonts(kw::WarmUpWork::FontConfiguration);
    QApplication app(argc, argv);
    const kw::WarmUp bus(kw::WarmUpWork::SessionBus);
    QApplication::setStyle(new kw::DeferredIconStyle(QApplication::style()->name()));
    kw::InstallGermanQtTexts();
    return kw::RunProgram();
}
