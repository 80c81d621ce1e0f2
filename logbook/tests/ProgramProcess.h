#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace kw::testing {

// The program under test as a process of its own, with the test's environment; its standard output
// (and so that of whatever it starts) goes to the file output.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& output);
// Its exit code once it has ended; -1 when it died of a signal.
int WaitForExit(pid_t pid);
// Ends a program that does not end by itself.
void Stop(pid_t pid);

// True once the process holds a writer lock (flock) on the file; false when it has not after a while.
bool WaitUntilLocked(pid_t pid, const std::string& file);
// True once the folder is empty or gone; false when it is not after a while.
bool WaitUntilEmpty(const std::string& folder);

} // namespace kw::testing
