#pragma once

#include <string>
#include <string_view>

namespace kw::installer {

// Codes of the system's errors as the installer tells them apart, the Windows numbers on every platform.
enum ErrorCode : int {
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidData = 13,
    kErrorSharingViolation = 32,
    kErrorUnreadableBlock = 999,
};

// The code of the last failed call of the C library (errno) or, on Windows, of the system.
int LastErrorCode();
int ErrorCodeOf(int errnoValue);

// The installer's own file from a Windows command line that is the installer's path and nothing else:
// quotes around it are removed, and ".EXE" is added when it ends without an extension.
std::string SelfPathFromCommandLine(std::string_view commandLine);

// Whether the user may write where programs are installed: a file "Test.sys" is made and removed below
// the Windows folder's SYSTEM32. Without a Windows folder, or without SYSTEM32 in it, the path is not
// found and the test passes.
bool PassesAdministratorTest(const std::string& windowsFolder);

} // namespace kw::installer
