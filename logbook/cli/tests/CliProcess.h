#pragma once

#include <string>
#include <vector>

namespace kw::cli::test {

struct Outcome {
    int exitCode = -1; // -1 when the program did not end normally
    std::string out;
    std::string err;
};

// Runs the program as a process of its own, in folder cwd when given; standard output and error go
// through files in scratchFolder. Unprivileged: bound by file permissions (as "nobody" when the
// tests run as root).
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& scratchFolder, const std::string& cwd = {}, bool unprivileged = false);

// The output of a command run through the shell; empty when it could not run.
std::string CommandOutput(const std::string& command);

} // namespace kw::cli::test
