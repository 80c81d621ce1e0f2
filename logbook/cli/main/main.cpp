#include "logbook/cli/CliCommands.h"
#include "runtime/os/Os.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::unique_ptr<kw::os::Os> os = kw::os::CreateSystemOs();
    return kw::cli::RunCli(args, *os, std::cout, std::cerr);
}
