#include "logbook/cli/CliCommands.h"
#include "runtime/os/Os.h"

#ifdef _WIN32
#include "logbook/cli/pdf/CliPdf.h"
#else
#include "logbook/cli/posix/CliHandOver.h"
#endif

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::unique_ptr<kw::os::Os> os = kw::os::CreateSystemOs();
#ifdef _WIN32
    return kw::cli::RunCliWithPdf(args, *os, std::cout, std::cerr);
#else
    const auto handOver = [argv](const kw::cli::Arguments&, const kw::ProgramPaths&, std::ostream& err) {
        return kw::cli::HandOverToKilometerwart(argv, err);
    };
    return kw::cli::RunCli(args, *os, std::cout, std::cerr, handOver);
#endif
}
